#pragma once

// The monitors as the desktop widgets see them: the desktop backend's list, the program's one
// answer to "which monitors". Their geometry is in desktop coordinates, which are the widgets'
// coordinates and the unit of the saved places on every platform (physical pixels on X11 and
// Windows, the compositor's logical pixels on Wayland); the toolkit's own idea of the screens
// and of their scale plays no part.

#include <QRect>
#include <functional>
#include <vector>

#include "platform/desktop/Monitor.h"
#include "platform/widget/DesktopWidgetWindow.h"

namespace tapestra {

// Where the widgets learn the monitors: set by the program entry to the desktop backend's
// list as last read. Until then, and when it gives none, one 1024 × 768 monitor at the origin.
void SetWidgetMonitors(std::function<std::vector<Monitor>()> source);
// The monitors now; never empty.
std::vector<Monitor> WidgetMonitors();
// The source's list changed: windows the layer places itself (layer surfaces) are placed
// again. The program entry calls it on each monitor change, before the widgets' own checks.
void WidgetMonitorsChanged();

// The primary monitor's rectangle.
QRect PrimaryWidgetScreen();
// Every monitor's rectangle, the primary one among them.
std::vector<QRect> WidgetScreens();

// Where a widget saved at `saved` is shown: unchanged while any part of it lies on one of the
// screens; otherwise (its monitor was unplugged, a hand-edited place) moved onto the primary
// screen, as near its saved place as it fits there.
QRect OntoScreens(const QRect& saved, const std::vector<QRect>& screens, const QRect& primary);
// The same with the monitors there are now.
QRect OntoScreens(const QRect& saved);

// A widget's saved place (its section's, or where the user last moved it) apart from the place
// it is shown at: a widget shown on the primary monitor because its own is gone keeps the saved
// place, and goes back there when that monitor returns.
class WidgetPlace {
 public:
  const QRect& saved() const { return saved_; }
  // A place from the configuration, or a new size kept around its centre.
  void setSaved(const QRect& saved) { saved_ = saved; }
  // Shows the window at the saved place, or on the primary monitor while that lies on none.
  // True when the window moved.
  bool place(DesktopWidgetWindow& window);
  // In move mode: a place the user dragged the window to becomes the saved one.
  void takeUserPlace(const DesktopWidgetWindow& window);
  // Takes the frame off, and with it a place the window system reports for the window then.
  void leaveMoveMode(DesktopWidgetWindow& window);

 private:
  void adopt(const QRect& shown);

  QRect saved_;
  // Where place() put the window last: any other place is the user's.
  QRect placed_;
};

}  // namespace tapestra
