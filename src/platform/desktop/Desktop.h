#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/Colour.h"
#include "platform/desktop/DesktopRefusal.h"
#include "platform/desktop/Monitor.h"

namespace tapestra {

// How the desktop places a picture. The composer speaks in the two placement values
// "WallpaperStyle" and "TileWallpaper"; PlacementFromValues maps them.
enum class Placement { Fill, Fit, Stretch, Tile, Center, Span };

// WallpaperStyle 10 fill, 6 fit, 2 stretch, 18 or 22 span; 0 centre, or tile when the
// tile switch is 1. Anything else is centred.
Placement PlacementFromValues(int wallpaperStyle, int tileWallpaper);

// One monitor's wallpaper in a change that gives each monitor its own picture: the file
// (the picture itself or its composition for this monitor; empty for none), its placement
// values as setPlacement takes them, and the colour around it.
struct MonitorWallpaper {
  Monitor monitor;
  std::string file;
  int wallpaperStyle = 0;
  int tileWallpaper = 0;
  TColor background = 0;
  friend bool operator==(const MonitorWallpaper&, const MonitorWallpaper&) = default;
};

// The one door to the desktop: wallpaper file, its placement and the background colour.
// Backends: bare X11 root window, GNOME family, XFCE, KDE Plasma, LXQt, sway, swaybg, the
// Wallpaper portal, Windows, and a recorder for tests and tools.
class Desktop {
 public:
  virtual ~Desktop() = default;

  // The monitors in reading order, as last read: read at the first call and again by
  // refreshMonitors, so a composition does not ask the display system each time; empty when
  // the desktop cannot be reached.
  const std::vector<Monitor>& monitors();
  // Reads the monitors again. True when the list differs from the one held (a monitor added,
  // removed, moved, resized, turned, rescaled, or another primary): that, and only that, is a
  // monitor change.
  bool refreshMonitors();
  // The primary monitor's size in physical pixels; 0 × 0 without monitors.
  ScreenSize screenSize();
  // False where the desktop shows one picture on every monitor whatever it is given (the
  // portal, Windows before its per-monitor interface): a picture per monitor has no sense there.
  virtual bool showsPicturePerMonitor() const { return true; }
  // True where the desktop keeps a picture for its lock screen that it lets a program set
  // (GNOME, KDE Plasma, the Wallpaper portal).
  virtual bool setsLockScreen() const { return false; }
  // Asked at each wallpaper handed over: while it says yes (and setsLockScreen), the lock screen
  // takes the same picture, placement and colour once the desktop took it. Unset: never.
  void setLockScreenWanted(std::function<bool()> wanted) { lockScreenWanted_ = std::move(wanted); }

  // Stores the placement for the next setWallpaper; false when it could not be stored.
  virtual bool setPlacement(int wallpaperStyle, int tileWallpaper, int originX, int originY) = 0;
  // Shows the file as the wallpaper with the stored placement; false when refused.
  virtual bool setWallpaper(const std::string& path) = 0;
  // Removes the wallpaper; the background colour shows.
  virtual bool clearWallpaper() = 0;
  // Gives each monitor its own wallpaper, in one go. A desktop that keeps one picture for all
  // monitors is handed a picture of the whole desktop with each share drawn on its monitor,
  // written to spanFile. False when refused; what the desktop showed may then have changed.
  virtual bool setMonitorWallpapers(const std::vector<MonitorWallpaper>& wallpapers,
                                    const std::string& spanFile) = 0;
  virtual TColor backgroundColor() = 0;
  virtual bool setBackgroundColor(TColor color) = 0;

  // Why the last refused call was refused, and forgets it; an empty kind when no refusal was
  // recorded since the last call.
  DesktopRefusal takeRefusal();
  // Where a refusal goes that is known only after the call returned true (sway's or the
  // portal's answer, read later on the event loop). Without one it waits for takeRefusal.
  void onLateRefusal(std::function<void(const DesktopRefusal&)> handler);

 protected:
  // The monitors as the display system reports them now.
  virtual std::vector<Monitor> readMonitors() = 0;
  // Records why a call is refused (the first of each kind also goes to standard error) and
  // returns false, for `return refuse(...)`.
  bool refuse(std::string kind, std::string message);
  // refuse for an answer that came after the call returned: handed to the late handler.
  void refuseLate(std::string kind, std::string message);
  bool lockScreenWanted() const { return lockScreenWanted_ && lockScreenWanted_(); }

 private:
  std::optional<std::vector<Monitor>> monitors_;
  DesktopRefusal refusal_;
  std::vector<std::string> toldKinds_;
  std::function<void(const DesktopRefusal&)> lateRefusal_;
  std::function<bool()> lockScreenWanted_;
};

// The backend for the running desktop (XDG_CURRENT_DESKTOP, D-Bus names, X11 properties),
// falling back to the bare X11 root window. Never null.
std::unique_ptr<Desktop> CreateDesktopForSession();

}  // namespace tapestra
