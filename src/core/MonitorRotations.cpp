/*
 * Implements the rotation helpers and the per-monitor rotation store. The free functions classify
 * orientation, shuffle a list, take the entry at a position and its successor, and move a fitting
 * picture to a position; BringFittingForward's result is the position to take from.
 * MonitorRotations::Load rebuilds one Rotation per monitor entry from the library's group paths.
 * Of hands out pointers into that map for stepping, and Positions reads them back for the
 * configuration. The group functions edit the Settings lists that Load later reads.
 */
#include "core/MonitorRotations.h"

#include <algorithm>
#include <utility>

namespace tapestra {

Orientation OrientationOf(int width, int height) {
  if (width == height) return Orientation::Square;
  return width > height ? Orientation::Landscape : Orientation::Portrait;
}

bool Fits(Orientation picture, Orientation monitor) {
  return picture == monitor || picture == Orientation::Square || monitor == Orientation::Square;
}

void ShuffleList(std::vector<std::string>& list, Random& random) {
  random.seedFromClock();
  const int n = static_cast<int>(list.size());
  for (int i = 0; i < n; ++i) {
    const int j = random.below(n);
    std::swap(list[static_cast<std::size_t>(i)], list[static_cast<std::size_t>(j)]);
  }
}

std::string TakeAt(std::vector<std::string>& list, std::int32_t& position,
                   const ListShuffle& reshuffle) {
  const auto n = static_cast<std::int64_t>(list.size());
  // Example: with a list of 3 and position 2, the third entry is returned; 3 is not below 3, so
  // position resets to 0 and reshuffle runs. With position 7, the result is empty and position
  // also resets. An empty list is never inside, so it yields empty with position 0 and is still
  // handed to reshuffle.
  const bool inside = position >= 0 && position < n;
  std::string taken = inside ? list[static_cast<std::size_t>(position)] : std::string();
  // Counted wide: a position at the top of the integer range starts over like one past the end
  // instead of overflowing.
  if (inside && position + std::int64_t{1} < n) {
    ++position;
  } else {
    position = 0;
    if (reshuffle) reshuffle(list);
  }
  return taken;
}

std::int32_t BringFittingForward(std::vector<std::string>& list, std::int32_t position,
                                 Orientation monitor, const OrientationLookup& orientationOf) {
  const auto n = static_cast<std::int32_t>(list.size());
  // An out-of-range position comes back unchanged, so TakeAt then yields empty and restarts at 0.
  if (position < 0 || position >= n) return position;
  const auto fits = [&](std::int32_t at) {
    const auto orientation = orientationOf(list[static_cast<std::size_t>(at)]);
    // A picture whose lookup gives no orientation counts as fitting, so it ends the search.
    return !orientation || Fits(*orientation, monitor);
  };
  for (std::int32_t step = 0; step < n; ++step) {
    const std::int32_t at = (position + step) % n;
    if (!fits(at)) continue;
    const auto begin = list.begin();
    if (at >= position) {
      // Example: with A B C D, position 1, and B and C not fitting but D fitting, the rotate gives
      // A D B C; D is taken at 1, with B and C next. When at equals position, the range holds one
      // element and nothing moves.
      std::rotate(begin + position, begin + at, begin + at + 1);
      return position;
    }
    // Round to the start: the entries after it up to position move one down, so the ones
    // passed over at position and after keep their places ahead.
    std::rotate(begin + at, begin + at + 1, begin + position);
    // Example: with A B C D, position 2, C and D not fitting and A fitting, the rotate gives B A C
    // D and 1 is returned, while C and D stay at 2 and 3.
    return position - 1;
  }
  // Reached only when no entry in the round fits; the list is untouched.
  return position;
}

void MonitorRotations::Load(const MonitorGroupList& groups, PictureLibrary& library,
                            const std::vector<MonitorPosition>& saved, const ListShuffle& shuffle) {
  rotations_.clear();
  for (const auto& [monitor, group] : groups) {
    // The range check below runs after the shuffle, so a saved index points into the new order,
    // not at the picture it named before.
    Rotation rotation{group, library.GroupPaths(group), 0};
    if (shuffle) shuffle(rotation.pictures);
    // Every saved entry is scanned, so when several match monitor and group, the last in-range one
    // wins.
    for (const MonitorPosition& p : saved) {
      if (p.monitor == monitor && p.group == group && p.position >= 0 &&
          p.position < static_cast<std::int64_t>(rotation.pictures.size())) {
        rotation.position = p.position;
      }
    }
    // A monitor listed twice in groups keeps only the rotation of its last entry.
    rotations_[monitor] = std::move(rotation);
  }
  loaded_ = true;
}

MonitorRotations::Rotation* MonitorRotations::Of(const std::string& monitor) {
  const auto it = rotations_.find(monitor);
  // The pointer stays valid until the next Load clears the map.
  return it == rotations_.end() || it->second.pictures.empty() ? nullptr : &it->second;
}

std::vector<MonitorPosition> MonitorRotations::Positions() const {
  std::vector<MonitorPosition> positions;
  // Ordered by monitor name, as the map is. Rotations whose group has no pictures are included
  // with position 0, though Of hides them.
  for (const auto& [monitor, rotation] : rotations_) {
    positions.push_back({monitor, rotation.group, rotation.position});
  }
  return positions;
}

std::string MonitorGroupOf(const MonitorGroupList& groups, const std::string& monitor) {
  const auto it = std::find_if(groups.begin(), groups.end(),
                               [&](const auto& entry) { return entry.first == monitor; });
  // Only the first entry for the monitor counts.
  return it != groups.end() ? it->second : std::string();
}

void SetMonitorGroup(MonitorGroupList& groups, const std::string& monitor,
                     const std::string& group) {
  const auto it = std::find_if(groups.begin(), groups.end(),
                               [&](const auto& entry) { return entry.first == monitor; });
  // Only the first entry for the monitor is changed or erased; erasing it puts the monitor back on
  // the program's group.
  if (group.empty()) {
    if (it != groups.end()) groups.erase(it);
  } else if (it != groups.end()) {
    it->second = group;
  } else {
    groups.emplace_back(monitor, group);
  }
}

bool RenameMonitorGroup(Settings& s, const std::string& from, const std::string& to) {
  bool renamed = false;
  for (auto& [monitor, group] : s.MonitorGroups) {
    if (group != from) continue;
    group = to;
    renamed = true;
  }
  // Positions are renamed even when no monitor is on the group, which does not change the result.
  for (MonitorPosition& p : s.MonitorPositions) {
    if (p.group == from) p.group = to;
  }
  return renamed;
}

bool DropMonitorGroup(Settings& s, const std::string& name) {
  // Positions go first; the result counts only erased group entries.
  std::erase_if(s.MonitorPositions, [&](const auto& p) { return p.group == name; });
  return std::erase_if(s.MonitorGroups, [&](const auto& entry) { return entry.second == name; }) >
         0;
}

}  // namespace tapestra
