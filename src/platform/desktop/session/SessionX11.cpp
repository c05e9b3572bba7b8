#include "platform/desktop/session/SessionX11.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <memory>
#include <string>

#include "platform/desktop/session/SessionDesktop.h"
#include "platform/desktop/x11/X11Screens.h"

namespace tapestra {
namespace {

struct DisplayCloser {
  void operator()(Display* d) const {
    if (d != nullptr) XCloseDisplay(d);
  }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

}  // namespace

std::optional<std::vector<Monitor>> X11SessionMonitors() {
  DisplayPtr d{XOpenDisplay(nullptr)};
  if (!d) return std::nullopt;
  return ScreenMonitors(d.get());
}

std::optional<ScreenSize> X11SessionRootSize() {
  DisplayPtr d{XOpenDisplay(nullptr)};
  if (!d) return std::nullopt;
  const int screen = DefaultScreen(d.get());
  return ScreenSize{DisplayWidth(d.get(), screen), DisplayHeight(d.get(), screen)};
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

}  // namespace tapestra
