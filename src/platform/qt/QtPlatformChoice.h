#pragma once

// Which Qt platform plug-in the program runs on, from the session it was started in. Free of
// Qt so the table is tested without a display.

#include <string_view>

namespace tapestra {

struct SessionVariables {
  std::string_view qtPlatform;      // QT_QPA_PLATFORM
  std::string_view waylandDisplay;  // WAYLAND_DISPLAY
  std::string_view sessionType;     // XDG_SESSION_TYPE
};

// The value for QT_QPA_PLATFORM; empty when the user has set one, which always wins. A Wayland
// session runs natively, falling back to Xwayland when the Wayland plug-in is not installed or
// cannot connect (Qt tries the names in turn); every other session runs on X11, as always.
constexpr std::string_view QtPlatformForSession(const SessionVariables& session) {
  if (!session.qtPlatform.empty()) return {};
  if (!session.waylandDisplay.empty() || session.sessionType == "wayland") return "wayland;xcb";
  return "xcb";
}

// Reads the session's variables and sets QT_QPA_PLATFORM for the application about to be made.
void ChooseQtPlatform();

}  // namespace tapestra
