#include <memory>

#include "platform/desktop/Desktop.h"
#include "platform/desktop/win/DesktopWallpaperCom.h"
#include "platform/desktop/win/DesktopWindows.h"
#include "platform/desktop/win/QtWallpaperPictures.h"

namespace tapestra {

std::unique_ptr<Desktop> CreateDesktopForSession() {
  return CreateWindowsDesktop({OpenDesktopWallpaper, std::make_shared<QtWallpaperPictures>()});
}

}  // namespace tapestra
