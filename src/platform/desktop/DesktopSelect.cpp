// Which desktop runs: the override, sway's socket, XDG_CURRENT_DESKTOP, the shells' D-Bus names,
// the window manager's name; the bare X11 root window when nothing tells (the Wallpaper portal
// in a Wayland session).

#include <QDBusConnection>
#include <QDBusConnectionInterface>
// Qt before Xlib: Xlib's macros (Bool, Status, None) break the Qt headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdlib>
#include <iostream>
#include <memory>

#include "platform/desktop/DesktopBackends.h"
#include "platform/desktop/RecordingDesktop.h"
#include "platform/desktop/WarnOnce.h"
#include "platform/desktop/session/SessionDesktop.h"
#include "platform/desktop/x11/X11Property.h"

namespace tapestra {

namespace {

std::optional<DesktopKind> FromSessionBus() {
  // Without a session bus address there is nothing to ask (and Qt would complain).
  if (std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr) return std::nullopt;
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected() || bus.interface() == nullptr) return std::nullopt;
  const std::pair<const char*, DesktopKind> names[] = {
      {"org.gnome.Shell", DesktopKind::Gnome},
      {"org.kde.plasmashell", DesktopKind::Kde},
      {"org.xfce.Xfconf", DesktopKind::Xfce},
  };
  for (const auto& [name, kind] : names) {
    if (bus.interface()->isServiceRegistered(QString::fromLatin1(name)).value()) return kind;
  }
  return std::nullopt;
}

std::optional<DesktopKind> FromWindowManager() {
  Display* d = XOpenDisplay(nullptr);
  if (d == nullptr) return std::nullopt;
  std::optional<DesktopKind> kind;
  const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", True);
  const Atom name = XInternAtom(d, "_NET_WM_NAME", True);
  const Atom utf8 = XInternAtom(d, "UTF8_STRING", True);
  const std::optional<unsigned long> wm =
      check != None ? ReadX11Item(d, DefaultRootWindow(d), check, XA_WINDOW) : std::nullopt;
  if (name != None && utf8 != None && wm && *wm != None) {
    // The window may be gone; its errors must not end the program.
    XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    if (const auto text = ReadX11Text(d, static_cast<Window>(*wm), name, utf8, 4096)) {
      kind = DesktopKindFromWindowManager(*text);
    }
    XSync(d, False);
    XSetErrorHandler(previous);
  }
  XCloseDisplay(d);
  return kind;
}

}  // namespace

std::optional<DesktopKind> DetectDesktopKind() {
  if (const char* forced = std::getenv("TAPESTRA_DESKTOP"); forced != nullptr && *forced) {
    if (auto kind = DesktopKindFromName(forced)) return kind;
    static bool warned = false;
    WarnOnce(warned, std::string("TAPESTRA_DESKTOP=") + forced + " is unknown; ignored");
  }
  SessionFacts facts;
  if (const char* sock = std::getenv("SWAYSOCK")) facts.swaySocket = sock;
  if (const char* xdg = std::getenv("XDG_CURRENT_DESKTOP")) facts.currentDesktop = xdg;
  facts.wayland = InWaylandSession();
  if (auto kind = DesktopKindFromSession(facts)) return kind;
  if (auto kind = FromSessionBus()) return kind;
  if (facts.wayland) return std::nullopt;
  return FromWindowManager();
}

std::unique_ptr<Desktop> CreateDesktop(DesktopKind kind) {
  switch (kind) {
    case DesktopKind::Gnome:
    case DesktopKind::Cinnamon:
    case DesktopKind::Mate:
      if (auto desktop = CreateGnomeDesktop(kind)) return desktop;
      std::cerr << "tapestra: no settings schema for " << DesktopKindName(kind) << std::endl;
      return CreateDesktop(FallbackDesktopKind(InWaylandSession()));
    case DesktopKind::Xfce:
      return CreateXfceDesktop();
    case DesktopKind::Kde:
      return CreateKdeDesktop();
    case DesktopKind::Lxqt:
      return CreateLxqtDesktop();
    case DesktopKind::Sway:
      return CreateSwayDesktop();
    case DesktopKind::Wlroots:
      return CreateSwaybgDesktop();
    case DesktopKind::Portal:
      return CreatePortalDesktop();
    case DesktopKind::Record: {
      std::vector<Monitor> monitors = SessionMonitors();
      if (monitors.empty()) monitors.push_back(WholeScreenMonitor({1920, 1080}));
      auto desktop = std::make_unique<RecordingDesktop>(std::move(monitors));
      desktop->setEcho(&std::cout);
      return desktop;
    }
    case DesktopKind::X11:
      break;
  }
  return CreateX11Desktop();
}

std::unique_ptr<Desktop> CreateDesktopForSession() {
  return CreateDesktop(DetectDesktopKind().value_or(FallbackDesktopKind(InWaylandSession())));
}

}  // namespace tapestra
