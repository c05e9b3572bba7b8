#pragma once

#include <QRect>
#include <QSize>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "calendar/CalendarLook.h"
#include "calendar/UnitCalendarTransparent.h"
#include "calendar/UnitMakeCalendar.h"
#include "core/DesktopWidgetsHub.h"
#include "core/Settings.h"
#include "platform/system/Clock.h"
#include "platform/system/MessageBox.h"
#include "platform/widget/DesktopWidgetWindow.h"
#include "platform/widget/WidgetScreens.h"

namespace tapestra {

// The desktop calendar: the month of today on a desktop widget, see-through where nothing is drawn,
// below every other window, with an optional backdrop behind its rows. Its place, size and
// colours are section Calendar; fonts, names and special days come from the settings model.
class TFormCalendar final : public CalendarWindow {
 public:
  // Measures the move-mode frame and reads section Calendar; the window stays hidden.
  TFormCalendar(Settings& settings, const Clock& clock, MessageBox& box);
  ~TFormCalendar() override;
  TFormCalendar(const TFormCalendar&) = delete;
  TFormCalendar& operator=(const TFormCalendar&) = delete;

  // The backdrop window, made after this one; it must outlive this window.
  void SetBackdrop(TFormCalendarTransparent* backdrop);

  void SetCalendar(TDateTime today) override;
  void ShowBackdropBehindAll() override;
  void Show() override;
  void Hide() override;
  void SetMoveMode(bool on) override;
  void WriteIni() override;
  void Redraw() override;
  void ApplyBackdrop() override;
  void KeepOnScreens() override;

  // Section Calendar: place and size (defaults from the primary monitor), colours and layout
  // flags, and the backdrop colour into the settings model.
  void ReadIni();
  // The place of section Calendar, or where the user last moved the calendar: what WriteIni
  // writes, also while the calendar is shown elsewhere because that place lies on no monitor.
  QRect SavedPlace() const { return place_.saved(); }

  // After the window closed, by the tray command or by its frame's close button in move mode.
  std::function<void()> onClosed;

  DesktopWidgetWindow& window() { return *window_; }
  const CalendarLook& look() const { return look_; }
  // One of the look's colours, shown at once if the calendar is shown.
  void SetColor(TColor CalendarLook::*field, TColor color);
  std::uint8_t Weeks() const { return Weeks_; }
  // The move-mode frame, measured once at creation.
  int BarWidth = 0;
  int TitleBarHeight = 0;

 private:
  void FormResize(const QSize& size);
  bool BackdropInUse() const;
  void ShowBackdrop();
  void ReportBadEntry(const std::optional<BadSpecialDay>& bad);

  Settings& settings_;
  const Clock& clock_;
  MessageBox& box_;
  TFormCalendarTransparent* FormCalendarTransparent = nullptr;
  std::unique_ptr<DesktopWidgetWindow> window_;
  WidgetPlace place_;
  CalendarLook look_;
  std::uint8_t Weeks_ = 0;
  // The entry the last drawing stopped on, if it stopped.
  std::optional<std::string> stoppedOn_;
};

}  // namespace tapestra
