#pragma once

#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

#include "platform/desktop/Desktop.h"

namespace tapestra {

// One call made on a desktop, whole, so that it can be made again on another.
struct DesktopCall {
  enum class Kind { Placement, Background, Wallpaper, Clear, MonitorWallpapers };
  Kind kind = Kind::Clear;
  int wallpaperStyle = 0, tileWallpaper = 0, originX = 0, originY = 0;
  TColor colour = 0;
  std::string path;  // the wallpaper; the span file of MonitorWallpapers
  std::vector<MonitorWallpaper> monitors;
};

// A Desktop that only writes down what it is asked to do, one text line per call:
//   background <decimal colour>
//   placement <WallpaperStyle> <TileWallpaper> <WallpaperOriginX> <WallpaperOriginY>
//   wallpaper <full path of the file handed over>
//   clear
//   monitor <name> <WallpaperStyle> <TileWallpaper> <decimal colour> <file>   (one per monitor)
// Tests compare the lines; tools print them (setEcho), so the format is fixed. Each call is
// also kept whole (takeMade), for a change composed ahead of time and made later.
class RecordingDesktop : public Desktop {
 public:
  explicit RecordingDesktop(ScreenSize screen = {1920, 1080})
      : monitors_{WholeScreenMonitor(screen)} {}
  explicit RecordingDesktop(std::vector<Monitor> monitors) : monitors_(std::move(monitors)) {}

  bool setPlacement(int wallpaperStyle, int tileWallpaper, int originX, int originY) override;
  bool setWallpaper(const std::string& path) override;
  bool clearWallpaper() override;
  bool setMonitorWallpapers(const std::vector<MonitorWallpaper>& wallpapers,
                            const std::string& spanFile) override;
  TColor backgroundColor() override { return background_; }
  bool setBackgroundColor(TColor color) override;

  void setScreenSize(ScreenSize screen) { setMonitors({WholeScreenMonitor(screen)}); }
  void setMonitors(std::vector<Monitor> monitors) {
    monitors_ = std::move(monitors);
    refreshMonitors();
  }
  // What setWallpaper answers (the desktop accepting or refusing the file).
  void setWallpaperResult(bool accepted) { wallpaperResult_ = accepted; }
  // False: a desktop that shows one picture on every monitor (the portal, say).
  void setPicturePerMonitor(bool perMonitor) { perMonitor_ = perMonitor; }
  bool showsPicturePerMonitor() const override { return perMonitor_; }
  // The colour the desktop has before any call sets one.
  void setInitialBackground(TColor color) { background_ = color; }
  // Also writes every line to the stream as it is recorded (nullptr: no echo).
  void setEcho(std::ostream* echo) { echo_ = echo; }

  const std::vector<std::string>& calls() const { return calls_; }
  void clearCalls() { calls_.clear(); }
  // The calls made so far, whole, handed over.
  std::vector<DesktopCall> takeMade() { return std::move(made_); }

 protected:
  std::vector<Monitor> readMonitors() override { return monitors_; }

 private:
  void record(std::string line);
  void keep(DesktopCall call) { made_.push_back(std::move(call)); }

  std::vector<Monitor> monitors_;
  bool wallpaperResult_ = true;
  bool perMonitor_ = true;
  TColor background_ = 0;
  std::ostream* echo_ = nullptr;
  std::vector<std::string> calls_;
  std::vector<DesktopCall> made_;
};

}  // namespace tapestra
