#pragma once

#include "core/Interfaces.h"

namespace tapestra {

// What the calendar window (TFormCalendar) does when the program asks. It reads the settings
// model itself: whether its backdrop is in use, its fonts and names.
class CalendarWindow {
 public:
  virtual ~CalendarWindow() = default;
  // Draws the month of today at the window's size and records CurrentDate.
  virtual void SetCalendar(TDateTime today) = 0;
  // Shows the backdrop (when in use and not in move mode) and puts it at the bottom.
  virtual void ShowBackdropBehindAll() = 0;
  // Draws and shows the window, its backdrop first when in use.
  virtual void Show() = 0;
  // The close handler: frame off, section written, backdrop hidden, window hidden; then the
  // window reports that it closed, so the tray items can follow.
  virtual void Hide() = 0;
  virtual void SetMoveMode(bool on) = 0;
  // Section Calendar with the frameless place, whatever the mode.
  virtual void WriteIni() = 0;
  // Redraws if shown.
  virtual void Redraw() = 0;
  virtual void ApplyBackdrop() = 0;
  // The monitors changed: moves onto the primary monitor if its place lies on none any more.
  virtual void KeepOnScreens() = 0;
};

// What the clock window (TFormClock) does when the program asks; the same roles as above.
class ClockWindow {
 public:
  virtual ~ClockWindow() = default;
  virtual void ShowBackdrop() = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual void SetMoveMode(bool on) = 0;
  virtual void WriteIni() = 0;
  virtual void ChangeSize() = 0;
  virtual void Redraw() = 0;
  virtual void ApplyBackdrop() = 0;
  virtual void KeepOnScreens() = 0;
};

// The program's desktop widgets: hands each request to the window that serves it. The program
// entry attaches the windows once they are made; until then, and for a widget without a
// window, requests do nothing.
class DesktopWidgetsHub final : public DesktopWidgets {
 public:
  void AttachCalendar(CalendarWindow* window) { calendar_ = window; }
  void AttachClock(ClockWindow* window) { clock_ = window; }

  void SetCalendar(TDateTime today) override {
    if (calendar_ != nullptr) calendar_->SetCalendar(today);
  }
  void ShowCalendarBackdropBehindAll() override {
    if (calendar_ != nullptr) calendar_->ShowBackdropBehindAll();
  }
  void ShowCalendar() override {
    if (calendar_ != nullptr) calendar_->Show();
  }
  void CloseCalendar() override {
    if (calendar_ != nullptr) calendar_->Hide();
  }
  void SetCalendarMoveMode(bool on) override {
    if (calendar_ != nullptr) calendar_->SetMoveMode(on);
  }
  void SaveCalendar() override {
    if (calendar_ != nullptr) calendar_->WriteIni();
  }
  void RedrawCalendar() override {
    if (calendar_ != nullptr) calendar_->Redraw();
  }
  void ApplyCalendarBackdrop() override {
    if (calendar_ != nullptr) calendar_->ApplyBackdrop();
  }

  void ShowClockBackdrop() override {
    if (clock_ != nullptr) clock_->ShowBackdrop();
  }
  void ShowClock() override {
    if (clock_ != nullptr) clock_->Show();
  }
  void CloseClock() override {
    if (clock_ != nullptr) clock_->Hide();
  }
  void SetClockMoveMode(bool on) override {
    if (clock_ != nullptr) clock_->SetMoveMode(on);
  }
  void SaveClock() override {
    if (clock_ != nullptr) clock_->WriteIni();
  }
  void ChangeClockSize() override {
    if (clock_ != nullptr) clock_->ChangeSize();
  }
  void RedrawClock() override {
    if (clock_ != nullptr) clock_->Redraw();
  }
  void ApplyClockBackdrop() override {
    if (clock_ != nullptr) clock_->ApplyBackdrop();
  }

  void KeepOnScreens() override {
    if (calendar_ != nullptr) calendar_->KeepOnScreens();
    if (clock_ != nullptr) clock_->KeepOnScreens();
  }

 private:
  CalendarWindow* calendar_ = nullptr;
  ClockWindow* clock_ = nullptr;
};

}  // namespace tapestra
