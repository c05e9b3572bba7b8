#pragma once

#include <cstdint>

#include "base/Colour.h"
#include "platform/system/IniFile.h"

namespace tapestra {

// How the calendar window draws its month: colours by kind of text and day, week start, the
// mark on today and the sizes of names and neighbouring days. Defaults are those of a
// configuration without a Calendar section.
struct CalendarLook {
  TColor MonthColor = 0;            // title
  TColor DayColor = 0x800000;       // weekday names (navy)
  TColor SundayColor = 255;         // red
  TColor SaturdayColor = 0xFF0000;  // blue
  TColor WeekdayColor = 0;          // other days; also holiday names and captions
  TColor HolidayColor = 0x800080;   // purple
  TColor SpecialColor = 17919;      // orange-red
  TColor TodayColor = 36095;        // the frame around today's number, dark orange
  bool MondayStart = false;
  bool TodayFrame = true;       // otherwise today is bold and underlined
  std::uint8_t FontLimit = 24;  // names only when the number font is taller than this
  float ExtraMonthSize = 0.9f;  // size factor of the neighbouring months' numbers
};

// Section Calendar of the configuration: the window's place and size, its look, and the
// backdrop colour (the settings model's AlphaBlendColor).
struct CalendarSection {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
  CalendarLook look;
  TColor TransparentColor = 0xFFFFFF;
};

// The primary screen: where it lies on the desktop and its size, in device pixels.
struct ScreenArea {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

// The defaults: the lower right of the primary screen, a fifth of its width and height.
CalendarSection DefaultCalendarSection(const ScreenArea& primary);
// Missing keys and malformed numbers read as the defaults for that screen.
CalendarSection ReadCalendarSection(const IniFile& ini, const ScreenArea& primary);
// Replaces the section with all its keys in their fixed order; "ExtraMonthSize" is written
// in hundredths, rounded to nearest with ties to even.
void WriteCalendarSection(IniFile& ini, const CalendarSection& section);

}  // namespace tapestra
