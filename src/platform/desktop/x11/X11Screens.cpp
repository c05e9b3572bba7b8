#include "platform/desktop/x11/X11Screens.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <memory>
#include <utility>

#include "platform/desktop/x11/X11Property.h"

namespace tapestra {

namespace {

bool HasRandr(Display* display, int& major, int& minor) {
  int eventBase = 0, errorBase = 0;
  if (!XRRQueryExtension(display, &eventBase, &errorBase)) return false;
  return XRRQueryVersion(display, &major, &minor) != 0;
}

Monitor MonitorAt(std::string name, Rect rect, bool primary) {
  return {std::move(name), rect, {rect.width, rect.height}, 1.0, primary};
}

std::vector<Monitor> MonitorsFromOutputs(Display* display, Window root) {
  std::vector<Monitor> out;
  XRRScreenResources* res = XRRGetScreenResourcesCurrent(display, root);
  if (res == nullptr) return out;
  const RROutput primary = XRRGetOutputPrimary(display, root);
  for (int i = 0; i < res->noutput; ++i) {
    XRROutputInfo* info = XRRGetOutputInfo(display, res, res->outputs[i]);
    if (info == nullptr) continue;
    if (info->connection == RR_Connected && info->crtc != 0) {
      if (XRRCrtcInfo* crtc = XRRGetCrtcInfo(display, res, info->crtc)) {
        out.push_back(MonitorAt(
            std::string(info->name, static_cast<std::size_t>(info->nameLen)),
            {crtc->x, crtc->y, static_cast<int>(crtc->width), static_cast<int>(crtc->height)},
            res->outputs[i] == primary));
        XRRFreeCrtcInfo(crtc);
      }
    }
    XRRFreeOutputInfo(info);
  }
  XRRFreeScreenResources(res);
  return out;
}

}  // namespace

std::vector<Monitor> QueryMonitors(Display* display) {
  std::vector<Monitor> out;
  if (display == nullptr) return out;
  int major = 0, minor = 0;
  if (!HasRandr(display, major, minor)) return out;
  const Window root = DefaultRootWindow(display);
  if (major > 1 || (major == 1 && minor >= 5)) {
    int count = 0;
    if (XRRMonitorInfo* monitors = XRRGetMonitors(display, root, True, &count)) {
      for (int i = 0; i < count; ++i) {
        const XRRMonitorInfo& m = monitors[i];
        std::string name;
        if (m.name != None) {
          if (char* n = XGetAtomName(display, m.name)) {
            name = n;
            XFree(n);
          }
        }
        out.push_back(MonitorAt(name, {m.x, m.y, m.width, m.height}, m.primary != 0));
      }
      XRRFreeMonitors(monitors);
      if (!out.empty()) return out;
    }
  }
  return MonitorsFromOutputs(display, root);
}

std::vector<Monitor> ScreenMonitors(Display* display) {
  if (display == nullptr) return {};
  std::vector<Monitor> monitors = QueryMonitors(display);
  if (monitors.empty()) {
    const int screen = DefaultScreen(display);
    monitors.push_back(
        WholeScreenMonitor({DisplayWidth(display, screen), DisplayHeight(display, screen)}));
  }
  return monitors;
}

int WorkspaceCount(Display* display) {
  if (display == nullptr) return 1;
  const Atom prop = XInternAtom(display, "_NET_NUMBER_OF_DESKTOPS", True);
  if (prop == None) return 1;
  const std::optional<unsigned long> v =
      ReadX11Item(display, DefaultRootWindow(display), prop, XA_CARDINAL);
  // Format-32 items are longs in memory; a count the window manager cannot mean is ignored.
  const long n = v ? static_cast<long>(*v) : 1;
  return n >= 1 && n <= 1000 ? static_cast<int>(n) : 1;
}

}  // namespace tapestra
