#pragma once

#include <windows.h>

#include <functional>

#include "platform/system/PowerSource.h"

namespace tapestra {

// GetSystemPowerStatus's ACLineStatus: 0 the machine is off the mains, on its battery; 1 on the
// mains; 255 the system does not know (taken for mains power).
bool OnBatteryFromAcLineStatus(BYTE acLineStatus);

// The power source as Windows tells it: GetSystemPowerStatus, read at the start and again at
// every WM_POWERBROADCAST. Windows sends that message to top-level windows only, not to
// message-only ones, so a hidden top-level window of our own hears it; its messages come with
// the thread's message loop (Qt's on the program's thread).
class WindowsPowerSource final : public PowerSource {
 public:
  // acLineStatus reads ACLineStatus now: the system's by default, a script in tests.
  explicit WindowsPowerSource(std::function<BYTE()> acLineStatus = SystemAcLineStatus);
  ~WindowsPowerSource() override;
  WindowsPowerSource(const WindowsPowerSource&) = delete;
  WindowsPowerSource& operator=(const WindowsPowerSource&) = delete;

  bool OnBattery() const override { return onBattery_; }
  // The window the broadcasts reach; null when it could not be made (then the state read at
  // the start stays).
  HWND window() const { return window_; }

  static BYTE SystemAcLineStatus();

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void read() { onBattery_ = OnBatteryFromAcLineStatus(acLineStatus_()); }

  std::function<BYTE()> acLineStatus_;
  bool onBattery_ = false;
  HWND window_ = nullptr;
};

}  // namespace tapestra
