#pragma once

// The clock's backdrop: a white disc with a soft edge, of adjustable opacity, exactly behind
// the clock.

#include <memory>

#include "core/Settings.h"
#include "platform/widget/DesktopWidgetWindow.h"

namespace tapestra {

class TFormClock;

// Created right after the clock, which it attaches itself to; the clock shows, hides and
// places it. In use while ClockTransparentValue is below 100.
class TFormClockTransparent {
 public:
  // window: the backdrop to show, for tests; by default a desktop backdrop window.
  TFormClockTransparent(TFormClock& clock, const Settings& settings,
                        std::unique_ptr<DesktopBackdropWindow> window = nullptr);
  ~TFormClockTransparent();
  TFormClockTransparent(const TFormClockTransparent&) = delete;
  TFormClockTransparent& operator=(const TFormClockTransparent&) = delete;

  // trunc(ClockTransparentValue × 255 / 100).
  static int Opacity(int clockTransparentValue);

  // Takes the clock's place and size and the opacity from the model and shows the disc, when
  // the backdrop is in use; otherwise does nothing.
  void Show();
  void Hide();
  bool Visible() const;
  // The opacity from the model, shown or not.
  void ApplyOpacity();
  // The clock's place and size; the disc is drawn for that size.
  void Place(const QRect& clockGeometry);

  DesktopBackdropWindow& Window() { return *window_; }

 private:
  friend class TFormClock;
  TFormClock* clock_;  // cleared when the clock goes first
  const Settings& settings_;
  std::unique_ptr<DesktopBackdropWindow> window_;
  int pictureSize_ = 0;
};

}  // namespace tapestra
