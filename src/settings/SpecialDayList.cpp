#include "settings/SpecialDayList.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace tapestra {
namespace {

bool InList(const std::vector<std::string>& days, int row) {
  return row >= 0 && static_cast<std::size_t>(row) < days.size();
}

}  // namespace

SpecialDayFieldsResult FieldsOfRow(const SpecialDayText& row, int thisYear) {
  SpecialDayFieldsResult result;
  if (row.date.empty()) return result;
  std::uint16_t year = 0, month = 0, day = 0;
  std::string badPart;
  if (!DateSeparator(row.date, year, month, day, &badPart)) {
    result.badPart = badPart;
    return result;
  }
  SpecialDayFields fields;
  fields.hasYear = year != 0;
  fields.year = fields.hasYear ? std::clamp<int>(year, thisYear, thisYear + 5) : thisYear;
  if (fields.hasYear && fields.year != year) fields.heldYear = year;
  fields.month = std::clamp<int>(month, 1, 12);
  fields.day = std::clamp<int>(day, 1, 31);
  fields.memo = row.caption;
  result.fields = fields;
  return result;
}

SpecialDayFields KeepHeldYear(const SpecialDayFields& shown, SpecialDayFields edited) {
  edited.heldYear.reset();
  if (edited.hasYear && shown.heldYear && edited.year == shown.year) {
    edited.heldYear = shown.heldYear;
  }
  return edited;
}

std::string MakeSpecialDay(const SpecialDayFields& fields) {
  std::string entry = std::to_string(fields.month) + "/" + std::to_string(fields.day);
  if (fields.hasYear) entry = std::to_string(fields.heldYear.value_or(fields.year)) + "/" + entry;
  const std::string memo = TrimBlanks(fields.memo);
  return memo.empty() ? entry : entry + "," + memo;
}

int MonthOfSpecialDay(const std::string& entry) {
  return DateOfSpecialDay(entry).month;
}

bool HasUnreadableSpecialDay(const std::vector<std::string>& days) {
  return std::any_of(days.begin(), days.end(),
                     [](const std::string& entry) { return !DateOfSpecialDay(entry).readable; });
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
