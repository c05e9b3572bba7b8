#pragma once

// The desktop clock window: dial, hands and read-out on a desktop widget, kept at the bottom
// of the window stack, with its position in section Clock of the configuration.

#include <QRect>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "clock/ClockDrawing.h"
#include "clock/ClockPictures.h"
#include "core/Settings.h"
#include "platform/system/Clock.h"
#include "platform/system/IniFile.h"
#include "platform/system/MessageBox.h"
#include "platform/widget/DesktopWidgetWindow.h"
#include "platform/widget/WidgetScreens.h"

namespace tapestra {

class TFormClockTransparent;

// Puts the shipped "Hands.dat" into the data folder when no file of that name is there (a
// user's file is never replaced) and gives the hand-shape file to read: the one in the folder,
// or the shipped one when the folder has none and none could be put there.
IniFile PrepareHandsData(const std::string& dataFolder);

// The desktop clock.
//
// Created once, hidden, after the main window has read the configuration; the backdrop
// (TFormClockTransparent) is created right after it and attaches itself. The clock reads its
// look from the settings model whenever it draws, so the settings dialog changes the model
// first and then calls the matching re-apply method.
//
// Typical use by the program:
//
//   FormClock = std::make_unique<TFormClock>(settings, clock, messageBox);
//   FormClockTransparent = std::make_unique<TFormClockTransparent>(*FormClock, settings);
//   FormClock->onClosed = [&] { /* clear the show and move marks of the tray menu */ };
//   FormClock->onMoveModeLeft = [&] { /* clear the move mark */ };
//   FormClock->Show();              // show command, first main-timer tick (backdrop first)
//   FormClock->SetMoveMode(on);     // move command
//   FormClock->Hide();              // show command switched off: saves the position
//   FormClock->SaveOnExit();        // exit command while the clock is shown
//
// Everything runs on the GUI thread, after the QGuiApplication exists.
class TFormClock {
 public:
  // Reads section Clock (ReadIni), prepares and reads Hands.dat in settings.INIPath, loads the
  // dial. window: the widget to draw on, for tests; by default a desktop widget window
  // captioned "FormClock".
  TFormClock(const Settings& settings, const Clock& clock, MessageBox& box,
             std::unique_ptr<DesktopWidgetWindow> window = nullptr);
  ~TFormClock();
  TFormClock(const TFormClock&) = delete;
  TFormClock& operator=(const TFormClock&) = delete;

  // Shows the clock, its backdrop first when in use (ClockTransparentValue below 100), with
  // the current time drawn, and starts the tick. Any look the model changed while the clock
  // was hidden is applied first (a new size keeps the centre). A place that lies on no screen
  // any more is moved onto the primary screen. Does nothing more when already shown.
  void Show();
  // Closes the clock: leaves move mode, saves the position (WriteIni), hides the backdrop and
  // the clock and stops the tick. Does nothing when hidden.
  void Hide();
  bool Visible() const;

  // Move mode: a frame with a caption bar (move and close, no resizing) around the unchanged
  // face; the backdrop is hidden meanwhile and, with ClockTransparentOnMove, the whole square
  // is shown opaque. Leaving removes the frame, makes see-through pixels see-through again
  // and shows backdrop and clock. Entering and leaving without dragging keeps the geometry.
  void SetMoveMode(bool on);
  bool MoveMode() const;

  // Section Clock: Left and Top; defaults 65 % and 55 % into the primary monitor, truncated.
  // ReadIni places the (hidden) window there with the size ClockSize.
  void ReadIni();
  // Replaces section Clock with the saved position (SavedPlace). When the data folder cannot
  // be made the error box is shown and false returned.
  bool WriteIni();
  // The place of section Clock, or where the user last moved the clock: also while the clock
  // is shown on the primary monitor because that place lies on no monitor now.
  QRect SavedPlace() const { return place_.saved(); }
  // The exit command while the clock is shown: leaves move mode and saves the position.
  void SaveOnExit();

  // Re-apply methods for the settings dialog, each after it changed the model:
  // ClockSize: leaves move mode first (onMoveModeLeft), keeps the centre, resizes backdrop.
  void ChangeSize();
  // Any other look (dial, hands, colours, read-out and its font): takes the whole look from
  // the model, rebuilds the layers and draws the current time. A new size goes through
  // ChangeSize. The tick does the same by itself when it finds the model changed, so a change
  // nobody announced (the second hand's colour) shows at the next second.
  void Redraw();
  // The settings dialog's names for Redraw: BGType; the hands; ShowDigit and the read-out font.
  void GetFrame() { Redraw(); }
  void RedrawHands() { Redraw(); }
  void ApplyDigit() { Redraw(); }
  // ClockTransparentValue: the backdrop's opacity, and while the clock is shown (not in move
  // mode) the backdrop shown or hidden at once as the value crosses 100.
  void ApplyBackdrop();
  // The monitors changed: onto the primary monitor if its saved place lies on none any more,
  // back to the saved place when its monitor has come back.
  void KeepOnScreens();

  // The number of sections in the hand-shape file, loading or not: the dialog offers hand
  // types 0 … CountHands() − 1.
  std::int32_t CountHands() const;

  // The tick, once a second just after the second turns, while the clock is shown: redraws
  // what the wall-clock time changed since the last drawing (hour and minute hands when the
  // hour or minute differs, second hand and read-out when the second does) and hands the
  // picture to the widget only then. Comparing the time itself, not counting ticks, keeps the
  // hands right after a sleep or a change of clock or zone. Then waits for the next second.
  void Timer1Timer();
  // Whether the tick is waiting, and how long it was set to wait (milliseconds).
  bool Ticking() const { return Timer1.isActive(); }
  int TickInterval() const { return Timer1.interval(); }

  // Called after the clock closed itself (the frame's close button in move mode): the tray
  // menu clears its show and move marks.
  std::function<void()> onClosed;
  // Called when ChangeSize left move mode: the tray menu clears its move mark.
  std::function<void()> onMoveModeLeft;

  // The frameless geometry (Left, Top, ClockSize, ClockSize), in every mode.
  QRect Geometry() const;
  DesktopWidgetWindow& Window() { return *window_; }
  const ClockFace& Face() const { return layers_.Face(); }

 private:
  friend class TFormClockTransparent;
  void SetBackdrop(TFormClockTransparent* backdrop);

  bool BackdropInUse() const;
  // Shows the window at the saved place, or on the primary monitor while that lies on none;
  // the backdrop follows.
  void Place();
  void LeaveMoveMode(bool showAgain);
  // Everything anew at the current time.
  void DrawAll();
  // What the time changed since the last drawing, handed to the widget; then the next tick.
  void DrawTime();
  // Waits for the next second, from the current one's millisecond, while the clock is shown.
  void ScheduleTick(int millisecond);

  const Settings& settings_;
  const Clock& clock_;
  MessageBox& box_;
  ClockLayers layers_;
  std::unique_ptr<DesktopWidgetWindow> window_;
  WidgetPlace place_;
  TFormClockTransparent* backdrop_ = nullptr;
  QTimer Timer1;

  // The last decoded local time, and what the layers show; -1: nothing drawn yet.
  int Hour = 0, Min = 0, Sec = 0;
  int HourOld = -1, MinOld = -1, SecOld = -1;
};

}  // namespace tapestra
