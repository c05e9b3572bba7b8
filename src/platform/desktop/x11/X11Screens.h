#pragma once
// The monitors and workspaces of an X screen, as RandR and the window manager report them.

#include <string>
#include <vector>

#include "platform/desktop/Desktop.h"
#include "platform/desktop/DesktopLayout.h"

// Xlib's own declaration, repeated so this header does not drag in Xlib's macros.
typedef struct _XDisplay Display;

namespace tapestra {

// Active monitors: RandR 1.5 monitors, else connected outputs with a CRTC; empty when the
// server has no RandR. X11 coordinates are physical pixels, so every scale is 1.
std::vector<Monitor> QueryMonitors(Display* display);
// QueryMonitors, or the whole screen as one monitor when RandR tells nothing; empty without
// a display.
std::vector<Monitor> ScreenMonitors(Display* display);
// _NET_NUMBER_OF_DESKTOPS of the root window; 1 when it is missing.
int WorkspaceCount(Display* display);

}  // namespace tapestra
