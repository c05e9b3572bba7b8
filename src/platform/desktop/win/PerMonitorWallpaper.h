#pragma once
// A picture per monitor on Windows through the desktop's per-monitor wallpaper interface
// (Windows 8 and later), in the program's own terms, so that its rules are tested without
// Windows: which of the interface's monitors shows which of ours, which are skipped, what is
// handed over in which order. The system's side is in DesktopWallpaperCom.cpp.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/desktop/Desktop.h"

namespace tapestra {

// How the desktop places the pictures, in the interface's order of values.
enum class DesktopPosition { Center, Tile, Stretch, Fit, Fill, Span };

// The part of the interface we use. Monitors are named by their device paths.
class MonitorWallpaperApi {
 public:
  virtual ~MonitorWallpaperApi() = default;
  // The monitors the interface knows, attached or not; nothing when it cannot tell.
  virtual std::optional<unsigned> monitorCount() = 0;
  virtual std::optional<std::string> monitorPath(unsigned index) = 0;
  // The monitor's rectangle in desktop coordinates; nothing for one that is not attached.
  virtual std::optional<Rect> monitorRect(const std::string& path) = 0;
  virtual bool setWallpaper(const std::string& path, const std::string& file) = 0;
  // One position for all monitors.
  virtual bool setPosition(DesktopPosition position) = 0;
};

// Pictures drawn as the desktop would draw them, for a desktop that must be handed finished
// pictures (painted with Qt in the program).
class WallpaperPictures {
 public:
  virtual ~WallpaperPictures() = default;
  // Each wallpaper drawn at its monitor's pixels (monitor.pixels), in order, under fresh
  // names; empty when one could not be made.
  virtual std::vector<std::string> monitorPictures(
      const std::vector<MonitorWallpaper>& wallpapers) = 0;
  // Removes the monitor pictures of earlier changes but those named.
  virtual void keepMonitorPictures(const std::vector<std::string>& files) = 0;
  // The monitors' bounding box, one desktop coordinate a pixel, with each wallpaper drawn in
  // its monitor's rectangle and the rest in gap, written to file.
  virtual bool spanPicture(const std::vector<MonitorWallpaper>& wallpapers, TColor gap,
                           const std::string& file) = 0;
};

// One of the interface's attached monitors.
struct ApiMonitor {
  std::string path;
  Rect rect;
};

// The interface's attached monitors; nothing when it cannot list them.
std::optional<std::vector<ApiMonitor>> AttachedMonitors(MonitorWallpaperApi& api);

// For each of our monitors, in order, the interface's monitors that show it: same rectangle,
// and the same device path where we know the monitor's (devicePaths: our monitor's name to its
// path, compared without regard to case). Several where monitors mirror one another. Nothing
// when one of ours is shown by none.
std::optional<std::vector<std::vector<std::string>>> MatchMonitors(
    const std::vector<Monitor>& monitors, const std::vector<ApiMonitor>& attached,
    const std::map<std::string, std::string>& devicePaths);

// Gives each monitor its own wallpaper: drawn at the monitor's pixels and centred, so the
// desktop neither scales nor crops it. False (and nothing handed over) when the interface does
// not show one of the monitors or a picture cannot be made; false too when it refuses a call.
bool SetPicturePerMonitor(MonitorWallpaperApi& api, WallpaperPictures& pictures,
                          const std::vector<MonitorWallpaper>& wallpapers,
                          const std::map<std::string, std::string>& devicePaths);

// What Windows reports of one display, and the monitor it is for us: geometry and pixels are
// the rectangle (the program is per-monitor DPI aware, so the system speaks in physical
// pixels), the scale its DPI over 96, the rotation its orientation's quarter turns.
struct DisplayReport {
  std::string name;  // "\\.\DISPLAY1"
  Rect rect;
  unsigned dpi = 0;  // 0: unknown (no per-monitor DPI before Windows 8.1)
  bool primary = false;
  int orientation = 0;  // 0 to 3, quarter turns clockwise
};
Monitor MonitorFromDisplay(const DisplayReport& report);

}  // namespace tapestra
