// Section Calendar: defaults within the primary screen, reading, and the written key order.

#include <gtest/gtest.h>

#include "calendar/CalendarLook.h"

namespace tapestra {
namespace {

TEST(CalendarSection, DefaultsComeFromTheScreen) {
  struct Case {
    ScreenArea screen;
    int left, top, w, h;
  };
  for (const Case& c :
       {Case{{0, 0, 1920, 1080}, 1440, 702, 384, 216}, Case{{0, 0, 1366, 768}, 1024, 499, 273, 153},
        Case{{0, 0, 3840, 2160}, 2880, 1404, 768, 432},
        Case{{1920, -200, 1366, 768}, 2944, 299, 273, 153}}) {
    const CalendarSection s = ReadCalendarSection(IniFile::FromContent("x.ini", ""), c.screen);
    EXPECT_EQ(s.Left, c.left);
    EXPECT_EQ(s.Top, c.top);
    EXPECT_EQ(s.Width, c.w);
    EXPECT_EQ(s.Height, c.h);
  }
  const CalendarLook look =
      ReadCalendarSection(IniFile::FromContent("x.ini", ""), {0, 0, 1920, 1080}).look;
  EXPECT_EQ(look.DayColor, 8388608);
  EXPECT_EQ(look.SaturdayColor, 16711680);
  EXPECT_EQ(look.HolidayColor, 8388736);
  EXPECT_TRUE(look.TodayFrame);
  EXPECT_EQ(look.FontLimit, 24);
  EXPECT_FLOAT_EQ(look.ExtraMonthSize, 0.9f);
}

TEST(CalendarSection, ReadsItsKeys) {
  const IniFile ini = IniFile::FromContent(
      "x.ini",
      "[calendar]\nLeft=-5\nTop=7\nWidth=300\nHeight=x\nColorSunday=123\nTransparentColor=0\n"
      "MondayStart=2\nTodayFrame=0\nFontLimit=300\nExtraMonthSize=75\n");
  const CalendarSection s = ReadCalendarSection(ini, {0, 0, 1920, 1080});
  EXPECT_EQ(s.Left, -5);
  EXPECT_EQ(s.Top, 7);
  EXPECT_EQ(s.Width, 300);
  EXPECT_EQ(s.Height, 216) << "a malformed number reads as the default";
  EXPECT_EQ(s.look.SundayColor, 123);
  EXPECT_EQ(s.TransparentColor, 0);
  EXPECT_TRUE(s.look.MondayStart);
  EXPECT_FALSE(s.look.TodayFrame);
  EXPECT_EQ(s.look.FontLimit, 44) << "a byte keeps the low 8 bits";
  EXPECT_FLOAT_EQ(s.look.ExtraMonthSize, 0.75f);
}

TEST(CalendarSection, WritesEveryKeyInOrderWithHundredthsRoundedToEven) {
  struct Case {
    float factor;
    const char* written;
  };
  for (const Case& c :
       {Case{0.9f, "90"}, Case{0.125f, "12"}, Case{0.375f, "38"}, Case{1.5f, "150"}}) {
    CalendarSection s = DefaultCalendarSection({0, 0, 1920, 1080});
    s.look.ExtraMonthSize = c.factor;
    IniFile ini = IniFile::FromContent("x.ini", "[Calendar]\nStale=1\n");
    WriteCalendarSection(ini, s);
    EXPECT_EQ(ini.content(),
              std::string("[Calendar]\nLeft=1440\nTop=702\nWidth=384\nHeight=216\nColorMonth=0\n"
                          "ColorDay=8388608\nColorSunday=255\nColorSaturday=16711680\n"
                          "ColorWeekday=0\nColorHoliday=8388736\nColorSpecial=17919\n"
                          "ColorToday=36095\nTransparentColor=16777215\nMondayStart=0\n"
                          "TodayFrame=1\nFontLimit=24\nExtraMonthSize=") +
                  c.written + "\n");
  }
}

}  // namespace
}  // namespace tapestra
