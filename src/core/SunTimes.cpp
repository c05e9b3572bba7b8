#include "core/SunTimes.h"

#include <cmath>
#include <numbers>

#include "base/DateTime.h"

namespace tapestra {
namespace {

constexpr double kDegree = std::numbers::pi / 180.0;
// Julian day of the TDateTime epoch, 30 December 1899 at 0:00 UT.
constexpr double kJulianDayOfEpoch = 2415018.5;
// The sun's centre is this far below the horizon when its upper limb touches it: a
// semi-diameter of 16' and a horizontal refraction of 35'08", as the Japanese almanac takes
// them.
constexpr double kHorizonDepression = (16.0 + 35.0 + 8.0 / 60.0) / 60.0;

struct SolarPosition {
  double declination = 0;     // degrees
  double equationOfTime = 0;  // minutes
};

double Wrap360(double degrees) {
  const double wrapped = std::fmod(degrees, 360.0);
  return wrapped < 0 ? wrapped + 360.0 : wrapped;
}

// The sun's declination and the equation of time at a Julian day (UT), by the equations of
// NOAA's Solar Calculator (after Meeus, Astronomical Algorithms, chapters 25 and 28), good to
// well under a minute of time between 1800 and 2100.
SolarPosition SunAt(double julianDay) {
  const double t = (julianDay - 2451545.0) / 36525.0;  // Julian centuries from J2000.0
  const double meanLongitude = Wrap360(280.46646 + t * (36000.76983 + t * 0.0003032));
  const double meanAnomaly = 357.52911 + t * (35999.05029 - 0.0001537 * t);
  const double eccentricity = 0.016708634 - t * (0.000042037 + 0.0000001267 * t);
  const double m = meanAnomaly * kDegree;
  const double centre = std::sin(m) * (1.914602 - t * (0.004817 + 0.000014 * t)) +
                        std::sin(2 * m) * (0.019993 - 0.000101 * t) + std::sin(3 * m) * 0.000289;
  const double trueLongitude = meanLongitude + centre;
  const double node = (125.04 - 1934.136 * t) * kDegree;
  const double apparentLongitude = trueLongitude - 0.00569 - 0.00478 * std::sin(node);
  const double meanObliquity =
      23.0 + (26.0 + (21.448 - t * (46.815 + t * (0.00059 - t * 0.001813))) / 60.0) / 60.0;
  const double obliquity = (meanObliquity + 0.00256 * std::cos(node)) * kDegree;

  SolarPosition sun;
  sun.declination =
      std::asin(std::sin(obliquity) * std::sin(apparentLongitude * kDegree)) / kDegree;
  const double y = std::pow(std::tan(obliquity / 2), 2);
  const double l0 = meanLongitude * kDegree;
  const double e = eccentricity;
  sun.equationOfTime =
      4.0 / kDegree *
      (y * std::sin(2 * l0) - 2 * e * std::sin(m) + 4 * e * y * std::sin(m) * std::cos(2 * l0) -
       0.5 * y * y * std::sin(4 * l0) - 1.25 * e * e * std::sin(2 * m));
  return sun;
}

// The event in minutes after local midnight, the sun's position taken at the event itself:
// three rounds from noon move it by far less than a second. Nothing when the sun stays above
// or below the horizon all day.
std::optional<double> SunEvent(double midnightJulianDay, double latitude, double longitude,
                               int utcOffsetMinutes, int side) {
  double minutes = 720;  // local clock time of the estimate
  for (int round = 0; round < 3; ++round) {
    const SolarPosition sun =
        SunAt(midnightJulianDay + (minutes - utcOffsetMinutes) / kMinutesPerDay);
    const double phi = latitude * kDegree;
    const double delta = sun.declination * kDegree;
    const double cosHourAngle =
        std::cos((90.0 + kHorizonDepression) * kDegree) / (std::cos(phi) * std::cos(delta)) -
        std::tan(phi) * std::tan(delta);
    if (cosHourAngle > 1 || cosHourAngle < -1) return std::nullopt;
    const double hourAngle = std::acos(cosHourAngle) / kDegree;
    const double noon = 720 - 4 * longitude - sun.equationOfTime + utcOffsetMinutes;
    minutes = noon + side * 4 * hourAngle;
  }
  return minutes;
}

}  // namespace

SunTimes SunriseSunset(int year, int month, int day, double latitude, double longitude,
                       int utcOffsetMinutes) {
  const double midnight = kJulianDayOfEpoch + EncodeDateTime({year, month, day});
  return {SunEvent(midnight, latitude, longitude, utcOffsetMinutes, -1),
          SunEvent(midnight, latitude, longitude, utcOffsetMinutes, +1)};
}

}  // namespace tapestra
