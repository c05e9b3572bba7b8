#include "platform/desktop/session/SessionDesktop.h"

#include <QGuiApplication>
#include <QScreen>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "platform/desktop/DesktopHandOver.h"
#include "platform/desktop/DesktopPicture.h"
#include "platform/desktop/session/SessionX11.h"
#include "platform/desktop/wayland/WaylandOutputs.h"

namespace tapestra {
namespace {

bool HasGuiApplication() {
  return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

// Qt's screens: where neither X11 nor the compositor can be asked. Their pixels come from Qt's
// scale factor, which Qt may have rounded.
std::vector<Monitor> QtScreenMonitors() {
  std::vector<Monitor> monitors;
  if (!HasGuiApplication()) return monitors;
  const QScreen* primary = QGuiApplication::primaryScreen();
  for (const QScreen* s : QGuiApplication::screens()) {
    const QRect g = s->geometry();
    const qreal scale = s->devicePixelRatio();
    monitors.push_back({s->name().toStdString(),
                        {g.x(), g.y(), g.width(), g.height()},
                        {qRound(g.width() * scale), qRound(g.height() * scale)},
                        scale,
                        s == primary});
  }
  return monitors;
}

}  // namespace

bool InWaylandSession() {
  const char* display = std::getenv("WAYLAND_DISPLAY");
  const char* type = std::getenv("XDG_SESSION_TYPE");
  return (display != nullptr && *display) ||
         (type != nullptr && std::string_view(type) == "wayland");
}

ScreenSize SessionRootSize() {
  if (!InWaylandSession()) {
    if (const std::optional<ScreenSize> root = X11SessionRootSize()) return *root;
  }
  if (HasGuiApplication()) {
    if (QScreen* s = QGuiApplication::primaryScreen()) {
      const QSize size = s->virtualSize() * s->devicePixelRatio();
      return {size.width(), size.height()};
    }
  }
  return {};
}

// In a Wayland session $DISPLAY is Xwayland's, which names and sizes the outputs its own way:
// the compositor is asked.
std::vector<Monitor> SessionMonitors() {
  if (!InWaylandSession()) {
    if (std::optional<std::vector<Monitor>> monitors = X11SessionMonitors()) return *monitors;
  } else if (std::optional<std::vector<Monitor>> outputs = ReadWaylandMonitors();
             outputs && !outputs->empty()) {
    return *outputs;
  }
  return QtScreenMonitors();
}

bool SessionDesktop::setMonitorWallpapers(const std::vector<MonitorWallpaper>& wallpapers,
                                          const std::string& spanFile) {
  return SetSpannedWallpapers(*this, wallpapers, spanFile);
}

std::optional<std::string> SessionDesktop::HandOverFile(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  return HandOverPath(path);
}

std::optional<std::vector<MonitorWallpaper>> SessionDesktop::HandOverFiles(
    std::vector<MonitorWallpaper> wallpapers) {
  std::vector<std::string> files;
  for (const MonitorWallpaper& w : wallpapers) {
    std::error_code ec;
    if (!w.file.empty() && !std::filesystem::is_regular_file(w.file, ec)) return std::nullopt;
    files.push_back(w.file);
  }
  const std::vector<std::string> handed = HandOverPaths(files);
  for (std::size_t i = 0; i < wallpapers.size(); ++i) wallpapers[i].file = handed[i];
  return wallpapers;
}

}  // namespace tapestra
