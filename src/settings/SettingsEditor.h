#pragma once

// What each control of the display settings does, without the window: the settings model
// changes first, then the part of the program that shows it is told (SettingsEffects).

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>

#include "core/Settings.h"
#include "platform/system/Clock.h"
#include "platform/system/MessageBox.h"
#include "settings/SettingsEffects.h"

namespace tapestra {

// The clock's read-out font as the font dialog is preset with it and gives it back; its
// colour has a swatch of its own.
struct ClockFont {
  std::string name;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
};
ClockFont ClockFontOf(const Settings& s);

class SettingsEditor {
 public:
  SettingsEditor(Settings& settings, SettingsEffects& effects, const Clock& clock, MessageBox& box);

  Settings& settings() { return settings_; }
  const Settings& settings() const { return settings_; }
  SettingsEffects& effects() { return effects_; }

  // Wallpaper: the style recomposes the current picture at once; the filter is used by the
  // next composition.
  void SetWallpaperStyle(int index);
  void SetResizeMode(const std::string& name);
  // Single background colour; chosen is the colour dialog's answer (nothing: cancelled, only
  // the mode changes).
  void SetSingleBackground(std::optional<TColor> chosen);
  // Background from the current picture's corners; without a current picture, or one that
  // cannot be decoded, only the mode.
  void SetPictureBackground(PictureColor which);

  // The command run after each change the desktop took; what is wrong with it, in the user's
  // words (empty when it can run). It is taken as typed: the next change reads it.
  std::string SetAfterChangeCommand(const std::string& command);

  // Calendar: each redraws the calendar if it is shown.
  void SetCalendarFontName(const std::string& name);
  void SetCalendarHolidayFontName(const std::string& name);
  // One of the calendar's check boxes: &Settings::CalendarGengo, …, &Settings::CalendarDateBold.
  void SetCalendarFlag(bool Settings::*field, bool checked);
  // &Settings::CalendarMonthStyleIndex or &Settings::CalendarDayStyleIndex.
  void SetCalendarStyle(std::uint8_t Settings::*field, int index);
  // The dialog shows transparency in percent; the model keeps opacity, 100 − percent.
  void SetCalendarTransparency(int percent);
  // The calendar's own colours and its backdrop's: shown at once, written with section
  // Calendar by the close button.
  void SetCalendarColor(CalendarColor which, TColor color);
  void SetCalendarBackdropColor(TColor color);

  // Clock: size, dial and hands show at once if it is shown; the second hand's colour at
  // its next second; backdrop and read-out are told in any case.
  void SetClockSize(int size);
  void SetBGType(int type);
  void SetHandType(int type);
  void SetHandLength(int percent);
  void SetHandColor(TColor color);  // hour and minute hand together
  void SetSecondHandColor(TColor color);
  void SetClockTransparency(int percent);
  void SetShowDigit(bool show);
  void SetClockFont(const ClockFont& font);
  void SetClockFontColor(TColor color);

  // Special days, row i being SpecialDays[i]. Each returns the row to select, nothing when
  // the operation does not apply; an edit touching the current month redraws the calendar,
  // and so does any edit while some entry's date does not read.
  int AddSpecialDay(const std::string& entry);
  std::optional<int> ReplaceSpecialDay(int row, const std::string& entry);
  std::optional<int> DeleteSpecialDay(int row);
  std::optional<int> MoveSpecialDayUp(int row);
  std::optional<int> MoveSpecialDayDown(int row);
  int ThisYear() const;

  // The close button: sections Settings and SpecialDays (dated entries before this month
  // dropped), and section Calendar when one of its colours changed. A data folder that
  // cannot be made gives the folder error and writes nothing.
  bool WriteIni();

 private:
  void RedrawCalendarIfShown();
  // After an edit of the special days: stoppedBefore when the list held an unreadable entry
  // before it, touched the entries removed and added.
  void RedrawCalendarAfterEdit(bool stoppedBefore, std::initializer_list<std::string> touched);

  Settings& settings_;
  SettingsEffects& effects_;
  const Clock& clock_;
  MessageBox& box_;
  bool calendarColorsChanged_ = false;
};

}  // namespace tapestra
