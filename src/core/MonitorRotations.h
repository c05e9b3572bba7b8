#pragma once
// The rotation's building blocks shared by the program's list and the monitors with a group of
// their own: taking the picture at a position, shuffling, and passing over pictures that do not
// fit a monitor's orientation. No Qt.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/Interfaces.h"
#include "core/Settings.h"
#include "platform/system/Random.h"

namespace tapestra {

Orientation OrientationOf(int width, int height);
// A square picture or monitor fits either way.
bool Fits(Orientation picture, Orientation monitor);

using OrientationLookup = std::function<std::optional<Orientation>(const std::string&)>;
using ListShuffle = std::function<void(std::vector<std::string>&)>;

// Every position swaps with one drawn from the whole list (not Fisher–Yates, so the orders are
// not equally likely): a given seed must give the same order as in earlier versions.
void ShuffleList(std::vector<std::string>& list, Random& random);

// The entry at position, and the position one on. Past the end, or from a position outside the
// list (a stale or hand-edited one), it starts over at 0 and reshuffle, when given, reorders
// the list for the next round. Empty when the position lies outside the list.
std::string TakeAt(std::vector<std::string>& list, std::int32_t& position,
                   const ListShuffle& reshuffle);

// Makes the entry at position one that fits the monitor: the first fitting one met going on
// from position, once round the list, is moved there, and the entries passed over follow it in
// their order, so that they come at the next steps. One found before position (past the end,
// round to the start) is taken out from there, so position moves one back onto it. A round
// without a fitting picture, and a picture whose size is unknown, leave the list as it is.
// Returns the position of the picture to take.
std::int32_t BringFittingForward(std::vector<std::string>& list, std::int32_t position,
                                 Orientation monitor, const OrientationLookup& orientationOf);

// The monitors with a wallpaper group of their own, each with its own list of that group's
// pictures and its own position. Monitors on the program's group have no entry: they share
// the program's rotation.
class MonitorRotations {
 public:
  struct Rotation {
    std::string group;
    std::vector<std::string> pictures;
    std::int32_t position = 0;
  };

  // Rebuilds every monitor's list from the library (shuffled when shuffle is given). A saved
  // position of the same monitor and group is kept while it lies inside the list.
  void Load(const MonitorGroupList& groups, PictureLibrary& library,
            const std::vector<MonitorPosition>& saved, const ListShuffle& shuffle);
  bool Loaded() const { return loaded_; }
  // The monitor's own rotation; nullptr on the program's group or when its group has no
  // pictures (the monitor then takes the program's pictures).
  Rotation* Of(const std::string& monitor);
  // Every monitor's position, by monitor name, for the configuration.
  std::vector<MonitorPosition> Positions() const;

 private:
  std::map<std::string, Rotation> rotations_;
  bool loaded_ = false;
};

// The monitor's own group; empty for the program's.
std::string MonitorGroupOf(const MonitorGroupList& groups, const std::string& monitor);
// The monitor's group chosen: an empty one is the program's (no entry).
void SetMonitorGroup(MonitorGroupList& groups, const std::string& monitor,
                     const std::string& group);
// A group renamed in the library: the monitors on it follow the new name, their positions too.
// False when no monitor is on it.
bool RenameMonitorGroup(Settings& s, const std::string& from, const std::string& to);
// A group deleted: the monitors on it go back to the program's group. False when none was.
bool DropMonitorGroup(Settings& s, const std::string& name);

}  // namespace tapestra
