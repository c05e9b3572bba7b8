#pragma once

#include <memory>

namespace tapestra {

// Whether the machine runs on its battery, as the system tells it, so that timed changes can
// wait for mains power.
class PowerSource {
 public:
  virtual ~PowerSource() = default;
  // True while the machine runs on battery; false on mains power and wherever the system
  // does not tell (a desktop machine, no power service).
  virtual bool OnBattery() const = 0;
};

// The system's answer, followed while the program runs: UPower's OnBattery on the system bus
// (its changes as they are signalled), GetSystemPowerStatus on Windows (read again at every
// power broadcast). Needs the application object on Linux. Never null.
std::unique_ptr<PowerSource> CreateSystemPowerSource();

}  // namespace tapestra
