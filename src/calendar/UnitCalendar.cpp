#include "calendar/UnitCalendar.h"

#include <QCoreApplication>
#include <QTimer>
#include <cmath>

#include "calendar/CalendarDrawing.h"
#include "core/Configuration.h"
#include "platform/canvas/QImageCanvas.h"
#include "platform/system/IniFile.h"
#include "platform/widget/WidgetScreens.h"

namespace tapestra {

TFormCalendar::TFormCalendar(Settings& settings, const Clock& clock, MessageBox& box)
    : settings_(settings),
      clock_(clock),
      box_(box),
      window_(DesktopWidgetWindow::Create(QStringLiteral("FormCalendar"),
                                          QStringLiteral("カレンダー"))) {
  const WidgetFrame frame = DesktopWidgetWindow::Frame();
  BarWidth = frame.barWidth;
  TitleBarHeight = frame.titleBarHeight;
  window_->onResized = [this](const QSize& size) {
    place_.takeUserPlace(*window_);
    FormResize(size);
  };
  window_->onMoved = [this](const QRect&) { place_.takeUserPlace(*window_); };
  window_->onCloseRequested = [this] { Hide(); };
  ReadIni();
}

TFormCalendar::~TFormCalendar() {
  window_->setBackdrop(nullptr);
}

void TFormCalendar::SetBackdrop(TFormCalendarTransparent* backdrop) {
  FormCalendarTransparent = backdrop;
  window_->setBackdrop(backdrop != nullptr ? &backdrop->window() : nullptr);
}

void TFormCalendar::ReadIni() {
  const QRect screen = PrimaryWidgetScreen();
  const CalendarSection s =
      ReadCalendarSection(IniFile(settings_.INIPath + settings_.INIFile),
                          {screen.x(), screen.y(), screen.width(), screen.height()});
  place_.setSaved(QRect(s.Left, s.Top, s.Width, s.Height));
  place_.place(*window_);
  look_ = s.look;
  settings_.AlphaBlendColor = s.TransparentColor;
}

void TFormCalendar::WriteIni() {
  // The layer keeps the frameless place in every mode, so move mode needs no undoing here.
  place_.takeUserPlace(*window_);
  const QRect g = place_.saved();
  CalendarSection s;
  s.Left = g.left();
  s.Top = g.top();
  s.Width = g.width();
  s.Height = g.height();
  s.look = look_;
  s.TransparentColor = settings_.AlphaBlendColor;
  WriteConfiguration(settings_, box_, [&](IniFile& ini) { WriteCalendarSection(ini, s); });
}

void TFormCalendar::SetCalendar(TDateTime today) {
  const QSize size = window_->geometry().size();
  if (size.width() < 1 || size.height() < 1) {
    // A hand-edited size of nothing: nothing to draw, but the date counts as built.
    settings_.CurrentDate = std::floor(today);
    return;
  }
  QImageCanvas canvas(size.width(), size.height());
  const CalendarDrawing drawing =
      tapestra::SetCalendar(canvas, today, look_, CalendarOptionsFrom(settings_));
  Weeks_ = drawing.Weeks;
  settings_.CurrentDate = drawing.CurrentDate;
  settings_.SpecialDayCaption = drawing.SpecialDayCaption;
  window_->setPicture(canvas.Image());
  // A shown backdrop follows the rows of the new drawing (a month with another number of
  // weeks after a date change) instead of keeping the old height.
  if (FormCalendarTransparent != nullptr && FormCalendarTransparent->Visible()) {
    FormCalendarTransparent->window().setGeometry(
        TFormCalendarTransparent::Geometry(window_->geometry(), Weeks_));
  }
  ReportBadEntry(drawing.bad);
}

void TFormCalendar::FormResize(const QSize&) {
  SetCalendar(std::floor(clock_.now()));
}

bool TFormCalendar::BackdropInUse() const {
  return FormCalendarTransparent != nullptr && settings_.CalendarTransparentValue < 100;
}

void TFormCalendar::ShowBackdrop() {
  FormCalendarTransparent->FormShow(window_->geometry(), Weeks_, settings_.AlphaBlendColor,
                                    settings_.CalendarTransparentValue);
}

void TFormCalendar::Show() {
  if (!window_->isVisible()) place_.place(*window_);
  SetCalendar(std::floor(clock_.now()));
  // In move mode the backdrop stays away until the frame is taken off.
  if (BackdropInUse() && !window_->moveMode()) ShowBackdrop();
  window_->show();
}

void TFormCalendar::ShowBackdropBehindAll() {
  if (BackdropInUse() && window_->isVisible() && !window_->moveMode()) ShowBackdrop();
}

void TFormCalendar::Hide() {
  // The frame comes off while the window is still shown: leaving move mode reads the place
  // the user dragged it to from the window system.
  if (window_->moveMode()) {
    window_->setSeeThrough(true);
    place_.leaveMoveMode(*window_);
  }
  window_->hide();
  WriteIni();
  if (FormCalendarTransparent != nullptr) FormCalendarTransparent->Close();
  if (onClosed) onClosed();
}

void TFormCalendar::SetMoveMode(bool on) {
  if (on == window_->moveMode()) return;
  if (on) {
    if (FormCalendarTransparent != nullptr) FormCalendarTransparent->Close();
    window_->setMoveMode(true);
    // With the white shown, the whole rectangle can be seen and grabbed while moving.
    if (settings_.CalendarTransparentOnMove) window_->setSeeThrough(false);
  } else {
    place_.leaveMoveMode(*window_);
    window_->setSeeThrough(true);
    Show();
  }
}

void TFormCalendar::Redraw() {
  if (window_->isVisible()) SetCalendar(std::floor(clock_.now()));
}

void TFormCalendar::SetColor(TColor CalendarLook::*field, TColor color) {
  look_.*field = color;
  Redraw();
}

void TFormCalendar::KeepOnScreens() {
  // A rescued place is only shown: the saved one stays, and is taken again as soon as its
  // monitor is back.
  if (place_.place(*window_)) ShowBackdropBehindAll();
}

void TFormCalendar::ApplyBackdrop() {
  if (FormCalendarTransparent == nullptr) return;
  FormCalendarTransparent->SetOpacityValue(settings_.CalendarTransparentValue);
  // Crossing 100 shows or hides the backdrop at once rather than at the next showing, so
  // "no backdrop" never leaves an opaque panel behind.
  if (window_->isVisible() && !window_->moveMode()) {
    if (BackdropInUse()) {
      ShowBackdrop();
    } else {
      FormCalendarTransparent->Close();
    }
  }
  Redraw();
}

void TFormCalendar::ReportBadEntry(const std::optional<BadSpecialDay>& bad) {
  // Said when a drawing first stops on an entry, not on every redraw; once a drawing gets
  // past it (the entry mended), breaking it again is said again.
  const bool firstStop = bad && stoppedOn_ != bad->entry;
  stoppedOn_ = bad ? std::optional<std::string>(bad->entry) : std::nullopt;
  if (!firstStop) return;
  // Said after the current event (a timer tick, a resize): a modal box inside it would let
  // the next ticks run inside this one.
  MessageBox& box = box_;
  QTimer::singleShot(0, QCoreApplication::instance(),
                     [&box, message = bad->message] { box.warning(message); });
}

}  // namespace tapestra
