#pragma once

#include <optional>

namespace tapestra {

// Where the sun is reckoned from when the user has set no place: Tokyo, at the point the
// Japanese almanac's Tokyo times are computed for (the old observatory in Azabu).
constexpr double kTokyoLatitude = 35.65810;
constexpr double kTokyoLongitude = 139.74136;
// Japan Standard Time, UTC+9, in minutes.
constexpr int kJapanUtcOffsetMinutes = 540;

// Sunrise and sunset of one local day, in minutes after that day's midnight (a place far from
// its zone's meridian may give less than 0 or 1440 and more). Nothing for a day on which the
// sun does not rise (polar night) or does not set (midnight sun).
struct SunTimes {
  std::optional<double> sunrise;
  std::optional<double> sunset;
};

// The moments the sun's upper limb touches a sea-level horizon, refraction included, for a
// date of the Gregorian calendar at a latitude (north positive) and longitude (east positive)
// in degrees, on a clock offset from UTC by utcOffsetMinutes.
SunTimes SunriseSunset(int year, int month, int day, double latitude = kTokyoLatitude,
                       double longitude = kTokyoLongitude,
                       int utcOffsetMinutes = kJapanUtcOffsetMinutes);

}  // namespace tapestra
