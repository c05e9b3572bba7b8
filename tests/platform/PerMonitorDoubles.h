#pragma once
// Recording doubles of the per-monitor wallpaper interface and of the pictures handed to it,
// shared by the logic's tests and the Windows desktop's tests under Wine.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/desktop/win/PerMonitorWallpaper.h"

namespace tapestra::test {

// The interface as a recorder: the monitors it knows (a rectangle of nothing: not attached).
class RecordingApi final : public MonitorWallpaperApi {
 public:
  struct Known {
    std::string path;
    std::optional<Rect> rect;
  };
  std::vector<Known> known;
  bool countFails = false;
  bool refusesWallpaper = false;
  std::vector<std::string> calls;

  std::optional<unsigned> monitorCount() override {
    if (countFails) return std::nullopt;
    return static_cast<unsigned>(known.size());
  }
  std::optional<std::string> monitorPath(unsigned index) override {
    return index < known.size() ? std::optional(known[index].path) : std::nullopt;
  }
  std::optional<Rect> monitorRect(const std::string& path) override {
    for (const Known& k : known) {
      if (k.path == path) return k.rect;
    }
    return std::nullopt;
  }
  bool setWallpaper(const std::string& path, const std::string& file) override {
    calls.push_back("wallpaper " + path + " " + file);
    return !refusesWallpaper;
  }
  bool setPosition(DesktopPosition position) override {
    calls.push_back("position " + std::to_string(static_cast<int>(position)));
    return true;
  }
};

// The desktop opens the interface for each change and lets it go after: a handle on a recorder
// the test keeps.
class BorrowedApi final : public MonitorWallpaperApi {
 public:
  explicit BorrowedApi(MonitorWallpaperApi& api) : api_(api) {}
  std::optional<unsigned> monitorCount() override { return api_.monitorCount(); }
  std::optional<std::string> monitorPath(unsigned index) override {
    return api_.monitorPath(index);
  }
  std::optional<Rect> monitorRect(const std::string& path) override {
    return api_.monitorRect(path);
  }
  bool setWallpaper(const std::string& path, const std::string& file) override {
    return api_.setWallpaper(path, file);
  }
  bool setPosition(DesktopPosition position) override { return api_.setPosition(position); }

 private:
  MonitorWallpaperApi& api_;
};

// Pictures as a recorder: what it was asked to draw, the names it gave, what it kept.
class RecordingPictures final : public WallpaperPictures {
 public:
  bool fails = false;
  // What spanPicture does with the file; refused without it.
  std::function<bool(const std::string&)> writeSpan;
  std::vector<MonitorWallpaper> spanned;
  TColor gap = 0;
  std::vector<MonitorWallpaper> drawn;
  std::vector<std::string> kept;

  std::vector<std::string> monitorPictures(
      const std::vector<MonitorWallpaper>& wallpapers) override {
    if (fails) return {};
    drawn = wallpapers;
    std::vector<std::string> files;
    for (std::size_t i = 0; i < wallpapers.size(); ++i) files.push_back("m" + std::to_string(i));
    return files;
  }
  void keepMonitorPictures(const std::vector<std::string>& files) override { kept = files; }
  bool spanPicture(const std::vector<MonitorWallpaper>& wallpapers, TColor gapColour,
                   const std::string& file) override {
    spanned = wallpapers;
    gap = gapColour;
    return writeSpan && writeSpan(file);
  }
};

}  // namespace tapestra::test
