#pragma once

#include <functional>
#include <memory>

#include "platform/desktop/Desktop.h"
#include "platform/desktop/win/PerMonitorWallpaper.h"

namespace tapestra {

// What the Windows desktop needs beyond the system to give each monitor its own picture.
struct WindowsDesktopParts {
  // Opens the per-monitor wallpaper interface for one change (OpenDesktopWallpaper); null, or
  // returning null, where there is none.
  std::function<std::unique_ptr<MonitorWallpaperApi>()> openPerMonitor;
  // Draws the pictures such a change hands over. Without it a change of several monitors shows
  // the primary monitor's wallpaper on all of them, and the desktop says it shows one picture.
  std::shared_ptr<WallpaperPictures> pictures;
};

// The Windows desktop: the placement in the current user's "Control Panel\Desktop" values,
// the wallpaper through SystemParametersInfoW, the background colour as the system colour
// COLOR_BACKGROUND and in "Control Panel\Colors", where the next logon reads it. Monitors in
// physical pixels with their scale (the program is per-monitor DPI aware).
//
// A change that gives each monitor its own picture goes through the per-monitor interface,
// each monitor's picture drawn at its pixels and centred; where the interface is missing or
// refuses, one picture of the whole desktop is spanned over the monitors (WallpaperStyle 22).
std::unique_ptr<Desktop> CreateWindowsDesktop(WindowsDesktopParts parts = {});

}  // namespace tapestra
