#include "platform/desktop/wayland/OutputBackgrounds.h"

namespace tapestra {

bool OutputBackgroundDesktop::show(std::vector<OutputBackground> backgrounds) {
  if (backgrounds.empty() || !apply(backgrounds)) return false;
  shown_ = std::move(backgrounds);
  return true;
}

bool OutputBackgroundDesktop::showEverywhere(const std::string& file) {
  std::vector<OutputBackground> backgrounds;
  for (std::string& output : everyOutput()) {
    backgrounds.push_back({std::move(output), file, placement_, colour_});
  }
  return show(std::move(backgrounds));
}

bool OutputBackgroundDesktop::setWallpaper(const std::string& path) {
  const std::optional<std::string> handed = HandOverFile(path);
  return handed && showEverywhere(*handed);
}

bool OutputBackgroundDesktop::clearWallpaper() {
  return showEverywhere({});
}

bool OutputBackgroundDesktop::setMonitorWallpapers(const std::vector<MonitorWallpaper>& wallpapers,
                                                   const std::string&) {
  const auto handed = HandOverFiles(wallpapers);
  if (!handed) return false;
  std::vector<OutputBackground> backgrounds;
  for (const MonitorWallpaper& w : *handed) {
    if (w.monitor.name.empty()) return false;
    backgrounds.push_back({w.monitor.name, w.file,
                           PlacementFromValues(w.wallpaperStyle, w.tileWallpaper), w.background});
  }
  return show(std::move(backgrounds));
}

bool OutputBackgroundDesktop::setBackgroundColor(TColor color) {
  colour_ = color & 0xFFFFFF;
  // Whatever an earlier run or the compositor's configuration shows is not ours to repaint:
  // the next picture brings the colour.
  if (shown_.empty()) return true;
  std::vector<OutputBackground> recoloured = shown_;
  for (OutputBackground& b : recoloured) b.colour = colour_;
  return show(std::move(recoloured));
}

}  // namespace tapestra
