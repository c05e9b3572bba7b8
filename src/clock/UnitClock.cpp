#include "clock/UnitClock.h"

#include <utility>

#include "base/DateTime.h"
#include "clock/ClockSettings.h"
#include "clock/HandsData.h"
#include "clock/UnitClockTransparent.h"
#include "core/Configuration.h"
#include "platform/system/FileBytes.h"
#include "platform/widget/WidgetScreens.h"

namespace tapestra {

namespace {

constexpr char kSection[] = "Clock";

}  // namespace

IniFile PrepareHandsData(const std::string& dataFolder) {
  const std::string path = dataFolder + "Hands.dat";
  const std::string shipped = ShippedHandsData().toStdString();
  // Fails harmlessly when the user's file is there; it is never replaced.
  CreateFileIfMissing(path, shipped, nullptr);
  FileBytes probe;
  if (ReadFileBytes(path, 0, probe)) return IniFile(path);
  // No file and none could be put there (a read-only folder): a clock without hands helps
  // nobody, so the shipped shapes are used as they are.
  return IniFile::FromContent(path, shipped);
}

TFormClock::TFormClock(const Settings& settings, const Clock& clock, MessageBox& box,
                       std::unique_ptr<DesktopWidgetWindow> window)
    : settings_(settings),
      clock_(clock),
      box_(box),
      layers_(ReadHandsData(PrepareHandsData(settings.INIPath)), ClockLookFrom(settings)),
      window_(window ? std::move(window)
                     : DesktopWidgetWindow::Create(QStringLiteral("FormClock"),
                                                   QStringLiteral("クロック"))) {
  // The size comes from the settings; move mode only moves the clock.
  window_->setResizable(false);
  window_->onMoved = [this](const QRect&) { place_.takeUserPlace(*window_); };
  window_->onCloseRequested = [this] {
    Hide();
    if (onClosed) onClosed();
  };
  ReadIni();
  // One wake a second, on time: a coarse timer may be late by a twentieth of its interval.
  Timer1.setSingleShot(true);
  Timer1.setTimerType(Qt::PreciseTimer);
  QObject::connect(&Timer1, &QTimer::timeout, &Timer1, [this] { Timer1Timer(); });
}

TFormClock::~TFormClock() {
  Timer1.stop();
  window_->onCloseRequested = nullptr;
  if (backdrop_ != nullptr) backdrop_->clock_ = nullptr;
  window_->setBackdrop(nullptr);
}

void TFormClock::SetBackdrop(TFormClockTransparent* backdrop) {
  backdrop_ = backdrop;
  window_->setBackdrop(backdrop != nullptr ? &backdrop->Window() : nullptr);
  if (backdrop_ != nullptr) backdrop_->Place(Geometry());
}

bool TFormClock::BackdropInUse() const {
  return backdrop_ != nullptr && settings_.ClockTransparentValue < 100;
}

QRect TFormClock::Geometry() const {
  return window_->geometry();
}

void TFormClock::ReadIni() {
  const IniFile ini(settings_.INIPath + settings_.INIFile);
  const QRect screen = PrimaryWidgetScreen();
  // trunc(width × 0.65) and trunc(height × 0.55), as doubles, like the configuration's other
  // screen fractions.
  const int left =
      ini.readInteger(kSection, "Left", screen.x() + static_cast<int>(screen.width() * 0.65));
  const int top =
      ini.readInteger(kSection, "Top", screen.y() + static_cast<int>(screen.height() * 0.55));
  const int size = layers_.Look().ClockSize;
  place_.setSaved(QRect(left, top, size, size));
  Place();
}

void TFormClock::Place() {
  place_.place(*window_);
  if (backdrop_ != nullptr) backdrop_->Place(Geometry());
}

bool TFormClock::WriteIni() {
  place_.takeUserPlace(*window_);
  const QRect g = place_.saved();
  return WriteConfiguration(settings_, box_, [&](IniFile& ini) {
    ini.replaceSection(kSection, {{"Left", std::to_string(g.x())}, {"Top", std::to_string(g.y())}});
  });
}

void TFormClock::Show() {
  if (!window_->isVisible()) Place();
  if (!(ClockLookFrom(settings_) == layers_.Look())) Redraw();
  if (BackdropInUse() && !window_->moveMode()) backdrop_->Show();
  if (window_->isVisible()) return;
  // Drawn before it appears, so the first thing seen is the current time.
  DrawAll();
  window_->show();
  ScheduleTick(DecodeDateTime(clock_.now()).millisecond);
}

void TFormClock::Hide() {
  if (!window_->isVisible()) return;
  if (window_->moveMode()) LeaveMoveMode(false);
  WriteIni();
  if (backdrop_ != nullptr) backdrop_->Hide();
  window_->hide();
  // Nothing to keep up while nobody sees it; Show draws the current time at once.
  Timer1.stop();
}

bool TFormClock::Visible() const {
  return window_->isVisible();
}

void TFormClock::SetMoveMode(bool on) {
  if (on == window_->moveMode()) return;
  if (!on) {
    LeaveMoveMode(true);
    return;
  }
  if (backdrop_ != nullptr) backdrop_->Hide();
  window_->setMoveMode(true);
  if (settings_.ClockTransparentOnMove) window_->setSeeThrough(false);
}

bool TFormClock::MoveMode() const {
  return window_->moveMode();
}

void TFormClock::LeaveMoveMode(bool showAgain) {
  place_.leaveMoveMode(*window_);
  window_->setSeeThrough(true);
  if (!showAgain) return;
  if (BackdropInUse()) backdrop_->Show();
  window_->show();
}

void TFormClock::SaveOnExit() {
  if (window_->moveMode()) LeaveMoveMode(false);
  WriteIni();
}

void TFormClock::ChangeSize() {
  if (window_->moveMode()) {
    LeaveMoveMode(window_->isVisible());
    if (onMoveModeLeft) onMoveModeLeft();
  }
  const ClockLook look = ClockLookFrom(settings_);
  const QRect saved = place_.saved();
  const WindowRect placed = KeepCentre({saved.x(), saved.y(), saved.width(), saved.height()},
                                       look.ClockSize, look.ClockSize);
  place_.setSaved(QRect(placed.left, placed.top, placed.width, placed.height));
  Place();
  layers_.SetLook(look);
  DrawAll();
}

void TFormClock::Redraw() {
  const ClockLook look = ClockLookFrom(settings_);
  if (look.ClockSize != layers_.Look().ClockSize) {
    ChangeSize();
    return;
  }
  layers_.SetLook(look);
  ApplyBackdrop();
  DrawAll();
}

void TFormClock::KeepOnScreens() {
  // A rescued place is only shown: the saved one stays for the monitor's return.
  Place();
}

void TFormClock::ApplyBackdrop() {
  if (backdrop_ == nullptr) return;
  backdrop_->ApplyOpacity();
  // Like the calendar's: no backdrop means none on the screen now, not at the next showing.
  if (!window_->isVisible() || window_->moveMode()) return;
  if (BackdropInUse()) {
    backdrop_->Show();
  } else {
    backdrop_->Hide();
  }
}

std::int32_t TFormClock::CountHands() const {
  return tapestra::CountHands(PrepareHandsData(settings_.INIPath));
}

void TFormClock::DrawAll() {
  HourOld = MinOld = SecOld = -1;
  DrawTime();
}

void TFormClock::ScheduleTick(int millisecond) {
  if (!window_->isVisible()) return;
  // A millisecond past the turn, so the new second is surely there when the tick runs.
  Timer1.start(1000 - millisecond + 1);
}

void TFormClock::Timer1Timer() {
  // A look changed in the model without a word to the clock (the second hand's colour).
  if (!(ClockLookFrom(settings_) == layers_.Look())) {
    Redraw();
    return;
  }
  DrawTime();
}

void TFormClock::DrawTime() {
  const DateTimeParts now = DecodeDateTime(clock_.now());
  ScheduleTick(now.millisecond);
  Hour = now.hour;
  Min = now.minute;
  Sec = now.second;
  // The hour is compared too: a change of time zone can move it alone.
  const bool hands = Hour != HourOld || Min != MinOld;
  const bool second = Sec != SecOld;
  if (!hands && !second) return;
  if (hands) {
    layers_.DrawHourAndMinute(Hour, Min);
    HourOld = Hour;
    MinOld = Min;
  }
  if (layers_.Look().ShowDigit) layers_.DrawDigit(Hour, Min, Sec);
  if (second) {
    layers_.DrawSecond(Sec);
    SecOld = Sec;
  }
  window_->setPicture(layers_.Composed());
}

}  // namespace tapestra
