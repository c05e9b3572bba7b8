/*
 * Parses special-day entries as text. SplitSpecialDay cuts an entry into a trimmed date and
 * caption, and DateSeparator splits the date at slashes, checking each part with ParseDecimal.
 * DateOfSpecialDay and SpecialDayExpired build on those two, and BadSpecialDayMessage puts the
 * entry and its bad part into a fixed message text.
 */
#include "core/SpecialDays.h"

#include <charconv>
#include <vector>

namespace tapestra {
namespace {

// A decimal integer that fits 32 bits: an optional sign, digits, nothing else.
bool ParseDecimal(std::string_view text, std::int32_t& value) {
  // std::from_chars takes a leading minus but not a plus, so a plus is dropped here. A digit must
  // follow, so "+" alone or "+-5" is refused.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (text.empty() || text.front() < '0' || text.front() > '9') return false;
  }
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, value);
  // A value outside 32 bits gives an error code and trailing characters leave ptr short of end;
  // either fails.
  return !text.empty() && result.ec == std::errc() && result.ptr == end;
}

}  // namespace

std::string TrimBlanks(std::string_view text) {
  // Compared as unsigned, so bytes of 128 and above, as in UTF-8 text, are not taken for blanks.
  const auto blank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return std::string(text);
}

SpecialDayText SplitSpecialDay(const std::string& entry) {
  const std::size_t comma = entry.find(',');
  const std::string_view text(entry);
  if (comma == std::string::npos) return {TrimBlanks(text), {}};
  // Example: "12/25, a, b" gives date "12/25" and caption "a, b"; later commas stay in the
  // caption.
  return {TrimBlanks(text.substr(0, comma)), TrimBlanks(text.substr(comma + 1))};
}

bool DateSeparator(const std::string& DayStr, std::uint16_t& yyyy, std::uint16_t& mm,
                   std::uint16_t& dd, std::string* badPart) {
  yyyy = mm = dd = 0;
  std::vector<std::string_view> parts;
  const std::string_view text(DayStr);
  std::size_t from = 0;
  for (;;) {
    const std::size_t slash = text.find('/', from);
    parts.push_back(text.substr(from, slash == std::string_view::npos ? slash : slash - from));
    if (slash == std::string_view::npos) break;
    from = slash + 1;
  }
  if (DayStr.empty() || (parts.size() != 2 && parts.size() != 3)) return true;
  std::int32_t values[3] = {0, 0, 0};
  // Example: "3/14" gives two parts and first 1, so values become {0, 3, 14} with year 0. "3/14/"
  // adds an empty third part, which fails with an empty badPart.
  const std::size_t first = 3 - parts.size();
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (!ParseDecimal(parts[i], values[first + i])) {
      if (badPart != nullptr) *badPart = std::string(parts[i]);
      return false;
    }
  }
  // The cast wraps, so a part of "-1" becomes 65535.
  yyyy = static_cast<std::uint16_t>(values[0]);
  mm = static_cast<std::uint16_t>(values[1]);
  dd = static_cast<std::uint16_t>(values[2]);
  return true;
}

SpecialDate DateOfSpecialDay(const std::string& entry) {
  SpecialDate date;
  date.readable =
      DateSeparator(SplitSpecialDay(entry).date, date.year, date.month, date.day, &date.badPart);
  return date;
}

bool SpecialDayExpired(const std::string& entry, int year, int month) {
  const SpecialDate date = DateOfSpecialDay(entry);
  // Example: an entry for month 5 of year y expires when asked with (y, 6) but not with (y, 5).
  if (!date.readable || date.year == 0) return false;
  return date.year < year || (date.year == year && date.month < month);
}

std::string BadSpecialDayMessage(const std::string& entry, const std::string& badPart) {
  return "特別な日「" + entry + "」の日付を読めません（「" + badPart +
         "」が数ではありません）。表示設定 › 特別な日 で直してください。";
}

}  // namespace tapestra
