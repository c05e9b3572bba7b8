#include "settings/SettingsEditor.h"

#include <algorithm>

#include "core/ChangeHook.h"
#include "core/Configuration.h"
#include "settings/SpecialDayList.h"

namespace tapestra {
namespace {

std::uint8_t OpacityOf(int transparencyPercent) {
  return static_cast<std::uint8_t>(100 - std::clamp(transparencyPercent, 0, 100));
}

}  // namespace

ClockFont ClockFontOf(const Settings& s) {
  return {s.ClockFontName, s.ClockFontBold, s.ClockFontItalic, s.ClockFontUnderline,
          s.ClockFontStrikeOut};
}

SettingsEditor::SettingsEditor(Settings& settings, SettingsEffects& effects, const Clock& clock,
                               MessageBox& box)
    : settings_(settings), effects_(effects), clock_(clock), box_(box) {}

void SettingsEditor::SetWallpaperStyle(int index) {
  if (index < 0) return;  // nothing chosen keeps the style
  settings_.WallpaperStyleNo = static_cast<std::uint8_t>(index);
  settings_.WallPaperStyle = WallPaperStyleFor(index);
  if (!settings_.CurrentPicture.empty()) effects_.ChangeWallpaper(settings_.CurrentPicture);
}

void SettingsEditor::SetResizeMode(const std::string& name) {
  settings_.ResizeMode = ResizeModeFromName(name);
}

std::string SettingsEditor::SetAfterChangeCommand(const std::string& command) {
  settings_.AfterChangeCommand = command;
  return SplitHookCommand(command).error;
}

void SettingsEditor::SetSingleBackground(std::optional<TColor> chosen) {
  settings_.BackgroundSingle = true;
  settings_.BackgroundBright = settings_.BackgroundDark = settings_.BackgroundAverage = false;
  if (!chosen) return;
  settings_.BackgroundColor = *chosen;
  effects_.ChangeBackground(settings_.BackgroundColor);
}

void SettingsEditor::SetPictureBackground(PictureColor which) {
  settings_.BackgroundSingle = false;
  settings_.BackgroundBright = which == PictureColor::Bright;
  settings_.BackgroundDark = which == PictureColor::Dark;
  settings_.BackgroundAverage = which == PictureColor::Average;
  if (settings_.CurrentPicture.empty()) return;
  const auto color = effects_.GetPictureColor(settings_.CurrentPicture, which);
  if (!color) return;  // the desktop keeps its colour rather than turning white
  settings_.BackgroundColor = *color;
  effects_.ChangeBackground(settings_.BackgroundColor);
}

void SettingsEditor::SetCalendarFontName(const std::string& name) {
  settings_.CalendarFontName = name;
  RedrawCalendarIfShown();
}

void SettingsEditor::SetCalendarHolidayFontName(const std::string& name) {
  settings_.CalendarHolidayFontName = name;
  RedrawCalendarIfShown();
}

void SettingsEditor::SetCalendarFlag(bool Settings::*field, bool checked) {
  settings_.*field = checked;
  RedrawCalendarIfShown();
}

void SettingsEditor::SetCalendarStyle(std::uint8_t Settings::*field, int index) {
  if (index < 0) return;
  settings_.*field = static_cast<std::uint8_t>(index);
  RedrawCalendarIfShown();
}

void SettingsEditor::SetCalendarTransparency(int percent) {
  settings_.CalendarTransparentValue = OpacityOf(percent);
  effects_.ApplyCalendarBackdrop();
  RedrawCalendarIfShown();
}

void SettingsEditor::SetCalendarColor(CalendarColor which, TColor color) {
  effects_.SetCalendarColor(which, color);
  calendarColorsChanged_ = true;
}

void SettingsEditor::SetCalendarBackdropColor(TColor color) {
  settings_.AlphaBlendColor = color;
  effects_.ApplyCalendarBackdrop();
  calendarColorsChanged_ = true;
}

void SettingsEditor::SetClockSize(int size) {
  settings_.ClockSize = size;
  if (effects_.ClockShown()) effects_.ChangeClockSize();
}

void SettingsEditor::SetBGType(int type) {
  settings_.BGType = type;
  if (effects_.ClockShown()) effects_.GetFrame();
}

void SettingsEditor::SetHandType(int type) {
  settings_.HandType = type;
  if (effects_.ClockShown()) effects_.RedrawHands();
}

void SettingsEditor::SetHandLength(int percent) {
  settings_.HandLength = percent;
  if (effects_.ClockShown()) effects_.RedrawHands();
}

void SettingsEditor::SetHandColor(TColor color) {
  settings_.ColorHur = settings_.ColorMin = color;
  if (effects_.ClockShown()) effects_.RedrawHands();
}

void SettingsEditor::SetSecondHandColor(TColor color) {
  // The second hand is drawn anew every second anyway.
  settings_.ColorSec = color;
}

void SettingsEditor::SetClockTransparency(int percent) {
  settings_.ClockTransparentValue = OpacityOf(percent);
  effects_.ApplyClockBackdrop();
}

void SettingsEditor::SetShowDigit(bool show) {
  settings_.ShowDigit = show;
  effects_.ApplyDigit();
}

void SettingsEditor::SetClockFont(const ClockFont& font) {
  settings_.ClockFontName = font.name;
  settings_.ClockFontBold = font.bold;
  settings_.ClockFontItalic = font.italic;
  settings_.ClockFontUnderline = font.underline;
  settings_.ClockFontStrikeOut = font.strikeOut;
  effects_.ApplyDigit();
}

void SettingsEditor::SetClockFontColor(TColor color) {
  settings_.ClockFontColor = color;
  effects_.ApplyDigit();
}

int SettingsEditor::AddSpecialDay(const std::string& entry) {
  const bool stopped = HasUnreadableSpecialDay(settings_.SpecialDays);
  const int row = tapestra::AddSpecialDay(settings_.SpecialDays, entry);
  RedrawCalendarAfterEdit(stopped, {entry});
  return row;
}

std::optional<int> SettingsEditor::ReplaceSpecialDay(int row, const std::string& entry) {
  if (row < 0 || static_cast<std::size_t>(row) >= settings_.SpecialDays.size()) return {};
  const bool stopped = HasUnreadableSpecialDay(settings_.SpecialDays);
  // The calendar may show the replaced day as well as the new one.
  const std::string old = settings_.SpecialDays[static_cast<std::size_t>(row)];
  const auto selected = tapestra::ReplaceSpecialDay(settings_.SpecialDays, row, entry);
  RedrawCalendarAfterEdit(stopped, {old, entry});
  return selected;
}

std::optional<int> SettingsEditor::DeleteSpecialDay(int row) {
  if (row < 0 || static_cast<std::size_t>(row) >= settings_.SpecialDays.size()) return {};
  const bool stopped = HasUnreadableSpecialDay(settings_.SpecialDays);
  const std::string old = settings_.SpecialDays[static_cast<std::size_t>(row)];
  const auto selected = tapestra::DeleteSpecialDay(settings_.SpecialDays, row);
  RedrawCalendarAfterEdit(stopped, {old});
  return selected;
}

std::optional<int> SettingsEditor::MoveSpecialDayUp(int row) {
  return tapestra::MoveSpecialDayUp(settings_.SpecialDays, row);
}

std::optional<int> SettingsEditor::MoveSpecialDayDown(int row) {
  return tapestra::MoveSpecialDayDown(settings_.SpecialDays, row);
}

int SettingsEditor::ThisYear() const {
  return DecodeDateTime(clock_.now()).year;
}

bool SettingsEditor::WriteIni() {
  const TDateTime today = clock_.now();
  const bool written = WriteConfiguration(settings_, box_, [&](IniFile& ini) {
    WriteSettingsSection(ini, settings_);
    WriteSpecialDaysSection(ini, settings_, today);
  });
  if (written && calendarColorsChanged_) {
    effects_.SaveCalendar();
    calendarColorsChanged_ = false;
  }
  return written;
}

void SettingsEditor::RedrawCalendarIfShown() {
  if (effects_.CalendarShown()) effects_.RedrawCalendar();
}

void SettingsEditor::RedrawCalendarAfterEdit(bool stoppedBefore,
                                             std::initializer_list<std::string> touched) {
  // A drawing that stopped on an unreadable entry shows no days at all, so any edit may be
  // the one that lets it finish; otherwise only this month's days can change.
  const int thisMonth = DecodeDateTime(clock_.now()).month;
  const bool redraw =
      stoppedBefore || std::any_of(touched.begin(), touched.end(), [&](const std::string& e) {
        return MonthOfSpecialDay(e) == thisMonth;
      });
  if (redraw) RedrawCalendarIfShown();
}

}  // namespace tapestra
