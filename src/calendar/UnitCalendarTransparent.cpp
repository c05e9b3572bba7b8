#include "calendar/UnitCalendarTransparent.h"

#include <QColor>

namespace tapestra {

TFormCalendarTransparent::TFormCalendarTransparent() : window_(DesktopBackdropWindow::Create()) {
  // A click on the panel must not raise it; the layer keeps it at the bottom anyway.
  window_->onClicked = [this](Qt::MouseButton, const QPoint&) { window_->lower(); };
}

QRect TFormCalendarTransparent::Geometry(const QRect& calendar, int weeks) {
  const int height = static_cast<int>(calendar.height() / 8.0 * (weeks + 2));
  return QRect(calendar.left(), calendar.top(), calendar.width(), height);
}

void TFormCalendarTransparent::FormShow(const QRect& calendar, int weeks, TColor color,
                                        std::uint8_t value) {
  window_->setGeometry(Geometry(calendar, weeks));
  window_->setColor(QColor(RedOf(color), GreenOf(color), BlueOf(color)));
  window_->setOpacity(Opacity(value));
  window_->show();
  window_->lower();
}

void TFormCalendarTransparent::SetOpacityValue(std::uint8_t value) {
  window_->setOpacity(Opacity(value));
}

void TFormCalendarTransparent::Close() {
  window_->hide();
}

}  // namespace tapestra
