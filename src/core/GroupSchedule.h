#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/DateTime.h"
#include "core/Settings.h"
#include "core/SunTimes.h"

namespace tapestra {

// How the rotation's group is found: the user's own choice (a group or all groups), the
// group of the time of day, or the group of the desktop's light or dark mode. One at a time,
// so the time of day and the desktop's mode never compete.
enum class GroupBy : std::int32_t { Chosen = 0, TimeOfDay = 1, LightDark = 2 };

// When a time-of-day entry starts: at a time of the clock, or at the day's sunrise or sunset.
enum class StartKind { Clock, Sunrise, Sunset };
struct GroupStart {
  StartKind kind = StartKind::Clock;
  int minute = 0;  // of the day, 0 … 1439; for Clock only
  bool operator==(const GroupStart&) const = default;
};

struct TimeGroup {
  GroupStart start;
  std::string group;
  bool operator==(const TimeGroup&) const = default;
};

// "06:30", "sunrise" or "sunset", as the configuration stores a start.
std::string StartText(const GroupStart& start);
// Nothing for any other text, or a time outside 00:00 … 23:59.
std::optional<GroupStart> ParseStart(const std::string& text);

// The entries as one configuration value: each "start,group", joined as CurrentPictures is, so
// that a group named with '|', '"', '=', ',' or ';' comes back whole. Entries that do not read
// (a hand edit) are left out.
std::string JoinTimeGroups(const std::vector<TimeGroup>& entries);
std::vector<TimeGroup> SplitTimeGroups(const std::string& text);

// The entry in force at minuteOfDay (seconds as its fraction): the one whose start is the
// latest at or before it; before the day's first start, the day's last one (it began
// yesterday). Of entries starting at the same minute the later in the list wins. Sunrise and
// sunset are the day's, rounded to the minute; an entry whose sun event does not happen that
// day (polar night or midnight sun) is not in force. Nothing when no entry can be.
std::optional<std::size_t> TimeGroupInForce(const std::vector<TimeGroup>& entries,
                                            double minuteOfDay, const SunTimes& sun);

// What the dialog's choice needs beside the rotation's own settings.
struct GroupPlan {
  GroupBy by = GroupBy::Chosen;
  std::vector<TimeGroup> timeGroups;
  std::string lightGroup;
  std::string darkGroup;
  double latitude = kTokyoLatitude;
  double longitude = kTokyoLongitude;
};
GroupPlan GroupPlanOf(const Settings& s);
void ApplyGroupPlan(const GroupPlan& plan, Settings& s);
// A group renamed in the library: every entry, light or dark group of that name follows.
// Says whether any did.
bool RenameInGroupPlan(Settings& s, const std::string& from, const std::string& to);

// Which group the rotation draws from at a moment.
class GroupSchedule {
 public:
  // The machine's offset from UTC in minutes on a local date, for the sun's times.
  using UtcOffset = std::function<int(int year, int month, int day)>;
  explicit GroupSchedule(UtcOffset utcOffsetMinutes);

  // The group in force at now (local time), the desktop being dark or not. Nothing while the
  // user's own choice stands: that choice, no entry in force, or an entry naming no group.
  std::optional<std::string> GroupAt(const Settings& s, TDateTime now, bool dark) const;

 private:
  UtcOffset utcOffsetMinutes_;
};

}  // namespace tapestra
