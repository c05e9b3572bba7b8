#include "platform/desktop/win/QtWallpaperPictures.h"

#include <utility>

#include "platform/desktop/DesktopPicture.h"
#include "platform/picture/PictureDecoder.h"

namespace tapestra {

namespace {

constexpr char kMonitorPrefix[] = "_WallPaperMonitor-";

MonitorWallpaper OnePixelPerCoordinate(MonitorWallpaper w) {
  w.monitor.scale = 1.0;
  return w;
}

}  // namespace

std::vector<std::string> QtWallpaperPictures::monitorPictures(
    const std::vector<MonitorWallpaper>& wallpapers) {
  std::vector<Bitmap24> pictures;
  for (const MonitorWallpaper& w : wallpapers) {
    // The monitor alone, at the origin of a picture of its pixels.
    MonitorWallpaper alone = OnePixelPerCoordinate(w);
    alone.monitor.geometry = {0, 0, w.monitor.pixels.width, w.monitor.pixels.height};
    Bitmap24 picture = PaintMonitorWallpapers({alone}, alone.monitor.geometry, w.background);
    if (picture.empty()) return {};
    pictures.push_back(std::move(picture));
  }
  return WriteFreshPictures(pictures, kMonitorPrefix);
}

void QtWallpaperPictures::keepMonitorPictures(const std::vector<std::string>& files) {
  RemoveFreshPictures(kMonitorPrefix, files);
}

bool QtWallpaperPictures::spanPicture(const std::vector<MonitorWallpaper>& wallpapers, TColor gap,
                                      const std::string& file) {
  std::vector<MonitorWallpaper> physical;
  for (const MonitorWallpaper& w : wallpapers) physical.push_back(OnePixelPerCoordinate(w));
  const Bitmap24 picture = PaintMonitorWallpapers(physical, MonitorsBox(physical), gap);
  return !picture.empty() && SaveBmp24(picture, file);
}

}  // namespace tapestra
