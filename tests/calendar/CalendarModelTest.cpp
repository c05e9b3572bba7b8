// The holiday and era model: named days, table sizes, grids, names, and special days.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "calendar/UnitMakeCalendar.h"

namespace tapestra {
namespace {

TDateTime Date(const std::string& iso) {
  return EncodeDate(std::stoi(iso.substr(0, 4)), std::stoi(iso.substr(5, 2)),
                    std::stoi(iso.substr(8, 2)));
}

std::string Iso(TDateTime day) {
  const DateTimeParts p = DecodeDateTime(day);
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", p.year, p.month, p.day);
  return text;
}

CalendarModel Model(int year) {
  CalendarModel model;
  model.ThisYear = year;
  model.MakeCalendar();
  return model;
}

const RECDAY& DayOf(const CalendarModel& model, const std::string& iso) {
  const TDateTime day = Date(iso);
  for (const RECDAY& d : model.ARDAYS) {
    if (d.Day == day) return d;
  }
  throw std::out_of_range(iso + " is not in the table");
}

struct NamedDay {
  int tableYear;
  const char* date;
  const char* name;  // "" for an ordinary day
};

class HolidayName : public testing::TestWithParam<NamedDay> {};

TEST_P(HolidayName, OfTheDayInItsYearsTable) {
  const NamedDay& c = GetParam();
  const CalendarModel model = Model(c.tableYear);
  const RECDAY& day = DayOf(model, c.date);
  EXPECT_EQ(day.Holiday, c.name);
  EXPECT_EQ(day.IsHoliday, *c.name != '\0');
}

INSTANTIATE_TEST_SUITE_P(
    DatedCases, HolidayName,
    testing::Values(
        // 2021: the Olympic moves, and 8 August on a Sunday.
        NamedDay{2021, "2021-07-22", "海の日"}, NamedDay{2021, "2021-07-23", "スポーツの日"},
        NamedDay{2021, "2021-08-08", "山の日"}, NamedDay{2021, "2021-08-09", "振替休日"},
        NamedDay{2021, "2021-08-11", ""}, NamedDay{2021, "2021-07-19", ""},
        NamedDay{2021, "2021-10-11", ""}, NamedDay{2021, "2021-03-20", "春分の日"},
        NamedDay{2021, "2021-09-20", "敬老の日"}, NamedDay{2021, "2021-09-23", "秋分の日"},
        // 2020.
        NamedDay{2020, "2020-07-23", "海の日"}, NamedDay{2020, "2020-07-24", "スポーツの日"},
        NamedDay{2020, "2020-08-10", "山の日"}, NamedDay{2020, "2020-08-11", ""},
        NamedDay{2020, "2020-02-23", "天皇誕生日"}, NamedDay{2020, "2020-02-24", "振替休日"},
        // 2019: the enthronement between two citizens' holidays, no Emperor's Birthday, and
        // the substitute for 5 May after the chain.
        NamedDay{2019, "2019-04-29", "昭和の日"}, NamedDay{2019, "2019-04-30", "国民の休日"},
        NamedDay{2019, "2019-05-01", "即位の礼"}, NamedDay{2019, "2019-05-02", "国民の休日"},
        NamedDay{2019, "2019-05-06", "振替休日"}, NamedDay{2019, "2019-02-23", ""},
        NamedDay{2019, "2019-12-23", ""}, NamedDay{2018, "2018-12-23", "天皇誕生日"},
        NamedDay{2018, "2018-12-24", "振替休日"},
        // Sunday chains: 3 May on a Sunday passes on to the first unnamed day, 6 May.
        NamedDay{2020, "2020-05-03", "憲法記念日"}, NamedDay{2020, "2020-05-04", "みどりの日"},
        NamedDay{2020, "2020-05-05", "こどもの日"}, NamedDay{2020, "2020-05-06", "振替休日"},
        NamedDay{2026, "2026-05-06", "振替休日"}, NamedDay{2026, "2026-05-07", ""},
        NamedDay{2023, "2023-01-02", "振替休日"},
        // A citizens' holiday between Respect for the Aged Day and the equinox.
        NamedDay{2026, "2026-09-21", "敬老の日"}, NamedDay{2026, "2026-09-22", "国民の休日"},
        NamedDay{2026, "2026-09-23", "秋分の日"}, NamedDay{2015, "2015-09-22", "国民の休日"},
        // The table's first month shows last year's December, its last month next January.
        NamedDay{2018, "2017-12-23", "天皇誕生日"}, NamedDay{2020, "2019-12-23", ""},
        NamedDay{2021, "2022-01-01", "元日"}, NamedDay{2021, "2022-01-10", "成人の日"},
        NamedDay{2024, "2024-02-12", "振替休日"}, NamedDay{2024, "2024-09-22", "秋分の日"},
        NamedDay{2024, "2024-09-23", "振替休日"}, NamedDay{2022, "2022-03-21", "春分の日"},
        // Equinox days before 2000 truncate toward zero.
        NamedDay{1999, "1999-03-20", "春分の日"}, NamedDay{1999, "1999-03-21", ""}),
    [](const testing::TestParamInfo<NamedDay>& info) {
      std::string name = "Table" + std::to_string(info.param.tableYear) + "_" + info.param.date;
      std::replace(name.begin(), name.end(), '-', '_');
      return name;
    });

// Every named day of one table, in order, as the public list for that year has them.
TEST(CalendarModel, NamedDaysOf2023InTableOrder) {
  const CalendarModel model = Model(2023);
  std::vector<std::string> named;
  for (const RECDAY& d : model.ARDAYS) {
    if (!d.Holiday.empty()) named.push_back(Iso(d.Day) + " " + d.Holiday);
  }
  EXPECT_EQ(named, (std::vector<std::string>{
                       "2023-01-01 元日", "2023-01-02 振替休日", "2023-01-09 成人の日",
                       "2023-02-11 建国記念の日", "2023-02-23 天皇誕生日", "2023-03-21 春分の日",
                       "2023-04-29 昭和の日", "2023-05-03 憲法記念日", "2023-05-04 みどりの日",
                       "2023-05-05 こどもの日", "2023-07-17 海の日", "2023-08-11 山の日",
                       "2023-09-18 敬老の日", "2023-09-23 秋分の日", "2023-10-09 スポーツの日",
                       "2023-11-03 文化の日", "2023-11-23 勤労感謝の日", "2024-01-01 元日",
                       "2024-01-08 成人の日"}));
}

TEST(CalendarModel, TableRunsFromDecemberToJanuary) {
  struct Case {
    int year;
    int days;
  };
  for (const Case& c : {Case{2024, 428}, Case{2100, 427}, Case{2000, 428}, Case{2023, 427}}) {
    const CalendarModel model = Model(c.year);
    ASSERT_EQ(model.DaysInYear, c.days) << c.year;
    ASSERT_EQ(model.ARDAYS.size(), static_cast<std::size_t>(c.days)) << c.year;
    EXPECT_EQ(Iso(model.ARDAYS.front().Day), std::to_string(c.year - 1) + "-12-01");
    EXPECT_EQ(Iso(model.ARDAYS.back().Day), std::to_string(c.year + 1) + "-01-31");
    for (const RECDAY& d : model.ARDAYS) {
      ASSERT_EQ(d.DoW, DayOfWeek(d.Day)) << Iso(d.Day);
      ASSERT_EQ(d.Index, &d - model.ARDAYS.data());
    }
  }
}

TEST(CalendarModel, EquinoxDays) {
  struct Case {
    int year;
    const char* spring;
    const char* autumn;
  };
  for (const Case& c :
       {Case{2021, "2021-03-20", "2021-09-23"}, Case{2022, "2022-03-21", "2022-09-23"},
        Case{2024, "2024-03-20", "2024-09-22"}, Case{1999, "1999-03-20", "1999-09-22"},
        Case{2000, "2000-03-20", "2000-09-23"}, Case{2100, "2100-03-20", "2100-09-23"}}) {
    EXPECT_EQ(Iso(GetSpringEquinoxHoliday(c.year)), c.spring);
    EXPECT_EQ(Iso(GetAutumnEquinoxHoliday(c.year)), c.autumn);
  }
}

// February 2026 starts on a Sunday: four rows from Sunday, five from Monday.
TEST(CalendarModel, GridsFromSundayAndFromMonday) {
  CalendarModel model = Model(2026);
  const MonthGrid& sunday = model.ARMONTHS1[2];
  const MonthGrid& monday = model.ARMONTHS3[2];
  EXPECT_EQ(Iso(sunday[0][0].Day), "2026-02-01");
  EXPECT_EQ(Iso(sunday[3][6].Day), "2026-02-28");
  EXPECT_EQ(sunday[4][0].Index, -1);
  EXPECT_EQ(monday[0][5].Index, -1);
  EXPECT_EQ(Iso(monday[0][6].Day), "2026-02-01");
  EXPECT_EQ(Iso(monday[1][0].Day), "2026-02-02");
  EXPECT_EQ(Iso(monday[4][5].Day), "2026-02-28");
  // December before and January after, each cell pointing back into the table.
  EXPECT_EQ(Iso(model.ARMONTHS1[0][0][1].Day), "2025-12-01");
  EXPECT_EQ(Iso(model.ARMONTHS1[13][0][5].Day), "2027-01-01");
  EXPECT_EQ(model.ARMONTHS1[13][0][5].Holiday, "元日");
  const RECDAY& cell = model.ARMONTHS1[2][2][3];
  EXPECT_EQ(model.ARDAYS[static_cast<std::size_t>(cell.Index)].Day, cell.Day);
  model.CopyARMONTHS3();
  EXPECT_EQ(Iso(model.ARMONTHS[2][0][6].Day), "2026-02-01");
}

TEST(CalendarModel, Eras) {
  struct Case {
    int year;
    const char* text;
  };
  for (const Case& c : {Case{2021, "令和 3 年"}, Case{2020, "令和 2 年"}, Case{2019, "平成 31 年"},
                        Case{1990, "平成 2 年"}, Case{1989, "昭和 64 年"}, Case{1927, "昭和 2 年"},
                        Case{1926, "大正 15 年"}, Case{1913, "大正 2 年"}, Case{1912, "明治 45 年"},
                        Case{1869, "明治 2 年"}, Case{1868, "慶応 4 年"}, Case{1866, "慶応 2 年"},
                        Case{1865, " 年"}, Case{1800, " 年"}}) {
    EXPECT_EQ(GetGengo(c.year), c.text) << c.year;
  }
}

TEST(CalendarModel, NameStylesFallBackToStyleZeroOfTheSameWeekStart) {
  EXPECT_STREQ(MonthName(0, 1), "JAN");
  EXPECT_STREQ(MonthName(1, 9), "September");
  EXPECT_STREQ(MonthName(2, 9), "９月");
  EXPECT_STREQ(MonthName(2, 10), "10月");
  EXPECT_STREQ(MonthName(3, 5), "皋月");
  EXPECT_STREQ(MonthName(4, 12), "DEC");
  EXPECT_STREQ(DayOfWeekNames(0, false)[0], "SUN");
  EXPECT_STREQ(DayOfWeekNames(1, false)[6], "土");
  EXPECT_STREQ(DayOfWeekNames(2, true)[6], "S");
  EXPECT_STREQ(DayOfWeekNames(1, true)[0], "月");
  EXPECT_STREQ(DayOfWeekNames(3, true)[0], "MON");
  EXPECT_STREQ(DayOfWeekNames(255, false)[0], "SUN");
}

struct SpecialCase {
  const char* name;
  std::vector<std::string> entries;
  const char* date;
  bool special;
  const char* caption;
  const char* badEntry;  // "" when every entry read
};

class SpecialDay : public testing::TestWithParam<SpecialCase> {};

TEST_P(SpecialDay, Matches) {
  const SpecialCase& c = GetParam();
  const SpecialDayResult r = IsSpecialDay(c.entries, Date(c.date));
  EXPECT_EQ(r.special, c.special);
  EXPECT_EQ(r.SpecialDayCaption, c.caption);
  EXPECT_EQ(r.bad ? r.bad->entry : "", c.badEntry);
  if (r.bad) {
    EXPECT_NE(r.bad->message.find(c.badEntry), std::string::npos) << r.bad->message;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Entries, SpecialDay,
    testing::Values(
        SpecialCase{"EveryYear", {"12/25,Christmas"}, "2030-12-25", true, "Christmas", ""},
        SpecialCase{"ThatYearOnly", {"2021/12/25,X"}, "2021-12-25", true, "X", ""},
        SpecialCase{"NotOtherYears", {"2021/12/25,X"}, "2022-12-25", false, "", ""},
        SpecialCase{"YearZeroIsEveryYear", {"0/12/25,Y"}, "2022-12-25", true, "Y", ""},
        SpecialCase{"WithoutComma", {"12/25"}, "2022-12-25", true, "", ""},
        SpecialCase{
            "FirstMatchWins", {"12/24,A", "12/25,B", "12/25,C"}, "2022-12-25", true, "B", ""},
        SpecialCase{
            "BlanksIgnored", {" \t12/25 ,  Holy night \t"}, "2022-12-25", true, "Holy night", ""},
        SpecialCase{"CaptionKeepsLaterCommas", {"12/25,a,b"}, "2022-12-25", true, "a,b", ""},
        SpecialCase{"BlankIsNoSeparator", {"12 25,Nope"}, "2022-12-25", false, "", ""},
        SpecialCase{"NoMatchClearsCaption", {"1/1,New"}, "2022-12-25", false, "", ""},
        SpecialCase{
            "BadEntryBeforeMatch", {"12/x,Bad", "12/25,Late"}, "2022-12-25", false, "", "12/x,Bad"},
        SpecialCase{
            "MatchBeforeBadEntry", {"12/25,First", "x/1"}, "2022-12-25", true, "First", ""}),
    [](const testing::TestParamInfo<SpecialCase>& info) { return info.param.name; });

}  // namespace
}  // namespace tapestra
