#include "calendar/UnitMakeCalendar.h"

#include <cmath>
#include <cstdint>

namespace tapestra {
namespace {

constexpr std::array<const char*, 12> MonthNameE1 = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                     "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
constexpr std::array<const char*, 12> MonthNameE2 = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};
// Full-width digits up to September, ASCII digits from October: two characters each.
constexpr std::array<const char*, 12> MonthNameJ1 = {
    "１月", "２月", "３月", "４月", "５月", "６月", "７月", "８月", "９月", "10月", "11月", "12月"};
constexpr std::array<const char*, 12> MonthNameJ2 = {"睦月", "如月",   "彌生", "卯月",
                                                     "皋月", "水無月", "文月", "葉月",
                                                     "長月", "神無月", "霜月", "師走"};

constexpr std::array<const char*, 7> DayOfWeekE1 = {"SUN", "MON", "TUE", "WED",
                                                    "THU", "FRI", "SAT"};
constexpr std::array<const char*, 7> DayOfWeekJ1 = {"日", "月", "火", "水", "木", "金", "土"};
constexpr std::array<const char*, 7> DayOfWeekE3 = {"S", "M", "T", "W", "T", "F", "S"};
constexpr std::array<const char*, 7> DayOfWeekE1M = {"MON", "TUE", "WED", "THU",
                                                     "FRI", "SAT", "SUN"};
constexpr std::array<const char*, 7> DayOfWeekJ1M = {"月", "火", "水", "木", "金", "土", "日"};
constexpr std::array<const char*, 7> DayOfWeekE3M = {"M", "T", "W", "T", "F", "S", "S"};

// The fixed-date holidays, checked in this order; the first match names the day.
struct StaticHoliday {
  int month;
  int day;
  const char* name;
  bool (*applies)(int year);
};

constexpr StaticHoliday kStaticHolidays[] = {
    {1, 1, "元日", [](int) { return true; }},
    {2, 11, "建国記念の日", [](int) { return true; }},
    {2, 23, "天皇誕生日", [](int y) { return y > 2019; }},
    {4, 29, "昭和の日", [](int) { return true; }},
    {5, 3, "憲法記念日", [](int) { return true; }},
    {5, 4, "みどりの日", [](int) { return true; }},
    {5, 5, "こどもの日", [](int) { return true; }},
    // Mountain Day moved for the Olympic Games.
    {8, 10, "山の日", [](int y) { return y == 2020; }},
    {8, 8, "山の日", [](int y) { return y == 2021; }},
    {8, 11, "山の日", [](int y) { return y != 2020 && y != 2021; }},
    {11, 3, "文化の日", [](int) { return true; }},
    {11, 23, "勤労感謝の日", [](int) { return true; }},
    {12, 23, "天皇誕生日", [](int y) { return y < 2019; }},
    {5, 1, "即位の礼", [](int y) { return y == 2019; }},
};

TDateTime NthMonday(int year, int month, int n) {
  TDateTime day = EncodeDate(year, month, 1);
  while (DayOfWeek(day) != 1) day = NextDay(day);
  return NextDay(day, 7 * (n - 1));
}

// Day of March or September of the equinox holiday. The year's drift of 0.242194 days
// against the leap-day corrections; truncation toward zero also for years before 2000.
int EquinoxDay(int year, double base) {
  const double d = year - 2000;
  const double move = d * 0.242194;
  const double adjust = std::trunc(d / 4) - std::trunc(d / 100) + std::trunc(d / 400);
  return static_cast<int>(std::trunc(move - adjust + base));
}

}  // namespace

bool IsLeapYear(int Year) {
  return (Year % 4 == 0 && Year % 100 != 0) || Year % 400 == 0;
}

TDateTime EncodeDate(int year, int month, int day) {
  DateTimeParts parts;
  parts.year = year;
  parts.month = month;
  parts.day = day;
  return EncodeDateTime(parts);
}

