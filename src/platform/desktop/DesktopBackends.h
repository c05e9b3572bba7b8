#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/desktop/Desktop.h"
#include "platform/desktop/DesktopCommands.h"

namespace tapestra {

// The concrete desktop backends. CreateDesktopForSession picks one of them; tests and the
// TAPESTRA_DESKTOP override ask for one by kind.

// We are the desktop: renders the placement into a root window pixmap on $DISPLAY.
std::unique_ptr<Desktop> CreateX11Desktop();
// GSettings: Gnome (also Budgie and Unity), Cinnamon or Mate; other kinds give Gnome.
// Null when the flavour's settings schema is not installed.
std::unique_ptr<Desktop> CreateGnomeDesktop(DesktopKind flavour);
// xfconf channel xfce4-desktop through xfconf-query.
std::unique_ptr<Desktop> CreateXfceDesktop();
// Plasma shell scripts over D-Bus.
std::unique_ptr<Desktop> CreateKdeDesktop();
// pcmanfm-qt's command line, given a picture of the whole desktop drawn in the data folder.
std::unique_ptr<Desktop> CreateLxqtDesktop();
// sway's output backgrounds through its IPC socket.
std::unique_ptr<Desktop> CreateSwayDesktop();
// swaybg processes of ours, one per output, for the other wlroots compositors.
std::unique_ptr<Desktop> CreateSwaybgDesktop();
// The freedesktop Wallpaper portal; when none answers, a desktop that refuses everything (and
// says so once on standard error). A request the portal has not answered within answerTimeoutMs
// (the user may be asked) is reported as refused.
constexpr int kPortalAnswerTimeoutMs = 60000;
std::unique_ptr<Desktop> CreatePortalDesktop(int answerTimeoutMs = kPortalAnswerTimeoutMs);
// The backend of that kind; the fallback one when the kind cannot work here. Record prints
// its lines on stdout.
std::unique_ptr<Desktop> CreateDesktop(DesktopKind kind);

// The running desktop: TAPESTRA_DESKTOP, sway's socket, XDG_CURRENT_DESKTOP, then the session
// bus names of the desktop shells, then the window manager's name on X11 (not in a Wayland
// session: Xwayland's says nothing about the desktop); nullopt when nothing tells.
std::optional<DesktopKind> DetectDesktopKind();

// "file://" URI of an absolute path, escaped as desktops expect; empty for a relative path.
std::string FileUri(const std::string& path);

}  // namespace tapestra
