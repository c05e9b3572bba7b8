#include "calendar/CalendarLook.h"

#include <cmath>
#include <string>

namespace tapestra {
namespace {

constexpr const char* kSection = "Calendar";

// The colour keys in the order they are written, with their fields.
struct ColourKey {
  const char* name;
  TColor CalendarLook::*field;
};
constexpr ColourKey kColourKeys[] = {
    {"ColorMonth", &CalendarLook::MonthColor},     {"ColorDay", &CalendarLook::DayColor},
    {"ColorSunday", &CalendarLook::SundayColor},   {"ColorSaturday", &CalendarLook::SaturdayColor},
    {"ColorWeekday", &CalendarLook::WeekdayColor}, {"ColorHoliday", &CalendarLook::HolidayColor},
    {"ColorSpecial", &CalendarLook::SpecialColor}, {"ColorToday", &CalendarLook::TodayColor},
};

const char* BoolText(bool value) {
  return value ? "1" : "0";
}

}  // namespace

CalendarSection DefaultCalendarSection(const ScreenArea& primary) {
  CalendarSection section;
  section.Left = primary.left + static_cast<int>(primary.width * 0.75);
  section.Top = primary.top + static_cast<int>(primary.height * 0.65);
  section.Width = static_cast<int>(primary.width * 0.2);
  section.Height = static_cast<int>(primary.height * 0.2);
  return section;
}

CalendarSection ReadCalendarSection(const IniFile& ini, const ScreenArea& primary) {
  CalendarSection s = DefaultCalendarSection(primary);
  s.Left = ini.readInteger(kSection, "Left", s.Left);
  s.Top = ini.readInteger(kSection, "Top", s.Top);
  s.Width = ini.readInteger(kSection, "Width", s.Width);
  s.Height = ini.readInteger(kSection, "Height", s.Height);
  for (const ColourKey& key : kColourKeys) {
    s.look.*key.field = ini.readInteger(kSection, key.name, s.look.*key.field);
  }
  s.TransparentColor = ini.readInteger(kSection, "TransparentColor", s.TransparentColor);
  s.look.MondayStart = ini.readBool(kSection, "MondayStart", s.look.MondayStart);
  s.look.TodayFrame = ini.readBool(kSection, "TodayFrame", s.look.TodayFrame);
  s.look.FontLimit = static_cast<std::uint8_t>(ini.readInteger(kSection, "FontLimit", 24));
  s.look.ExtraMonthSize =
      static_cast<float>(ini.readInteger(kSection, "ExtraMonthSize", 90) / 100.0);
  return s;
}

void WriteCalendarSection(IniFile& ini, const CalendarSection& s) {
  IniEntries entries{{"Left", std::to_string(s.Left)},
                     {"Top", std::to_string(s.Top)},
                     {"Width", std::to_string(s.Width)},
                     {"Height", std::to_string(s.Height)}};
  for (const ColourKey& key : kColourKeys) {
    entries.emplace_back(key.name, std::to_string(s.look.*key.field));
  }
  entries.emplace_back("TransparentColor", std::to_string(s.TransparentColor));
  entries.emplace_back("MondayStart", BoolText(s.look.MondayStart));
  entries.emplace_back("TodayFrame", BoolText(s.look.TodayFrame));
  entries.emplace_back("FontLimit", std::to_string(s.look.FontLimit));
  // The default rounding mode rounds ties to even.
  entries.emplace_back(
      "ExtraMonthSize",
      std::to_string(std::lrint(static_cast<double>(s.look.ExtraMonthSize) * 100)));
  ini.replaceSection(kSection, entries);
}

}  // namespace tapestra
