#pragma once

// The screens as the desktop widgets see them: rectangles in device pixels, the unit of the
// widget layer and of the saved places.

#include <QRect>
#include <vector>

#include "platform/widget/DesktopWidgetWindow.h"

namespace tapestra {

// The primary screen; 1024 × 768 at the origin when the platform knows no screen.
QRect PrimaryWidgetScreen();
// Every screen, the primary one among them.
std::vector<QRect> WidgetScreens();

// Where a widget saved at `saved` is shown: unchanged while any part of it lies on one of the
// screens; otherwise (its monitor was unplugged, a hand-edited place) moved onto the primary
// screen, as near its saved place as it fits there.
QRect OntoScreens(const QRect& saved, const std::vector<QRect>& screens, const QRect& primary);
// The same with the screens there are now.
QRect OntoScreens(const QRect& saved);
// For a widget about to be shown: moves a hidden window whose place lies on no screen onto
// the primary screen.
void BringOntoScreens(DesktopWidgetWindow& window);
// The same for a window shown or not (the screens changed under it); true when it moved.
bool MoveOntoScreens(DesktopWidgetWindow& window);

}  // namespace tapestra
