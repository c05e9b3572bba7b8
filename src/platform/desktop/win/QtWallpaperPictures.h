#pragma once

#include "platform/desktop/win/PerMonitorWallpaper.h"

namespace tapestra {

// The pictures the Windows desktop is handed, painted with Qt as the other desktops' pictures
// are (DesktopPicture.h), written to the data folder. Windows speaks in physical pixels: one
// desktop coordinate is one pixel of a picture, whatever the monitors' scale.
class QtWallpaperPictures final : public WallpaperPictures {
 public:
  std::vector<std::string> monitorPictures(
      const std::vector<MonitorWallpaper>& wallpapers) override;
  void keepMonitorPictures(const std::vector<std::string>& files) override;
  bool spanPicture(const std::vector<MonitorWallpaper>& wallpapers, TColor gap,
                   const std::string& file) override;
};

}  // namespace tapestra
