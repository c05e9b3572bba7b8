#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/Colour.h"

namespace tapestra {

// The corner colour of a picture the desktop background can take.
enum class PictureColor { Bright, Dark, Average };

// The calendar's text colours, kept by the calendar window in section Calendar: the title,
// the weekday names, the numbers of weekdays, Sundays, Saturdays, holidays and special days,
// and the frame around today.
enum class CalendarColor { Month, Day, Weekday, Sunday, Saturday, Holiday, Special, Today };

// What the display settings change outside the settings model: the wallpaper, the desktop
// colour and the two desktop widgets. The program entry implements it over the composer and
// the widget windows. The dialog changes the model first and then calls here, so every
// method reads the new values from the model.
class SettingsEffects {
 public:
  virtual ~SettingsEffects() = default;

  // Composes the picture again with the model's style and hands it to the desktop.
  virtual void ChangeWallpaper(const std::string& fileName) = 0;
  // The desktop's background colour, set and read.
  virtual void ChangeBackground(TColor color) = 0;
  virtual TColor GetBackground() = 0;
  // The bright, dark or average corner colour of a picture file; nothing when the picture
  // cannot be decoded (it has no corners to take a colour from).
  virtual std::optional<TColor> GetPictureColor(const std::string& fileName,
                                                PictureColor which) = 0;

  // The tray's calendar item is checked.
  virtual bool CalendarShown() = 0;
  // Draws the month again with the model's fonts, names and flags.
  virtual void RedrawCalendar() = 0;
  // The backdrop takes CalendarTransparentValue (opacity value × 255 / 100, truncated) and
  // AlphaBlendColor.
  virtual void ApplyCalendarBackdrop() = 0;
  virtual TColor GetCalendarColor(CalendarColor which) = 0;
  // The calendar takes the colour and redraws if it is shown.
  virtual void SetCalendarColor(CalendarColor which, TColor color) = 0;
  // Section Calendar, written by the calendar window's own writer.
  virtual void SaveCalendar() = 0;

  // The tray's clock item is checked.
  virtual bool ClockShown() = 0;
  // The number of hand shapes in the hand-shape file.
  virtual std::int32_t CountHands() = 0;
  // ClockSize: the clock takes the new size around its centre.
  virtual void ChangeClockSize() = 0;
  // BGType: the dial face.
  virtual void GetFrame() = 0;
  // HandType, HandLength, ColorHur, ColorMin: the hour and minute hands at the current time.
  virtual void RedrawHands() = 0;
  // ShowDigit and the read-out font: the read-out box shown or hidden, its font and fill.
  virtual void ApplyDigit() = 0;
  // ClockTransparentValue: the backdrop's opacity; whether it shows changes at the next
  // showing of the clock.
  virtual void ApplyClockBackdrop() = 0;
};

}  // namespace tapestra
