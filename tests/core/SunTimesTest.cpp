#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "core/SunTimes.h"

namespace tapestra {
namespace {

// The places the National Astronomical Observatory of Japan (暦計算室, 「各地のこよみ」 and 暦要項)
// computes its times for: Tokyo at the old observatory in Azabu (35°39'29.2"N, 139°44'28.9"E),
// Sapporo at 43°04'N 141°21'E, Naha at 26°13'N 127°40'E.
struct Place {
  const char* name;
  double latitude;
  double longitude;
};
constexpr Place kTokyo{"Tokyo", 35.658099, 139.741357};
constexpr Place kSapporo{"Sapporo", 43.0667, 141.35};
constexpr Place kNaha{"Naha", 26.2167, 127.6667};

// A published time in JST, -1 where the quoting page gave none.
struct Published {
  Place place;
  int year, month, day;
  int riseH, riseM;
  int setH, setM;
};

// NAOJ's published times, to the minute, as the pages below quote them from 「各地のこよみ」:
//   2019: kitaguninokaze.com/hinoiri190124 (Tokyo and Sapporo: the earliest and latest
//         times of the year and the days they hold), wakayama-x.com/blog-entry-3439 (Naha:
//         earliest sunrise 6/6–6/14, latest sunset 6/27–7/8), and the R blog's "東京：８月１日の
//         日の出 4:48 / 札幌 4:24" from dni/2019/s1308 and s0008;
//   2021: pumpkiiin.com, 冬至2021 (Tokyo: sunrise 6:51 on 1/1–1/13, sunset 16:28 on
//         11/28–12/13, sunrise on 12/22);
//   2022: smile-hokkaido.net/daytime (Tokyo and Sapporo; its rows for 8/4 are left out: they
//         give 18:06 and 18:07, the sunsets of early April and September, not August's 18:42);
//   2024: 「日の出入り＠東京(東京都) 令和6年(2024)01月」;
//   2026: dni/2026/s1301 and s1307 (Tokyo).
// Naha's winter rows: maipenrai.co.uk/hinoiri lists each city's earliest sunset and the days
// it holds (Naha 17:37 on 11/25–12/6) without naming the year (its Sapporo row, 16:00 on
// 12/3–12/15, is within a day of NAOJ's 2019 one); taken as 2019. Naha's first sunrise of
// 2016, 7:17, is the Okinawan press's (okinawanderer.com, 2015/12).
const Published kPublished[] = {
    {kTokyo, 2019, 6, 6, 4, 25, -1, -1},    {kTokyo, 2019, 6, 23, 4, 25, -1, -1},
    {kTokyo, 2019, 6, 24, 4, 26, 19, 1},    {kTokyo, 2019, 8, 1, 4, 48, -1, -1},
    {kTokyo, 2021, 1, 1, 6, 51, -1, -1},    {kTokyo, 2021, 1, 13, 6, 51, -1, -1},
    {kTokyo, 2021, 11, 28, -1, -1, 16, 28}, {kTokyo, 2021, 12, 13, -1, -1, 16, 28},
    {kTokyo, 2021, 12, 22, 6, 47, -1, -1},  {kTokyo, 2022, 2, 27, 6, 14, -1, -1},
    {kTokyo, 2022, 4, 8, -1, -1, 18, 8},    {kTokyo, 2022, 6, 21, 4, 25, 19, 0},
    {kTokyo, 2022, 10, 16, 5, 48, -1, -1},  {kTokyo, 2024, 1, 1, 6, 50, 16, 38},
    {kTokyo, 2026, 1, 1, 6, 51, 16, 38},    {kTokyo, 2026, 1, 15, 6, 50, 16, 51},
    {kTokyo, 2026, 1, 31, 6, 42, 17, 7},    {kTokyo, 2026, 7, 1, 4, 29, 19, 1},
    {kSapporo, 2019, 6, 22, 3, 55, 19, 18}, {kSapporo, 2019, 8, 1, 4, 24, -1, -1},
    {kSapporo, 2019, 12, 4, 6, 48, 16, 0},  {kSapporo, 2019, 12, 15, -1, -1, 16, 0},
    {kSapporo, 2019, 12, 30, 7, 6, -1, -1}, {kSapporo, 2020, 1, 9, 7, 6, -1, -1},
    {kSapporo, 2022, 2, 27, 6, 15, -1, -1}, {kSapporo, 2022, 4, 8, -1, -1, 18, 9},
    {kSapporo, 2022, 6, 21, 3, 55, 19, 18}, {kSapporo, 2022, 10, 16, 5, 49, -1, -1},
    {kSapporo, 2022, 12, 22, 7, 3, 16, 3},  {kNaha, 2019, 6, 6, 5, 36, -1, -1},
    {kNaha, 2019, 6, 14, 5, 36, -1, -1},    {kNaha, 2019, 6, 27, -1, -1, 19, 26},
    {kNaha, 2019, 7, 8, -1, -1, 19, 26},    {kNaha, 2019, 11, 25, -1, -1, 17, 37},
    {kNaha, 2019, 12, 6, -1, -1, 17, 37},   {kNaha, 2016, 1, 1, 7, 17, -1, -1},
};

// The tables give whole minutes; two minutes leave room for their rounding and for the few
// seconds our low-precision sun differs from theirs.
constexpr double kToleranceMinutes = 2.0;

void ExpectNear(const std::optional<double>& ours, int h, int m, const Published& row,
                const char* event) {
  if (h < 0) return;
  ASSERT_TRUE(ours.has_value()) << row.place.name << " has a " << event;
  const double published = h * 60.0 + m;
  EXPECT_LE(std::abs(*ours - published), kToleranceMinutes)
      << row.place.name << " " << row.year << "-" << row.month << "-" << row.day << " " << event
      << ": ours " << static_cast<int>(*ours) / 60 << ":" << std::fmod(*ours, 60.0)
      << ", published " << h << ":" << m;
}

TEST(SunTimesTest, MatchesThePublishedTimesOfTokyoSapporoAndNaha) {
  for (const Published& row : kPublished) {
    const SunTimes sun = SunriseSunset(row.year, row.month, row.day, row.place.latitude,
                                       row.place.longitude, kJapanUtcOffsetMinutes);
    ExpectNear(sun.sunrise, row.riseH, row.riseM, row, "sunrise");
    ExpectNear(sun.sunset, row.setH, row.setM, row, "sunset");
  }
}

TEST(SunTimesTest, TokyoIsTheDefaultPlace) {
  const SunTimes byDefault = SunriseSunset(2024, 1, 1);
  const SunTimes tokyo = SunriseSunset(2024, 1, 1, kTokyo.latitude, kTokyo.longitude, 540);
  ASSERT_TRUE(byDefault.sunrise && byDefault.sunset);
  EXPECT_NEAR(*byDefault.sunrise, *tokyo.sunrise, 0.05);
  EXPECT_NEAR(*byDefault.sunset, *tokyo.sunset, 0.05);
}

// Far north the sun may not rise or not set at all; the far south has the seasons the other
// way round. The offset moves the clock, not the sun.
TEST(SunTimesTest, PolarDaysAndNightsAndOtherClocks) {
  struct Case {
    double latitude;
    int month;
    bool rises;
    bool sets;
  };
  const Case cases[] = {
      {78.2, 12, false, false},  // Longyearbyen's polar night
      {78.2, 6, false, false},   // its midnight sun: no sunrise, no sunset
      {-77.8, 6, false, false},  // McMurdo in the southern winter
      {60.0, 6, true, true},     // a white night still has both
  };
  for (const Case& c : cases) {
    const SunTimes sun = SunriseSunset(2024, c.month, 21, c.latitude, 15.0, 60);
    EXPECT_EQ(sun.sunrise.has_value(), c.rises) << c.latitude << " in month " << c.month;
    EXPECT_EQ(sun.sunset.has_value(), c.sets) << c.latitude << " in month " << c.month;
  }

  const SunTimes jst = SunriseSunset(2024, 3, 20, kTokyo.latitude, kTokyo.longitude, 540);
  const SunTimes utc = SunriseSunset(2024, 3, 20, kTokyo.latitude, kTokyo.longitude, 0);
  ASSERT_TRUE(jst.sunrise && utc.sunrise);
  EXPECT_NEAR(*jst.sunrise - *utc.sunrise, 540.0, 0.5);
  // Southern summer: Sydney's December day is the long one.
  const SunTimes sydney = SunriseSunset(2024, 12, 21, -33.87, 151.21, 660);
  ASSERT_TRUE(sydney.sunrise && sydney.sunset);
  EXPECT_GT(*sydney.sunset - *sydney.sunrise, 14 * 60.0);
}

}  // namespace
}  // namespace tapestra