int DayOfWeek(TDateTime day) {
  // Day 0, 30 December 1899, was a Saturday.
  const auto days = static_cast<std::int64_t>(std::floor(day));
  return static_cast<int>(((days + 6) % 7 + 7) % 7);
}

std::string CheckStaticHoliday(TDateTime thisday) {
  const DateTimeParts p = DecodeDateTime(thisday);
  for (const StaticHoliday& h : kStaticHolidays) {
    if (h.month == p.month && h.day == p.day && h.applies(p.year)) return h.name;
  }
  return {};
}

TDateTime GetSpringEquinoxHoliday(int ThisYear) {
  return EncodeDate(ThisYear, 3, EquinoxDay(ThisYear, 20.69115));
}

TDateTime GetAutumnEquinoxHoliday(int ThisYear) {
  return EncodeDate(ThisYear, 9, EquinoxDay(ThisYear, 23.09));
}

std::string GetGengo(int seireki) {
  struct Era {
    int firstYear;
    const char* text;
    int offset;
  };
  // Each era counts from its first full calendar year.
  static constexpr Era kEras[] = {{2020, "令和 ", 2018}, {1990, "平成 ", 1988},
                                  {1927, "昭和 ", 1925}, {1913, "大正 ", 1911},
                                  {1869, "明治 ", 1867}, {1866, "慶応 ", 1864}};
  for (const Era& era : kEras) {
    if (seireki >= era.firstYear) {
      return std::string(era.text) + std::to_string(seireki - era.offset) + " 年";
    }
  }
  return " 年";
}

const char* MonthName(int style, int month) {
  const auto index = static_cast<std::size_t>(month - 1);
  if (index >= 12) return "";
  switch (style) {
    case 1:
      return MonthNameE2[index];
    case 2:
      return MonthNameJ1[index];
    case 3:
      return MonthNameJ2[index];
    default:
      return MonthNameE1[index];
  }
}

const std::array<const char*, 7>& DayOfWeekNames(int style, bool mondayStart) {
  switch (style) {
    case 1:
      return mondayStart ? DayOfWeekJ1M : DayOfWeekJ1;
    case 2:
      return mondayStart ? DayOfWeekE3M : DayOfWeekE3;
    default:
      return mondayStart ? DayOfWeekE1M : DayOfWeekE1;
  }
}

CalendarModel::CalendarModel() : ARMONTHS1(14), ARMONTHS3(14), ARMONTHS(14) {}

RECDAY& CalendarModel::Entry(TDateTime day) {
  const auto i = static_cast<std::size_t>(std::llround(day - ARDAYS.front().Day));
  return ARDAYS.at(i);
}

void CalendarModel::SetHoliday(TDateTime day, const char* name) {
  RECDAY& entry = Entry(day);
  entry.Holiday = name;
  entry.IsHoliday = true;
}

void CalendarModel::MakeCalendar() {
  DaysInYear = IsLeapYear(ThisYear) ? 428 : 427;
  ARDAYS.assign(static_cast<std::size_t>(DaysInYear), RECDAY{});
  const TDateTime start = EncodeDate(ThisYear - 1, 12, 1);
  const int w0 = DayOfWeek(start);
  for (int i = 0; i < DaysInYear; ++i) {
    RECDAY& day = ARDAYS[static_cast<std::size_t>(i)];
    day.Index = i;
    day.Day = NextDay(start, i);
    day.DoW = (i + w0) % 7;
    day.Holiday = CheckStaticHoliday(day.Day);
  }
  SetVariableHoliday();

  // Substitute holidays: a named Sunday passes its holiday on to the next day that is
  // neither named nor a Sunday. Days named here are seen as named when the pass gets there.
  for (int i = 0; i < DaysInYear; ++i) {
    RECDAY& day = ARDAYS[static_cast<std::size_t>(i)];
    day.IsHoliday = !day.Holiday.empty();
    if (!day.IsHoliday || day.DoW != 0) continue;
    for (int j = i + 1; j <= i + 6 && j < DaysInYear; ++j) {
      RECDAY& next = ARDAYS[static_cast<std::size_t>(j)];
      if (next.Holiday.empty() && next.DoW != 0) {
        next.Holiday = kSubstituteHoliday;
        break;
      }
    }
  }

  // Citizens' holidays: an ordinary day between a holiday (not a substitute one) and a
  // holiday. Forward, so a day named here is the holiday on the left of the next one.
  for (int i = 1; i <= DaysInYear - 2; ++i) {
    const RECDAY& before = ARDAYS[static_cast<std::size_t>(i - 1)];
    RECDAY& day = ARDAYS[static_cast<std::size_t>(i)];
    const RECDAY& after = ARDAYS[static_cast<std::size_t>(i + 1)];
    if (!day.IsHoliday && before.IsHoliday && before.Holiday != kSubstituteHoliday &&
        after.IsHoliday) {
      day.Holiday = kCitizensHoliday;
      day.IsHoliday = true;
    }
  }
  SetMonths();
}

