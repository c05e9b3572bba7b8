#pragma once
// What the session desktops (GNOME family, XFCE, KDE, LXQt) share.

#include <optional>
#include <string>
#include <vector>

#include "platform/desktop/Desktop.h"
#include "platform/desktop/DesktopCommands.h"
#include "platform/desktop/DesktopLayout.h"

namespace tapestra {

// WAYLAND_DISPLAY is set or XDG_SESSION_TYPE is "wayland".
bool InWaylandSession();

// For backends that do not keep a display open: opens $DISPLAY for the question (RandR's
// monitors, else the whole X screen). In a Wayland session (where $DISPLAY is Xwayland's, which
// names and places the outputs its own way) the compositor's outputs on a Wayland connection of
// our own. Where neither answers, Qt's screens, when a Qt GUI application exists; otherwise
// there are none.
std::vector<Monitor> SessionMonitors();
// The whole X screen (the root window); in a Wayland session or without X11 the Qt screens'
// virtual size.
ScreenSize SessionRootSize();
// The outputs and monitors RandR reports on $DISPLAY; empty without a display or RandR.
RandrScreen SessionRandrScreen();
int SessionWorkspaceCount();

// What the session desktops (GNOME family, XFCE, KDE, LXQt, and on Wayland sway, swaybg and the
// portal) have in common: the session's monitors, the placement kept for the next
// setWallpaper, the colour they last set, and the picture handed over only when it is a file.
class SessionDesktop : public Desktop {
 public:
  // One picture spanned over the monitors, unless the desktop takes one per monitor.
  bool setMonitorWallpapers(const std::vector<MonitorWallpaper>& wallpapers,
                            const std::string& spanFile) override;

  bool setPlacement(int wallpaperStyle, int tileWallpaper, int, int) override {
    placement_ = PlacementFromValues(wallpaperStyle, tileWallpaper);
    return true;
  }

 protected:
  std::vector<Monitor> readMonitors() override { return SessionMonitors(); }
  // HandOverPath of a regular file; nothing for a missing file, a folder or a device.
  static std::optional<std::string> HandOverFile(const std::string& path);
  // The same for each monitor's file (an empty one stays empty); nothing when one is missing.
  static std::optional<std::vector<MonitorWallpaper>> HandOverFiles(
      std::vector<MonitorWallpaper> wallpapers);

  Placement placement_ = Placement::Center;
  TColor colour_ = 0;
};

}  // namespace tapestra
