#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/DateTime.h"
#include "calendar/CalendarLook.h"
#include "calendar/UnitMakeCalendar.h"
#include "platform/canvas/Canvas.h"

namespace tapestra {

// The settings-model fields the calendar drawing reads (section Settings and the special
// days); the defaults are those of a missing configuration.
struct CalendarOptions {
  std::string CalendarFontName = "Courier";
  std::string CalendarHolidayFontName = "Courier";
  bool CalendarGengo = false;
  std::uint8_t CalendarMonthStyleIndex = 0;
  bool CalendarMonthBold = false;
  std::uint8_t CalendarDayStyleIndex = 0;
  bool CalendarDayBold = false;
  bool CalendarDateBold = false;
  bool CalendarShowHoliday = true;
  bool CalendarShowOtherMonth = true;
  std::vector<std::string> SpecialDays;
};

struct Settings;
// The fields of the settings model that the drawing reads.
CalendarOptions CalendarOptionsFrom(const Settings& settings);

struct CalendarDrawing {
  // Week rows that hold days of the shown month (4 to 6); the backdrop covers them.
  std::uint8_t Weeks = 0;
  // The date the picture was built for; the main timer rebuilds when today differs.
  TDateTime CurrentDate = 0;
  // The caption found by the last special-day test.
  std::string SpecialDayCaption;
  // A special-day entry that could not be read: the drawing stopped at the first day cell,
  // after the title and the weekday names.
  std::optional<BadSpecialDay> bad;
};

// Draws the month of today onto the whole canvas: title with month name, year and
// optionally the era, weekday names, and the week rows coloured by kind of day, with
// holiday names when there is room. The canvas is first cleared to see-through, and texts have no
// background.
CalendarDrawing SetCalendar(Canvas& canvas, TDateTime today, const CalendarLook& look,
                            const CalendarOptions& options);

}  // namespace tapestra
