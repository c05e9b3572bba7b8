// tapestra-calendar: the calendar model and drawing from the command line. The model
// commands need no display; render draws offscreen.
//
//   tapestra-calendar holidays YEAR
//   tapestra-calendar gengo YEAR
//   tapestra-calendar month YEAR MONTH [--monday]
//   tapestra-calendar special YYYY-MM-DD ENTRY...
//   tapestra-calendar render YYYY-MM-DD WIDTHxHEIGHT OUT.png [--ini FILE]
//
// render draws with Qt; a build without Qt has the model commands only (Render.h).
//
// Exit status 0 when the command ran, 1 when a special-day entry is not made of numbers (or
// the picture cannot be written), 2 for a malformed command.

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calendar/CalendarDrawing.h"
#include "calendar/CalendarLook.h"
#include "calendar/UnitMakeCalendar.h"
#include "core/Configuration.h"
#include "platform/system/IniFile.h"
#include "tapestra-calendar/Render.h"

namespace {

using namespace tapestra;

constexpr const char* kUsage =
    "usage:\n"
    "  tapestra-calendar holidays YEAR\n"
    "  tapestra-calendar gengo YEAR\n"
    "  tapestra-calendar month YEAR MONTH [--monday]\n"
    "  tapestra-calendar special YYYY-MM-DD ENTRY...\n"
    "  tapestra-calendar render YYYY-MM-DD WIDTHxHEIGHT OUT.png [--ini FILE]\n"
    "YEAR 1 ... 9999, MONTH 1 ... 12, WIDTH and HEIGHT 1 ... 16384\n";

constexpr int kMaxSide = 16384;

int Usage(const std::string& why) {
  std::cerr << "tapestra-calendar: " << why << "\n" << kUsage;
  return 2;
}

std::optional<int> ParseInt(std::string_view text, int low, int high) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || ptr != end || value < low || value > high) {
    return std::nullopt;
  }
  return value;
}

std::optional<int> ParseYear(std::string_view text) {
  return ParseInt(text, 1, 9999);
}

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// YYYY-MM-DD with a real day of that month.
std::optional<TDateTime> ParseDate(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  const auto year = ParseYear(text.substr(0, 4));
  const auto month = ParseInt(text.substr(5, 2), 1, 12);
  if (!year || !month) return std::nullopt;
  const auto day = ParseInt(text.substr(8, 2), 1, DaysInMonth(*year, *month));
  if (!day) return std::nullopt;
  return EncodeDate(*year, *month, *day);
}

std::string Iso(TDateTime day) {
  const DateTimeParts p = DecodeDateTime(day);
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", p.year, p.month, p.day);
  return text;
}

CalendarModel ModelOf(int year) {
  CalendarModel model;
  model.ThisYear = year;
  model.MakeCalendar();
  return model;
}

int Holidays(int year) {
  for (const RECDAY& day : ModelOf(year).ARDAYS) {
    if (!day.Holiday.empty()) std::cout << Iso(day.Day) << '\t' << day.Holiday << '\n';
  }
  return 0;
}

int Month(int year, int month, bool monday) {
  const CalendarModel model = ModelOf(year);
  const MonthGrid& grid = (monday ? model.ARMONTHS3 : model.ARMONTHS1)[month];
  int weeks = 0;
  for (const auto& row : grid) {
    bool used = false;
    std::string line;
    for (const RECDAY& cell : row) {
      if (!line.empty()) line += ' ';
      if (cell.Index < 0) {
        line += '.';
      } else {
        line += std::to_string(DecodeDateTime(cell.Day).day);
        used = true;
      }
    }
    std::cout << line << '\n';
    if (used) ++weeks;
  }
  std::cout << "weeks " << weeks << '\n';
  return 0;
}

int Special(TDateTime day, const std::vector<std::string>& entries) {
  const SpecialDayResult result = IsSpecialDay(entries, day);
  if (result.bad) {
    std::cout << result.bad->message << '\n';
    return 1;
  }
  if (result.special) {
    std::cout << "true\t" << result.SpecialDayCaption << '\n';
  } else {
    std::cout << "false\n";
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return Usage("no command");
  const std::string& command = args[0];

  if (command == "holidays" || command == "gengo") {
    if (args.size() != 2) return Usage(command + " takes one YEAR");
    const auto year = ParseYear(args[1]);
    if (!year) return Usage("bad YEAR " + args[1]);
    if (command == "gengo") {
      std::cout << GetGengo(*year) << '\n';
      return 0;
    }
    return Holidays(*year);
  }

  if (command == "month") {
    if (args.size() != 3 && !(args.size() == 4 && args[3] == "--monday")) {
      return Usage("month takes YEAR MONTH [--monday]");
    }
    const auto year = ParseYear(args[1]);
    const auto month = ParseInt(args[2], 1, 12);
    if (!year || !month) return Usage("bad YEAR or MONTH");
    return Month(*year, *month, args.size() == 4);
  }

  if (command == "special") {
    if (args.size() < 2) return Usage("special takes a date and the entries");
    const auto day = ParseDate(args[1]);
    if (!day) return Usage("bad date " + args[1]);
    return Special(*day, std::vector<std::string>(args.begin() + 2, args.end()));
  }

  if (command == "render") {
    if (args.size() != 4 && !(args.size() == 6 && args[4] == "--ini")) {
      return Usage("render takes YYYY-MM-DD WIDTHxHEIGHT OUT.png [--ini FILE]");
    }
    const auto day = ParseDate(args[1]);
    if (!day) return Usage("bad date " + args[1]);
    const std::string& size = args[2];
    const auto x = size.find('x');
    const auto width = x == std::string::npos
                           ? std::nullopt
                           : ParseInt(std::string_view(size).substr(0, x), 1, kMaxSide);
    const auto height = x == std::string::npos
                            ? std::nullopt
                            : ParseInt(std::string_view(size).substr(x + 1), 1, kMaxSide);
    if (!width || !height) return Usage("bad size " + size);
    return Render(argc, argv, *day, *width, *height, args[3], args.size() == 6 ? args[5] : "");
  }

  return Usage("unknown command " + command);
}
