#include "clock/UnitClockTransparent.h"

#include "clock/ClockPictures.h"
#include "clock/UnitClock.h"

namespace tapestra {

TFormClockTransparent::TFormClockTransparent(TFormClock& clock, const Settings& settings,
                                             std::unique_ptr<DesktopBackdropWindow> window)
    : clock_(&clock),
      settings_(settings),
      window_(window ? std::move(window) : DesktopBackdropWindow::Create()) {
  ApplyOpacity();
  clock.SetBackdrop(this);
}

TFormClockTransparent::~TFormClockTransparent() {
  if (clock_ != nullptr) clock_->SetBackdrop(nullptr);
}

int TFormClockTransparent::Opacity(int clockTransparentValue) {
  // Non-negative, so integer division truncates as the setting asks.
  return clockTransparentValue * 255 / 100;
}

void TFormClockTransparent::Show() {
  if (settings_.ClockTransparentValue >= 100) return;
  if (clock_ != nullptr) Place(clock_->Geometry());
  ApplyOpacity();
  window_->show();
}

void TFormClockTransparent::Hide() {
  window_->hide();
}

bool TFormClockTransparent::Visible() const {
  return window_->isVisible();
}

void TFormClockTransparent::ApplyOpacity() {
  window_->setOpacity(Opacity(settings_.ClockTransparentValue));
}

void TFormClockTransparent::Place(const QRect& clockGeometry) {
  // The disc drawn at the clock's own size from the sharp master, rather than stretched.
  if (clockGeometry.width() != pictureSize_) {
    pictureSize_ = clockGeometry.width();
    window_->setPicture(BackdropPicture(pictureSize_));
  }
  window_->setGeometry(clockGeometry);
}

}  // namespace tapestra
