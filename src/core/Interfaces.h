#pragma once
// The small interfaces through which the features meet the core: the composer, the picture
// library and the desktop widgets are wired in by the program entry.

#include <string>
#include <vector>

#include "base/DateTime.h"

namespace tapestra {

// Makes a picture file the wallpaper (the composer); false when the desktop did not take it.
class WallpaperChanger {
 public:
  virtual ~WallpaperChanger() = default;
  virtual bool ChangeWallpaper(const std::string& fileName) = 0;
};

// What the rotation needs from the picture library: the paths of one group (by name) or of
// all groups, in the library's order (by group id, then by the pictures' order). A name that
// matches no group gives an empty list.
class PictureLibrary {
 public:
  virtual ~PictureLibrary() = default;
  virtual std::vector<std::string> RotationPaths(bool allCategories, const std::string& category) = 0;
};

// The desktop calendar and clock windows as the main timer and the exit command see them.
class DesktopWidgets {
 public:
  virtual ~DesktopWidgets() = default;
  virtual void SetCalendar(TDateTime today) = 0;  // rebuilds the month; records CurrentDate
  virtual void ShowCalendarBackdropBehindAll() = 0;
  virtual void ShowCalendar() = 0;
  virtual void ShowClockBackdrop() = 0;
  virtual void ShowClock() = 0;
  // Leaves move mode if needed and writes the widget's section.
  virtual void SaveCalendar() = 0;
  virtual void SaveClock() = 0;
};

}  // namespace tapestra
