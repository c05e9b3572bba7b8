#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/DateTime.h"
#include "core/SpecialDays.h"

namespace tapestra {

// One calendar day of the year table, or an empty grid cell (Index -1; the other fields of
// an empty cell mean nothing).
struct RECDAY {
  std::int32_t Index = -1;  // position in ARDAYS, 0 = 1 December of the year before
  TDateTime Day = 0;        // whole day
  std::int32_t DoW = 0;     // 0 = Sunday … 6 = Saturday
  bool IsHoliday = false;
  std::string Holiday;  // the holiday's name, empty if none
};

// A month as six week rows of seven days; row 0 holds the week of the 1st.
using MonthGrid = std::array<std::array<RECDAY, 7>, 6>;

inline constexpr const char* kSubstituteHoliday = "振替休日";
inline constexpr const char* kCitizensHoliday = "国民の休日";

// The Japanese holiday calendar of one year: every day from 1 December of the year before to
// 31 January of the year after, with its weekday and holiday name, laid out as month grids
// starting on Sunday (ARMONTHS1) and on Monday (ARMONTHS3). The holiday rules are a fixed
// table; nothing is read from outside.
class CalendarModel {
 public:
  CalendarModel();

  // Set by the caller before MakeCalendar.
  std::int32_t ThisYear = 0;
  // 427, or 428 in a leap year: 31 December days, the year, 31 January days.
  std::int32_t DaysInYear = 0;
  std::vector<RECDAY> ARDAYS;
  // 14 months each: 0 is December of the year before, 1 … 12 the year's months, 13 January
  // of the year after.
  std::vector<MonthGrid> ARMONTHS1;  // weeks from Sunday
  std::vector<MonthGrid> ARMONTHS3;  // weeks from Monday
  std::vector<MonthGrid> ARMONTHS;   // the set in use, a copy of one of the two

  // Rebuilds DaysInYear, ARDAYS, ARMONTHS1 and ARMONTHS3 for ThisYear; ARMONTHS stays.
  void MakeCalendar();
  // The movable holidays of ThisYear and the next year's Coming-of-Age Day.
  void SetVariableHoliday();
  void SetMonths();
  void CopyARMONTHS1() { ARMONTHS = ARMONTHS1; }
  void CopyARMONTHS3() { ARMONTHS = ARMONTHS3; }

 private:
  // The ARDAYS entry of a date of the table.
  RECDAY& Entry(TDateTime day);
  void SetHoliday(TDateTime day, const char* name);
};

bool IsLeapYear(int Year);
TDateTime EncodeDate(int year, int month, int day);
inline TDateTime NextDay(TDateTime thisday) {
  return thisday + 1;
}
inline TDateTime NextDay(TDateTime thisday, int n) {
  return thisday + n;
}
// 0 = Sunday … 6 = Saturday.
int DayOfWeek(TDateTime day);

// The fixed-date holiday on that day, or empty.
std::string CheckStaticHoliday(TDateTime thisday);
TDateTime GetSpringEquinoxHoliday(int ThisYear);
TDateTime GetAutumnEquinoxHoliday(int ThisYear);

// The era name and year for the title, "令和 3 年"; " 年" alone before 1866.
std::string GetGengo(int seireki);

// Month name (month 1 … 12) in style 0 "JAN", 1 "January", 2 "１月", 3 "睦月"; other
// styles give style 0.
const char* MonthName(int style, int month);
// The seven weekday headers in column order for style 0 "SUN", 1 "日", 2 "S" and the week
// start; other styles give style 0 of the same week start.
const std::array<const char*, 7>& DayOfWeekNames(int style, bool mondayStart);

// A special-day entry whose date does not read as numbers.
struct BadSpecialDay {
  std::string entry;    // the entry as the user wrote it
  std::string message;  // names the entry, the part that is no number and where to mend it
};

struct SpecialDayResult {
  bool special = false;
  std::string SpecialDayCaption;  // the matching entry's caption, empty if none
  // Set when an entry before any match could not be read; special is then false.
  std::optional<BadSpecialDay> bad;
};

// Looks the date up in the user's special days ("m/d[,caption]" every year,
// "y/m/d[,caption]" that year only), first match in list order. Blanks (and other characters
// of code 32 or below) around the date and the caption are ignored.
SpecialDayResult IsSpecialDay(const std::vector<std::string>& SpecialDays, TDateTime day);

}  // namespace tapestra
