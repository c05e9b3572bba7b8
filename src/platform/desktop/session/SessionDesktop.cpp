#include "platform/desktop/session/SessionDesktop.h"

#include <QGuiApplication>
#include <QScreen>
// Qt before Xlib: Xlib's macros (Bool, Status, None) break the Qt headers.
#include <X11/Xlib.h>

#include <filesystem>
#include <memory>

#include "platform/desktop/DesktopHandOver.h"

namespace tapestra {
namespace {

struct DisplayCloser {
  void operator()(Display* d) const {
    if (d != nullptr) XCloseDisplay(d);
  }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

}  // namespace

ScreenSize SessionScreenSize() {
  if (DisplayPtr d{XOpenDisplay(nullptr)}) return PrimaryMonitorSize(d.get());
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
    if (QScreen* s = QGuiApplication::primaryScreen()) {
      const QSize size = s->size() * s->devicePixelRatio();
      return {size.width(), size.height()};
    }
  }
  return {};
}

std::vector<Monitor> SessionMonitors() {
  DisplayPtr d{XOpenDisplay(nullptr)};
  return QueryMonitors(d.get());
}

int SessionWorkspaceCount() {
  DisplayPtr d{XOpenDisplay(nullptr)};
  return WorkspaceCount(d.get());
}

std::optional<std::string> SessionDesktop::HandOverFile(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  return HandOverPath(path);
}

}  // namespace tapestra