void CalendarModel::SetVariableHoliday() {
  SetHoliday(NthMonday(ThisYear, 1, 2), "成人の日");
  // Marine Day and Sports Day moved for the Olympic Games in 2020 and 2021.
  if (ThisYear == 2020) {
    SetHoliday(EncodeDate(2020, 7, 23), "海の日");
  } else if (ThisYear == 2021) {
    SetHoliday(EncodeDate(2021, 7, 22), "海の日");
  } else {
    SetHoliday(NthMonday(ThisYear, 7, 3), "海の日");
  }
  SetHoliday(NthMonday(ThisYear, 9, 3), "敬老の日");
  if (ThisYear == 2020) {
    SetHoliday(EncodeDate(2020, 7, 24), "スポーツの日");
  } else if (ThisYear == 2021) {
    SetHoliday(EncodeDate(2021, 7, 23), "スポーツの日");
  } else {
    SetHoliday(NthMonday(ThisYear, 10, 2), "スポーツの日");
  }
  SetHoliday(NthMonday(ThisYear + 1, 1, 2), "成人の日");
  SetHoliday(GetSpringEquinoxHoliday(ThisYear), "春分の日");
  SetHoliday(GetAutumnEquinoxHoliday(ThisYear), "秋分の日");
}

void CalendarModel::SetMonths() {
  for (auto* grids : {&ARMONTHS1, &ARMONTHS3}) grids->assign(14, MonthGrid{});
  int s = 0, t = 0;
  for (const RECDAY& day : ARDAYS) {
    const DateTimeParts p = DecodeDateTime(day.Day);
    const int month = p.year == ThisYear ? p.month : (p.year < ThisYear ? 0 : 13);
    if (p.day == 1) {
      s = day.DoW;
      t = (day.DoW + 6) % 7;
    }
    const int sp = p.day + s - 1;
    const int mp = p.day + t - 1;
    ARMONTHS1[static_cast<std::size_t>(month)][sp / 7][sp % 7] = day;
    ARMONTHS3[static_cast<std::size_t>(month)][mp / 7][mp % 7] = day;
  }
}

SpecialDayResult IsSpecialDay(const std::vector<std::string>& SpecialDays, TDateTime day) {
  SpecialDayResult result;
  const DateTimeParts p = DecodeDateTime(day);
  for (const std::string& entry : SpecialDays) {
    const SpecialDayText text = SplitSpecialDay(entry);
    std::uint16_t yyyy = 0, mm = 0, dd = 0;
    std::string badPart;
    if (!DateSeparator(text.date, yyyy, mm, dd, &badPart)) {
      result.bad = BadSpecialDay{entry, BadSpecialDayMessage(entry, badPart)};
      return result;
    }
    if ((yyyy == p.year || yyyy == 0) && mm == p.month && dd == p.day) {
      result.special = true;
      result.SpecialDayCaption = text.caption;
      return result;
    }
  }
  return result;
}

}  // namespace tapestra
