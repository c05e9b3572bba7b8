#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include "platform/desktop/MonitorEvents.h"

namespace tapestra {

namespace {

class X11MonitorEvents final : public MonitorEvents {
 public:
  // Takes an open display; the events are selected on its root window. A RandR monitor set or
  // deleted (xrandr --setmonitor) shows only as the root window's ConfigureNotify.
  X11MonitorEvents(Display* display, int eventBase)
      : display_(display), root_(DefaultRootWindow(display)), eventBase_(eventBase) {
    XSelectInput(display_, root_, StructureNotifyMask);
    XRRSelectInput(display_, root_,
                   RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask);
    XFlush(display_);
  }
  ~X11MonitorEvents() override { XCloseDisplay(display_); }
  X11MonitorEvents(const X11MonitorEvents&) = delete;
  X11MonitorEvents& operator=(const X11MonitorEvents&) = delete;

  int descriptor() const override { return ConnectionNumber(display_); }

  bool takeChanges() override {
    bool changed = false;
    while (XPending(display_) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
      const bool randr = event.type >= eventBase_ && event.type < eventBase_ + RRNumberEvents;
      const bool root = event.type == ConfigureNotify && event.xconfigure.window == root_;
      changed = changed || randr || root;
    }
    return changed;
  }

 private:
  Display* display_;
  Window root_;
  int eventBase_;
};

}  // namespace

std::unique_ptr<MonitorEvents> OpenX11MonitorEvents() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return nullptr;
  int eventBase = 0;
  int errorBase = 0;
  if (XRRQueryExtension(display, &eventBase, &errorBase) == 0) {
    XCloseDisplay(display);
    return nullptr;
  }
  return std::make_unique<X11MonitorEvents>(display, eventBase);
}

}  // namespace tapestra
