#include "platform/desktop/session/SessionDesktop.h"

#include <QGuiApplication>
#include <QScreen>
// Qt before Xlib: Xlib's macros (Bool, Status, None) break the Qt headers.
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string_view>

#include "platform/desktop/DesktopHandOver.h"
#include "platform/desktop/DesktopPicture.h"

namespace tapestra {
namespace {

struct DisplayCloser {
  void operator()(Display* d) const {
    if (d != nullptr) XCloseDisplay(d);
  }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

// The X display to ask about the screen: none in a Wayland session.
DisplayPtr OpenSessionDisplay() {
  return DisplayPtr{InWaylandSession() ? nullptr : XOpenDisplay(nullptr)};
}

}  // namespace

bool InWaylandSession() {
  const char* display = std::getenv("WAYLAND_DISPLAY");
  const char* type = std::getenv("XDG_SESSION_TYPE");
  return (display != nullptr && *display) ||
         (type != nullptr && std::string_view(type) == "wayland");
}

ScreenSize SessionRootSize() {
  if (DisplayPtr d = OpenSessionDisplay()) {
    const int screen = DefaultScreen(d.get());
    return {DisplayWidth(d.get(), screen), DisplayHeight(d.get(), screen)};
  }
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
    if (QScreen* s = QGuiApplication::primaryScreen()) {
      const QSize size = s->virtualSize() * s->devicePixelRatio();
      return {size.width(), size.height()};
    }
  }
  return {};
}

std::vector<Monitor> SessionMonitors() {
  if (DisplayPtr d = OpenSessionDisplay()) return ScreenMonitors(d.get());
  std::vector<Monitor> monitors;
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return monitors;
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

RandrScreen SessionRandrScreen() {
  RandrScreen out;
  DisplayPtr d{XOpenDisplay(nullptr)};
  int eventBase = 0, errorBase = 0, major = 0, minor = 0;
  if (!d || !XRRQueryExtension(d.get(), &eventBase, &errorBase) ||
      !XRRQueryVersion(d.get(), &major, &minor)) {
    return out;
  }
  const Window root = DefaultRootWindow(d.get());
  XRRScreenResources* res = XRRGetScreenResourcesCurrent(d.get(), root);
  if (res == nullptr) return out;
  std::vector<std::pair<RROutput, std::string>> ids;
  for (int i = 0; i < res->noutput; ++i) {
    XRROutputInfo* info = XRRGetOutputInfo(d.get(), res, res->outputs[i]);
    if (info == nullptr) continue;
    std::string name(info->name, static_cast<std::size_t>(info->nameLen));
    out.outputs.push_back({name, info->connection == RR_Disconnected, info->crtc != 0});
    ids.emplace_back(res->outputs[i], std::move(name));
    XRRFreeOutputInfo(info);
  }
  XRRFreeScreenResources(res);
  if (major > 1 || (major == 1 && minor >= 5)) {
    int count = 0;
    if (XRRMonitorInfo* monitors = XRRGetMonitors(d.get(), root, True, &count)) {
      for (int i = 0; i < count; ++i) {
        std::string first;
        if (monitors[i].noutput > 0) {
          for (const auto& [id, name] : ids) {
            if (id == monitors[i].outputs[0]) first = name;
          }
        }
        out.monitorFirstOutputs.push_back(first);
        std::string name;
        if (char* atom =
                monitors[i].name != None ? XGetAtomName(d.get(), monitors[i].name) : nullptr) {
          name = atom;
          XFree(atom);
        }
        out.monitorNames.push_back(std::move(name));
      }
      XRRFreeMonitors(monitors);
    }
  }
  return out;
}

int SessionWorkspaceCount() {
  DisplayPtr d{XOpenDisplay(nullptr)};
  return WorkspaceCount(d.get());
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
