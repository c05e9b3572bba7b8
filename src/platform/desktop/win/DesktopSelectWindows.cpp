#include <memory>

#include "platform/desktop/Desktop.h"
#include "platform/desktop/MonitorEvents.h"
#include "platform/desktop/win/DesktopWallpaperCom.h"
#include "platform/desktop/win/DesktopWindows.h"
#include "platform/desktop/win/QtWallpaperPictures.h"

namespace tapestra {

std::unique_ptr<Desktop> CreateDesktopForSession() {
  return CreateWindowsDesktop({OpenDesktopWallpaper, std::make_shared<QtWallpaperPictures>()});
}

// Windows' monitors reach Qt by its own window messages.
std::unique_ptr<MonitorEvents> OpenX11MonitorEvents() {
  return nullptr;
}

}  // namespace tapestra
