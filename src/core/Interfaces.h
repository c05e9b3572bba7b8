#pragma once
// The small interfaces through which the features meet the core: the composer, the picture
// library and the desktop widgets are wired in by the program entry.

#include <optional>
#include <string>
#include <vector>

#include "base/DateTime.h"
#include "platform/desktop/DesktopRefusal.h"

namespace tapestra {

// What came of handing a picture file to the desktop. The rotation goes on past a picture that
// is missing or unreadable, but not past one the desktop refused: that would fail for every
// picture alike.
enum class ChangeResult {
  Changed,
  Missing,     // no such file (moved, deleted, its drive not mounted)
  Unreadable,  // no decoder reads it
  Refused,     // the desktop did not take it
};

// Which way a picture or a monitor is longer. Square fits both ways.
enum class Orientation { Landscape, Portrait, Square };

// One monitor as the rotation sees it: its name (the connector's, stable across restarts) and
// its size in physical pixels, turned with it (a portrait monitor is taller than wide).
struct MonitorInfo {
  std::string name;
  int width = 0;
  int height = 0;
  int rotation = 0;  // degrees clockwise
};

// The monitors as the rotation sees them: how many there are, and which of them, counted in
// reading order (left to right, then top to bottom), is the primary one; each of them in that
// order where the changer knows them (list may be empty or shorter than count).
struct MonitorCount {
  int count = 1;
  int primary = 0;
  std::vector<MonitorInfo> list;
};

// What the next rotation step will hand to the changer if its pictures can be shown: one file
// for ChangeWallpaper, or one per monitor for ChangeWallpapers. No files: not known.
struct NextChange {
  std::vector<std::string> files;
  bool perMonitor = false;
  friend bool operator==(const NextChange&, const NextChange&) = default;
};

// Makes a picture file the wallpaper (the composer).
class WallpaperChanger {
 public:
  virtual ~WallpaperChanger() = default;
  virtual ChangeResult ChangeWallpaper(const std::string& fileName) = 0;

  // For a wallpaper of its own on each monitor; a changer that knows no monitors has one.
  virtual MonitorCount Monitors() { return {}; }
  // False where the desktop shows one picture on every monitor whatever it is given: a
  // picture per monitor would only step the rotation past pictures nobody sees.
  virtual bool ShowsPicturePerMonitor() { return true; }
  // True where the desktop keeps a picture for its lock screen that it lets a program set.
  virtual bool SetsLockScreen() { return false; }
  // Which way the picture is longer, upright as it is shown (after its Exif or HEIF rotation);
  // nothing when its size cannot be read.
  virtual std::optional<Orientation> PictureOrientation(const std::string&) { return std::nullopt; }
  // Why the file could not be shown (Missing, Unreadable); nothing when it could.
  virtual std::optional<ChangeResult> WhyNotShowable(const std::string&) { return std::nullopt; }
  // Each monitor its own picture, files[i] on the i-th monitor in reading order.
  virtual ChangeResult ChangeWallpapers(const std::vector<std::string>& files) {
    return files.empty() ? ChangeResult::Refused : ChangeWallpaper(files.front());
  }
  // Why the desktop refused the last change (Refused), and forgets it; an empty kind when it
  // said nothing.
  virtual DesktopRefusal TakeRefusal() { return {}; }
  // The change that is likely next, to be made ready in the background so that it shows at
  // once; it replaces any other. No files: nothing is to be kept ready.
  virtual void PrepareChange(const NextChange&) {}
};

// What the rotation needs from the picture library: the paths of the switched-on pictures of
// one group (by name) or of all groups, in the library's order (by group id, then by the
// pictures' order). A name that matches no group gives an empty list.
class PictureLibrary {
 public:
  virtual ~PictureLibrary() = default;
  virtual std::vector<std::string> RotationPaths(bool allCategories,
                                                 const std::string& category) = 0;
  // The same for one group of a monitor's own, leaving whatever the library's dialogs show
  // where it was.
  virtual std::vector<std::string> GroupPaths(const std::string& group) {
    return RotationPaths(false, group);
  }
};

// The desktop calendar and clock windows as the main timer, the tray commands, the exit
// command and the display settings see them. Calls for a widget whose window does not exist
// (yet) do nothing.
class DesktopWidgets {
 public:
  virtual ~DesktopWidgets() = default;

  // Rebuilds the month for a new date and records it as the settings' CurrentDate.
  virtual void SetCalendar(TDateTime today) = 0;
  // After a date change, when the backdrop is in use: shown and put at the bottom.
  virtual void ShowCalendarBackdropBehindAll() = 0;
  // Draws the month of today and shows it, with its backdrop when that is in use.
  virtual void ShowCalendar() = 0;
  // The calendar's close handler: leaves move mode, writes section Calendar, hides.
  virtual void CloseCalendar() = 0;
  virtual void SetCalendarMoveMode(bool on) = 0;
  // Writes section Calendar with the frameless place, also in move mode (exit command).
  virtual void SaveCalendar() = 0;
  // The display settings changed the calendar's look: redrawn if shown.
  virtual void RedrawCalendar() = 0;
  // CalendarTransparentValue changed: the backdrop takes the new opacity (shown or hidden
  // with the calendar when the value crosses 100).
  virtual void ApplyCalendarBackdrop() = 0;

  virtual void ShowClockBackdrop() = 0;
  virtual void ShowClock() = 0;
  // The clock's close handler: leaves move mode, writes section Clock, hides.
  virtual void CloseClock() = 0;
  virtual void SetClockMoveMode(bool on) = 0;
  // Writes section Clock with the frameless place, also in move mode (exit command).
  virtual void SaveClock() = 0;
  // ClockSize changed.
  virtual void ChangeClockSize() = 0;
  // Dial, hands or read-out settings changed: redrawn if shown.
  virtual void RedrawClock() = 0;
  // ClockTransparentValue changed: the backdrop takes the new opacity.
  virtual void ApplyClockBackdrop() = 0;

  // The monitors changed: a widget whose place lies on no monitor any more moves onto the
  // primary one; one that is still seen stays where it is.
  virtual void KeepOnScreens() = 0;
};

}  // namespace tapestra
