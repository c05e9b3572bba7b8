#include "platform/desktop/RecordingDesktop.h"

#include <ostream>

namespace tapestra {

void RecordingDesktop::record(std::string line) {
  if (echo_ != nullptr) *echo_ << line << '\n' << std::flush;
  calls_.push_back(std::move(line));
}

bool RecordingDesktop::setPlacement(int wallpaperStyle, int tileWallpaper, int originX,
                                    int originY) {
  record("placement " + std::to_string(wallpaperStyle) + ' ' + std::to_string(tileWallpaper) + ' ' +
         std::to_string(originX) + ' ' + std::to_string(originY));
  DesktopCall call;
  call.kind = DesktopCall::Kind::Placement;
  call.wallpaperStyle = wallpaperStyle;
  call.tileWallpaper = tileWallpaper;
  call.originX = originX;
  call.originY = originY;
  keep(std::move(call));
  return true;
}

bool RecordingDesktop::setWallpaper(const std::string& path) {
  record("wallpaper " + path);
  DesktopCall call;
  call.kind = DesktopCall::Kind::Wallpaper;
  call.path = path;
  keep(std::move(call));
  return wallpaperResult_;
}

bool RecordingDesktop::setMonitorWallpapers(const std::vector<MonitorWallpaper>& wallpapers,
                                            const std::string& spanFile) {
  for (const MonitorWallpaper& w : wallpapers) {
    record("monitor " + w.monitor.name + ' ' + std::to_string(w.wallpaperStyle) + ' ' +
           std::to_string(w.tileWallpaper) + ' ' + std::to_string(w.background) + ' ' + w.file);
  }
  DesktopCall call;
  call.kind = DesktopCall::Kind::MonitorWallpapers;
  call.monitors = wallpapers;
  call.path = spanFile;
  keep(std::move(call));
  return wallpaperResult_;
}

bool RecordingDesktop::clearWallpaper() {
  record("clear");
  keep(DesktopCall{});
  return true;
}

bool RecordingDesktop::setBackgroundColor(TColor color) {
  record("background " + std::to_string(color));
  DesktopCall call;
  call.kind = DesktopCall::Kind::Background;
  call.colour = color;
  keep(std::move(call));
  // As a desktop keeps it: the colour without the flags above its 24 bits.
  background_ = color & 0xFFFFFF;
  return true;
}

}  // namespace tapestra
