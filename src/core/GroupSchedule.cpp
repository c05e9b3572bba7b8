#include "core/GroupSchedule.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "core/Configuration.h"

namespace tapestra {

namespace {

constexpr const char* kSunrise = "sunrise";
constexpr const char* kSunset = "sunset";

// Two digits, or one, as the user may type a time into the file by hand.
std::optional<int> SmallNumber(const std::string& text) {
  if (text.empty() || text.size() > 2) return std::nullopt;
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

// The minute of the day an entry starts on a day with these sun times; nothing when its sun
// event does not happen that day.
std::optional<int> StartMinute(const GroupStart& start, const SunTimes& sun) {
  std::optional<double> minute;
  switch (start.kind) {
    case StartKind::Clock:
      return start.minute;
    case StartKind::Sunrise:
      minute = sun.sunrise;
      break;
    case StartKind::Sunset:
      minute = sun.sunset;
      break;
  }
  if (!minute) return std::nullopt;
  // A place far from its zone's meridian may see the sun rise "before midnight": the day's
  // ends are as near as such a start can be to its own day.
  return std::clamp(static_cast<int>(std::lround(*minute)), 0, 1439);
}

}  // namespace

std::string StartText(const GroupStart& start) {
  switch (start.kind) {
    case StartKind::Sunrise:
      return kSunrise;
    case StartKind::Sunset:
      return kSunset;
    case StartKind::Clock:
      break;
  }
  char text[8];
  std::snprintf(text, sizeof text, "%02d:%02d", start.minute / 60 % 24, start.minute % 60);
  return text;
}

std::optional<GroupStart> ParseStart(const std::string& text) {
  if (text == kSunrise) return GroupStart{StartKind::Sunrise, 0};
  if (text == kSunset) return GroupStart{StartKind::Sunset, 0};
  const std::size_t colon = text.find(':');
  if (colon == std::string::npos) return std::nullopt;
  const auto hour = SmallNumber(text.substr(0, colon));
  const auto minute = SmallNumber(text.substr(colon + 1));
  if (!hour || !minute || *hour > 23 || *minute > 59) return std::nullopt;
  return GroupStart{StartKind::Clock, *hour * 60 + *minute};
}

std::string JoinTimeGroups(const std::vector<TimeGroup>& entries) {
  std::vector<std::string> texts;
  texts.reserve(entries.size());
  for (const TimeGroup& entry : entries)
    texts.push_back(StartText(entry.start) + ',' + entry.group);
  return JoinPictureList(texts);
}

std::vector<TimeGroup> SplitTimeGroups(const std::string& text) {
  std::vector<TimeGroup> entries;
  for (const std::string& item : SplitPictureList(text)) {
    // The start never holds a comma; the group after the first one may.
    const std::size_t comma = item.find(',');
    if (comma == std::string::npos) continue;
    if (const auto start = ParseStart(item.substr(0, comma))) {
      entries.push_back({*start, item.substr(comma + 1)});
    }
  }
  return entries;
}

std::optional<std::size_t> TimeGroupInForce(const std::vector<TimeGroup>& entries,
                                            double minuteOfDay, const SunTimes& sun) {
  std::optional<std::size_t> today, last;
  int todayStart = -1, lastStart = -1;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const auto start = StartMinute(entries[i].start, sun);
    if (!start) continue;
    // ">=": of equal starts the later entry wins.
    if (*start <= minuteOfDay && *start >= todayStart) {
      today = i;
      todayStart = *start;
    }
    if (*start >= lastStart) {
      last = i;
      lastStart = *start;
    }
  }
  return today ? today : last;
}

GroupPlan GroupPlanOf(const Settings& s) {
  GroupPlan plan;
  plan.by = static_cast<GroupBy>(s.GroupChoice);
  plan.timeGroups = SplitTimeGroups(s.TimeGroups);
  plan.lightGroup = s.LightGroup;
  plan.darkGroup = s.DarkGroup;
  plan.latitude = s.Latitude;
  plan.longitude = s.Longitude;
  return plan;
}

void ApplyGroupPlan(const GroupPlan& plan, Settings& s) {
  s.GroupChoice = static_cast<std::int32_t>(plan.by);
  s.TimeGroups = JoinTimeGroups(plan.timeGroups);
  s.LightGroup = plan.lightGroup;
  s.DarkGroup = plan.darkGroup;
  s.Latitude = plan.latitude;
  s.Longitude = plan.longitude;
}

bool RenameInGroupPlan(Settings& s, const std::string& from, const std::string& to) {
  GroupPlan plan = GroupPlanOf(s);
  bool renamed = false;
  const auto rename = [&](std::string& name) {
    if (name != from) return;
    name = to;
    renamed = true;
  };
  for (TimeGroup& entry : plan.timeGroups) rename(entry.group);
  rename(plan.lightGroup);
  rename(plan.darkGroup);
  if (renamed) ApplyGroupPlan(plan, s);
  return renamed;
}

GroupSchedule::GroupSchedule(UtcOffset utcOffsetMinutes)
    : utcOffsetMinutes_(std::move(utcOffsetMinutes)) {}

std::optional<std::string> GroupSchedule::GroupAt(const Settings& s, TDateTime now,
                                                  bool dark) const {
  std::string group;
  switch (static_cast<GroupBy>(s.GroupChoice)) {
    case GroupBy::Chosen:
      return std::nullopt;
    case GroupBy::LightDark:
      group = dark ? s.DarkGroup : s.LightGroup;
      break;
    case GroupBy::TimeOfDay: {
      const std::vector<TimeGroup> entries = SplitTimeGroups(s.TimeGroups);
      const DateTimeParts day = DecodeDateTime(now);
      const SunTimes sun = SunriseSunset(day.year, day.month, day.day, s.Latitude, s.Longitude,
                                         utcOffsetMinutes_(day.year, day.month, day.day));
      // From the decoded clock, not the day's fraction, which may fall a hair short of 07:00.
      const double minuteOfDay =
          day.hour * 60 + day.minute + (day.second + day.millisecond / 1000.0) / 60;
      const auto entry = TimeGroupInForce(entries, minuteOfDay, sun);
      if (!entry) return std::nullopt;
      group = entries[*entry].group;
      break;
    }
  }
  if (group.empty()) return std::nullopt;
  return group;
}

}  // namespace tapestra
