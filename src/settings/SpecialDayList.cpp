#include "settings/SpecialDayList.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string_view>
#include <utility>

namespace tapestra {
namespace {

std::string Trim(std::string_view text) {
  const auto blank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return std::string(text);
}

// A decimal integer with an optional sign, as the calendar reads the same dates.
bool ParseDecimal(std::string_view text, int& value) {
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (text.empty() || text.front() < '0' || text.front() > '9') return false;
  }
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, value);
  return !text.empty() && result.ec == std::errc() && result.ptr == end;
}

struct DateParts {
  int year = 0, month = 0, day = 0;
};

// Splits at every "/": y/m/d, or m/d with year 0; any other number of parts is 0/0/0. Each
// part is kept in 16 bits, as the calendar reads it. False with badPart for a part that is
// not a number.
bool SplitDate(const std::string& date, DateParts& parts, std::string* badPart) {
  std::vector<std::string_view> pieces;
  const std::string_view text(date);
  std::size_t from = 0;
  for (;;) {
    const std::size_t slash = text.find('/', from);
    pieces.push_back(text.substr(from, slash == std::string_view::npos ? slash : slash - from));
    if (slash == std::string_view::npos) break;
    from = slash + 1;
  }
  parts = {};
  if (date.empty() || (pieces.size() != 2 && pieces.size() != 3)) return true;
  int values[3] = {0, 0, 0};
  const std::size_t first = 3 - pieces.size();
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (!ParseDecimal(pieces[i], values[first + i])) {
      if (badPart != nullptr) *badPart = std::string(pieces[i]);
      return false;
    }
    values[first + i] = static_cast<std::uint16_t>(values[first + i]);
  }
  parts = {values[0], values[1], values[2]};
  return true;
}

bool InList(const std::vector<std::string>& days, int row) {
  return row >= 0 && static_cast<std::size_t>(row) < days.size();
}

}  // namespace

SpecialDayRow SplitSpecialDay(const std::string& entry) {
  const std::size_t comma = entry.find(',');
  if (comma == std::string::npos) return {Trim(entry), {}};
  const std::string_view text(entry);
  return {Trim(text.substr(0, comma)), Trim(text.substr(comma + 1))};
}

SpecialDayFieldsResult FieldsOfRow(const SpecialDayRow& row, int thisYear) {
  SpecialDayFieldsResult result;
  if (row.date.empty()) return result;
  DateParts parts;
  std::string badPart;
  if (!SplitDate(row.date, parts, &badPart)) {
    result.badPart = badPart;
    return result;
  }
  SpecialDayFields fields;
  fields.hasYear = parts.year != 0;
  fields.year = fields.hasYear ? std::clamp(parts.year, thisYear, thisYear + 5) : thisYear;
  fields.month = std::clamp(parts.month, 1, 12);
  fields.day = std::clamp(parts.day, 1, 31);
  fields.memo = row.memo;
  result.fields = fields;
  return result;
}

std::string MakeSpecialDay(const SpecialDayFields& fields) {
  std::string entry = std::to_string(fields.month) + "/" + std::to_string(fields.day);
  if (fields.hasYear) entry = std::to_string(fields.year) + "/" + entry;
  const std::string memo = Trim(fields.memo);
  return memo.empty() ? entry : entry + "," + memo;
}

int MonthOfSpecialDay(const std::string& entry) {
  DateParts parts;
  return SplitDate(SplitSpecialDay(entry).date, parts, nullptr) ? parts.month : 0;
}

int AddSpecialDay(std::vector<std::string>& days, const std::string& entry) {
  days.push_back(entry);
  return static_cast<int>(days.size()) - 1;
}

std::optional<int> ReplaceSpecialDay(std::vector<std::string>& days, int row,
                                     const std::string& entry) {
  if (!InList(days, row)) return std::nullopt;
  days[static_cast<std::size_t>(row)] = entry;
  return row;
}

std::optional<int> DeleteSpecialDay(std::vector<std::string>& days, int row) {
  if (!InList(days, row)) return std::nullopt;
  days.erase(days.begin() + row);
  return std::min(row, std::max(static_cast<int>(days.size()) - 1, 0));
}

std::optional<int> MoveSpecialDayUp(std::vector<std::string>& days, int row) {
  if (!InList(days, row) || row == 0) return std::nullopt;
  std::swap(days[static_cast<std::size_t>(row)], days[static_cast<std::size_t>(row - 1)]);
  return row - 1;
}

std::optional<int> MoveSpecialDayDown(std::vector<std::string>& days, int row) {
  if (!InList(days, row) || row + 1 == static_cast<int>(days.size())) return std::nullopt;
  std::swap(days[static_cast<std::size_t>(row)], days[static_cast<std::size_t>(row + 1)]);
  return row + 1;
}

}  // namespace tapestra
