#pragma once

// The native backends of the widget layer, beside each other (x11/, wayland/, win/), and the choice
// among them, made once per process at run time: the first backend of the build that serves the
// session; none (the in-memory windows) on Qt's offscreen platform and without a display.

#include <memory>

#include "platform/widget/DesktopWidgetWindow.h"

namespace tapestra::widget {

// One backend: Serves() says whether it can show widgets in this session; then the others make
// its windows and tell its move-mode frame. monitorsChanged (nullptr where the window system
// places the windows itself) places the shown windows again on the desktop's new monitors.
struct NativeBackend {
  const char* name;
  bool (*serves)();
  std::unique_ptr<DesktopWidgetWindow> (*createWidget)(const QString& caption, const QString& name);
  std::unique_ptr<DesktopBackdropWindow> (*createBackdrop)();
  WidgetFrame (*frame)();
  void (*monitorsChanged)();
};

// The backend of this process (asked once), nullptr when none serves.
const NativeBackend* ChosenBackend();

namespace x11 {
bool Serves();
std::unique_ptr<DesktopWidgetWindow> CreateWidgetWindow(const QString& caption,
                                                        const QString& name);
std::unique_ptr<DesktopBackdropWindow> CreateBackdropWindow();
WidgetFrame Frame();
}  // namespace x11

namespace wayland {
// A Wayland session whose compositor offers the layer shell.
bool Serves();
void MonitorsChanged();
std::unique_ptr<DesktopWidgetWindow> CreateWidgetWindow(const QString& caption,
                                                        const QString& name);
std::unique_ptr<DesktopBackdropWindow> CreateBackdropWindow();
WidgetFrame Frame();
}  // namespace wayland

namespace win {
// The Windows platform plug-in.
bool Serves();
std::unique_ptr<DesktopWidgetWindow> CreateWidgetWindow(const QString& caption,
                                                        const QString& name);
std::unique_ptr<DesktopBackdropWindow> CreateBackdropWindow();
WidgetFrame Frame();
}  // namespace win

}  // namespace tapestra::widget
