#pragma once

// The user's special days as text: "m/d[,caption]" every year, "y/m/d[,caption]" that year
// only. The calendar, the settings dialog and the configuration writer all read the date
// through DateSeparator, so an entry means the same thing to each of them.

#include <cstdint>
#include <string>
#include <string_view>

namespace tapestra {

// The text without the characters of code 32 and below at either end.
std::string TrimBlanks(std::string_view text);

// An entry split at its first comma: the date before it and the caption after it, each
// without surrounding blanks (characters of code 32 and below). No comma: no caption.
struct SpecialDayText {
  std::string date;
  std::string caption;
};
SpecialDayText SplitSpecialDay(const std::string& entry);

// Splits a date text at every "/" (blanks do not separate): y/m/d, or m/d with year 0, which
// means every year; any other number of parts gives 0, 0, 0. A part is a decimal integer with
// an optional sign, kept in 16 bits. A used part that is not such a number makes the result
// false, with badPart naming it and all three 0.
bool DateSeparator(const std::string& DayStr, std::uint16_t& yyyy, std::uint16_t& mm,
                   std::uint16_t& dd, std::string* badPart = nullptr);

// The date of an entry, read by DateSeparator; readable is false when a part is no number.
struct SpecialDate {
  bool readable = true;
  std::uint16_t year = 0;  // 0: every year
  std::uint16_t month = 0;
  std::uint16_t day = 0;
  std::string badPart;
};
SpecialDate DateOfSpecialDay(const std::string& entry);

// A dated entry whose month has passed by (year, month); entries for every year and entries
// that do not read never expire.
bool SpecialDayExpired(const std::string& entry, int year, int month);

// What the user is told about an entry whose date does not read, and where to mend it.
std::string BadSpecialDayMessage(const std::string& entry, const std::string& badPart);

}  // namespace tapestra
