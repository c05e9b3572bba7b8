#pragma once

#include <memory>

namespace tapestra {

// The display system's own word that its monitors changed, read from a descriptor the event
// loop watches. Qt's screens miss a change now and then: when RandR's monitors are removed and
// set again before Qt reads them, Qt finds its list as it was and says nothing.
class MonitorEvents {
 public:
  virtual ~MonitorEvents() = default;
  // Readable when something came.
  virtual int descriptor() const = 0;
  // Reads what came; true when it tells of a change of the monitors.
  virtual bool takeChanges() = 0;
};

// RandR's screen, CRTC and output changes and the root window's new size (how a RandR monitor
// set or deleted shows), on a connection of our own; null without an X display or RandR (and on
// Windows).
std::unique_ptr<MonitorEvents> OpenX11MonitorEvents();

}  // namespace tapestra
