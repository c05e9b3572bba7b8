#pragma once

#include <QRect>
#include <cstdint>
#include <memory>

#include "base/Colour.h"
#include "platform/widget/DesktopWidgetWindow.h"

namespace tapestra {

// The calendar's backdrop: a translucent panel behind the title, the weekday names and the
// week rows of the last drawing, at the bottom of the window stack.
class TFormCalendarTransparent {
 public:
  TFormCalendarTransparent();

  // Shown over the rows of a calendar at calendar with weeks week rows, in color, with the
  // opacity value percent (0 … 100).
  void FormShow(const QRect& calendar, int weeks, TColor color, std::uint8_t value);
  // Takes a new opacity without being shown.
  void SetOpacityValue(std::uint8_t value);
  void Close();
  bool Visible() const { return window_->isVisible(); }
  void SendToBack() { window_->lower(); }

  DesktopBackdropWindow& window() { return *window_; }

  // The panel covers the title row, the weekday row and the used week rows of the eight
  // rows the drawing divides the height into.
  static QRect Geometry(const QRect& calendar, int weeks);
  // Percent to the window's 0 … 255 opacity, truncated.
  static int Opacity(std::uint8_t value) { return value * 255 / 100; }

 private:
  std::unique_ptr<DesktopBackdropWindow> window_;
};

}  // namespace tapestra
