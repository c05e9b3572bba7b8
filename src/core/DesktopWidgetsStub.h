#pragma once

#include "core/Interfaces.h"

namespace tapestra {

// Desktop widgets that are never shown: every call does nothing. Tests and benchmarks that do
// not look at the widgets use it.
class DesktopWidgetsStub final : public DesktopWidgets {
 public:
  void SetCalendar(TDateTime) override {}
  void ShowCalendarBackdropBehindAll() override {}
  void ShowCalendar() override {}
  void CloseCalendar() override {}
  void SetCalendarMoveMode(bool) override {}
  void SaveCalendar() override {}
  void RedrawCalendar() override {}
  void ApplyCalendarBackdrop() override {}
  void ShowClockBackdrop() override {}
  void ShowClock() override {}
  void CloseClock() override {}
  void SetClockMoveMode(bool) override {}
  void SaveClock() override {}
  void ChangeClockSize() override {}
  void RedrawClock() override {}
  void ApplyClockBackdrop() override {}
  void KeepOnScreens() override {}
};

}  // namespace tapestra
