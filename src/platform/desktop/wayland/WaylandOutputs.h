#pragma once
// The outputs of the running Wayland compositor, read on a connection of our own whatever Qt's
// platform is (with QT_QPA_PLATFORM=xcb Qt sees Xwayland's screens, named XWAYLAND0 and sized
// by Qt's rounded scale).

#include <optional>
#include <vector>

#include "platform/desktop/Monitor.h"

namespace tapestra {

// The monitors of the compositor at WAYLAND_DISPLAY (wl_output: name, mode, transform;
// xdg_output: place and size in the layout); nothing when no compositor can be reached, it
// does not answer within timeoutMs, or this build has no Wayland client library.
std::optional<std::vector<Monitor>> ReadWaylandMonitors(int timeoutMs = 2000);

}  // namespace tapestra
