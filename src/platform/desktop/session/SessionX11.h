#pragma once
// The session desktops' questions to X11, for sessions that are not Wayland ones: kept apart so
// the Wayland side of the session desktops needs no Xlib.

#include <optional>
#include <vector>

#include "platform/desktop/Monitor.h"

namespace tapestra {

// RandR's monitors of $DISPLAY, else the whole X screen; nothing without a display.
std::optional<std::vector<Monitor>> X11SessionMonitors();
// The whole X screen (the root window); nothing without a display.
std::optional<ScreenSize> X11SessionRootSize();

}  // namespace tapestra
