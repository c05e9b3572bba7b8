#pragma once

// The monitors the desktop widgets stand on in the window tests: what a desktop backend would
// report, set as the widget layer's source for the test's lifetime. Tests change `monitors`
// to plug and unplug.

#include <vector>

#include "platform/desktop/Monitor.h"
#include "platform/widget/WidgetScreens.h"

namespace tapestra::test {

class WidgetMonitors {
 public:
  // Two side by side in physical pixels, the primary one not at the origin: the same as
  // OffscreenApp's kTwoScreens, so Qt's screens agree with the desktop only at scale 1.
  WidgetMonitors()
      : monitors{{"left", {0, 56, 1920, 1080}, {1920, 1080}, 1.0, true},
                 {"right", {1920, 0, 1280, 1024}, {1280, 1024}, 1.0, false}} {
    SetWidgetMonitors([this] { return monitors; });
  }
  ~WidgetMonitors() { SetWidgetMonitors(nullptr); }
  WidgetMonitors(const WidgetMonitors&) = delete;
  WidgetMonitors& operator=(const WidgetMonitors&) = delete;

  static constexpr Rect kPrimary{0, 56, 1920, 1080};
  static constexpr Rect kRight{1920, 0, 1280, 1024};

  // Only the primary monitor left: the right one unplugged.
  void unplugRight() { monitors.resize(1); }
  void plugRight() {
    unplugRight();
    monitors.push_back({"right", kRight, {1280, 1024}, 1.0, false});
  }

  std::vector<Monitor> monitors;
};

}  // namespace tapestra::test
