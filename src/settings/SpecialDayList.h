#pragma once

// The user's special days as the display settings edit them: one entry per grid row, row i
// showing entry i, every operation keeping the two in step. Entries are a date, "m/d" or
// "y/m/d", optionally followed by "," and a caption.

#include <optional>
#include <string>
#include <vector>

#include "core/SpecialDays.h"

namespace tapestra {

// What the editing controls show for a row.
struct SpecialDayFields {
  bool hasYear = false;  // the year box is shown
  int year = 0;          // within thisYear … thisYear + 5
  int month = 1;         // 1 … 12
  int day = 1;           // 1 … 31
  std::string memo;
  // The entry's own year when the year box cannot hold it (further ahead than the box
  // reaches, or past): written instead of the box's value while the box is left as shown.
  std::optional<int> heldYear;
};

// The fields for a row. Nothing for an empty date cell. A date of two or three "/"-separated
// parts gives month and day (and year); any other shape counts as 0/0 and shows clamped. A
// part that is not a decimal number is an error: badPart names it.
struct SpecialDayFieldsResult {
  std::optional<SpecialDayFields> fields;
  std::optional<std::string> badPart;  // set when the date could not be read
};
SpecialDayFieldsResult FieldsOfRow(const SpecialDayText& row, int thisYear);

// The fields the controls hold, keeping the held year of the row last shown while the year
// box still shows it where it was clamped to: a far entry that is only re-captioned keeps
// its year.
SpecialDayFields KeepHeldYear(const SpecialDayFields& shown, SpecialDayFields edited);

// The entry the editing controls make: "m/d" (with "y/" before it when the year box is
// shown, the held year if there is one), followed by "," and the memo when the trimmed memo
// is not empty.
std::string MakeSpecialDay(const SpecialDayFields& fields);

// The month of an entry's date, 0 when it has none that reads as a number.
int MonthOfSpecialDay(const std::string& entry);
// Some entry's date does not read; the calendar's last drawing stopped on it.
bool HasUnreadableSpecialDay(const std::vector<std::string>& days);

// The list operations. Each returns the row to select afterwards, or nothing when the
// operation does not apply (a row outside the list, moving the first row up); the list is
// then unchanged.
int AddSpecialDay(std::vector<std::string>& days, const std::string& entry);
std::optional<int> ReplaceSpecialDay(std::vector<std::string>& days, int row,
                                     const std::string& entry);
// After the last row the one above it is selected.
std::optional<int> DeleteSpecialDay(std::vector<std::string>& days, int row);
std::optional<int> MoveSpecialDayUp(std::vector<std::string>& days, int row);
std::optional<int> MoveSpecialDayDown(std::vector<std::string>& days, int row);

}  // namespace tapestra
