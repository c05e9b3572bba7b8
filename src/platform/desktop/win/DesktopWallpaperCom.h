#pragma once

#include <memory>

#include "platform/desktop/win/PerMonitorWallpaper.h"

namespace tapestra {

// The system's per-monitor wallpaper interface (the shell's DesktopWallpaper object, Windows 8
// and later) for one change, on the calling thread; null where it is missing (older Windows,
// Wine).
std::unique_ptr<MonitorWallpaperApi> OpenDesktopWallpaper();

}  // namespace tapestra
