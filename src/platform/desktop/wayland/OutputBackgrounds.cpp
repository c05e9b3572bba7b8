#include "platform/desktop/wayland/OutputBackgrounds.h"

#include <algorithm>
#include <filesystem>

#include "platform/desktop/DesktopPicture.h"

namespace tapestra {

namespace {

constexpr char kSharePrefix[] = "_WallPaperShare-";

}  // namespace

bool OutputBackgroundDesktop::show(std::vector<OutputBackground> backgrounds,
                                   const std::vector<std::string>& drawn) {
  if (backgrounds.empty() || !apply(backgrounds)) {
    for (const std::string& file : drawn) {
      std::error_code ignored;
      std::filesystem::remove(file, ignored);
    }
    return false;
  }
  shown_ = std::move(backgrounds);
  std::vector<std::string> kept;
  for (const OutputBackground& b : shown_) kept.push_back(b.file);
  RemoveFreshPictures(kSharePrefix, kept);
  return true;
}

bool OutputBackgroundDesktop::showSpanned(const std::string& file,
                                          const std::vector<Monitor>& monitors) {
  const std::vector<std::string> drawn =
      WriteFreshPictures(SpannedShares(file, monitors, colour_), kSharePrefix);
  if (drawn.empty()) return false;
  std::vector<OutputBackground> backgrounds;
  for (std::size_t i = 0; i < monitors.size(); ++i) {
    // Each share is its output's size: stretched is shown pixel for pixel.
    backgrounds.push_back({monitors[i].name, drawn[i], Placement::Stretch, colour_});
  }
  return show(std::move(backgrounds), drawn);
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
  if (!handed) return false;
  if (placement_ == Placement::Span) {
    const std::vector<Monitor> all = monitors();
    const bool named =
        std::all_of(all.begin(), all.end(), [](const Monitor& m) { return !m.name.empty(); });
    if (all.size() > 1 && named) return showSpanned(*handed, all);
  }
  return showEverywhere(*handed);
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
