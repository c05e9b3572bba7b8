#pragma once

// The native backend of the widget layer, chosen by the build (x11/ on X11 systems, win/ on
// Windows). Each factory returns nullptr where it cannot serve (another Qt platform, no display),
// and the in-memory backend takes over.

#include <memory>

#include "platform/widget/DesktopWidgetWindow.h"

namespace tapestra::widget {

std::unique_ptr<DesktopWidgetWindow> CreateNativeWidgetWindow(const QString& caption);
std::unique_ptr<DesktopBackdropWindow> CreateNativeBackdropWindow();
// The frame of move mode; {-1, -1} when no native backend serves.
WidgetFrame NativeFrame();

}  // namespace tapestra::widget
