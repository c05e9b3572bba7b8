// The month drawing's layout numbers on the recording canvas, whose text metrics are fixed:
// a character is half the font height wide (a Japanese one a whole height), as high as the
// font (16 for height 0).
//
// Most cases use a 700 x 400 picture: cells of 100 x 50, title font 40, weekday font 50,
// day-number font 50, so holiday-name mode has numbers of 37 and names of 12, and the
// neighbouring months' numbers are round(37 × 0.9f) = 33.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "calendar/CalendarDrawing.h"
#include "platform/canvas/RecordingCanvas.h"

namespace tapestra {
namespace {

TDateTime Date(const std::string& iso) {
  return EncodeDate(std::stoi(iso.substr(0, 4)), std::stoi(iso.substr(5, 2)),
                    std::stoi(iso.substr(8, 2)));
}

struct Drawn {
  RecordingCanvas canvas;
  CalendarDrawing result;

  // The text lines that draw exactly this text.
  std::vector<std::string> Texts(const std::string& text) const {
    std::vector<std::string> found;
    for (const std::string& line : canvas.LinesStartingWith("text ")) {
      if (line.find(" \"" + text + "\" ") != std::string::npos) found.push_back(line);
    }
    return found;
  }
  bool Has(const std::string& line) const {
    const auto& lines = canvas.Lines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  std::vector<std::string> TextsContaining(const std::string& part) const {
    std::vector<std::string> found;
    for (const std::string& line : canvas.LinesStartingWith("text ")) {
      if (line.find(part) != std::string::npos) found.push_back(line);
    }
    return found;
  }
};

Drawn Draw(int width, int height, const char* today, const CalendarLook& look = {},
           const CalendarOptions& options = {}) {
  Drawn drawn{RecordingCanvas(width, height), {}};
  drawn.result = SetCalendar(drawn.canvas, Date(today), look, options);
  return drawn;
}

std::string Text(int x, int y, const std::string& text, const std::string& font, TColor color) {
  return "text " + std::to_string(x) + " " + std::to_string(y) + " \"" + text + "\" font=" + font +
         " color=" + std::to_string(color) + " brush=none";
}

constexpr TColor kNavy = 0x800000, kRed = 255, kBlue = 0xFF0000, kPurple = 0x800080,
                 kSpecial = 17919;

TEST(CalendarDrawing, StartsWithTheWholePictureSeeThrough) {
  const Drawn d = Draw(703, 405, "2021-08-09");
  ASSERT_GE(d.canvas.Lines().size(), 2u);
  EXPECT_EQ(d.canvas.Lines()[0], "brush none");
  EXPECT_EQ(d.canvas.Lines()[1], "fill 0 0 703 405 brush=none");
  EXPECT_EQ(d.result.CurrentDate, Date("2021-08-09"));
}

struct TitleCase {
  const char* name;
  int width, height;
  const char* today;
  std::uint8_t monthStyle;
  bool gengo, bold;
  std::string expected;
};

class Title : public testing::TestWithParam<TitleCase> {};

TEST_P(Title, IsFittedAndCentredInRowZero) {
  const TitleCase& c = GetParam();
  CalendarOptions options;
  options.CalendarMonthStyleIndex = c.monthStyle;
  options.CalendarGengo = c.gengo;
  options.CalendarMonthBold = c.bold;
  const Drawn d = Draw(c.width, c.height, c.today, {}, options);
  EXPECT_EQ(d.canvas.LinesStartingWith("text ").at(0), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Title,
    testing::Values(
        TitleCase{"Default", 700, 400, "2021-08-09", 0, false, false,
                  Text(10, 5, "AUG, 2021", "Courier 40", 0)},
        TitleCase{"Era2019", 700, 400, "2019-05-01", 2, true, false,
                  Text(10, 5, "５月, 2019 (平成 31 年)", "Courier 40", 0)},
        // Cells of 50: margin 5, the text must be narrower than 340; 40, 35 and 30 are not.
        TitleCase{"FittedDown", 350, 400, "2021-09-15", 1, true, true,
                  Text(5, 12, "September, 2021 (令和 3 年)", "Courier 25 bold", 0)},
        // Nothing fits: the last try has height 0, the platform default (16 here).
        TitleCase{"DefaultHeight", 35, 400, "2022-01-15", 1, true, false,
                  Text(0, 17, "January, 2022 (令和 4 年)", "Courier 0", 0)}),
    [](const testing::TestParamInfo<TitleCase>& info) { return info.param.name; });

TEST(CalendarDrawing, FittingLoopsTryDownToHeightZero) {
  // Cells of 1 x 10: the day-number font never fits; its eleven tries end at 0.
  const Drawn d = Draw(7, 80, "2021-08-09");
  const auto& lines = d.canvas.Lines();
  const auto lastName =
      std::find(lines.begin(), lines.end(), Text(-5, 10, "SAT", "Courier 0", kNavy));
  ASSERT_NE(lastName, lines.end());
  std::vector<std::string> tries;
  for (auto it = lastName + 1; it != lines.end() && it->rfind("text ", 0) != 0; ++it) {
    if (it->rfind("font ", 0) == 0) tries.push_back(it->substr(5));
  }
  ASSERT_GE(tries.size(), 11u);
  std::vector<std::string> expected;
  for (int h = 10; h >= 0; --h) expected.push_back("Courier " + std::to_string(h));
  EXPECT_EQ(std::vector<std::string>(tries.begin(), tries.begin() + 11), expected);
  // At height 0 the cell is narrower than the number: it starts left of its column.
  EXPECT_TRUE(d.Has(Text(-3, 17, "1", "Courier 0", kRed)));
}

TEST(CalendarDrawing, WeekdayRow) {
  struct Case {
    int width;
    bool monday;
    std::uint8_t style;
    bool bold;
    std::string first, last;
  };
  for (const Case& c : {Case{700, false, 0, false, Text(12, 50, "SUN", "Courier 50", kNavy),
                             Text(612, 50, "SAT", "Courier 50", kNavy)},
                        Case{700, true, 1, true, Text(25, 50, "月", "Courier 50 bold", kNavy),
                             Text(625, 50, "日", "Courier 50 bold", kNavy)},
                        // Cells of 50: "WWW" must be narrower than 45, so the font goes down to 25.
                        Case{350, false, 2, false, Text(19, 50, "S", "Courier 25", kNavy),
                             Text(319, 50, "S", "Courier 25", kNavy)}}) {
    CalendarLook look;
    look.MondayStart = c.monday;
    CalendarOptions options;
    options.CalendarDayStyleIndex = c.style;
    options.CalendarDayBold = c.bold;
    const Drawn d = Draw(c.width, 400, "2021-08-09", look, options);
    const auto texts = d.canvas.LinesStartingWith("text ");
    ASSERT_GE(texts.size(), 8u);
    EXPECT_EQ(texts[1], c.first);
    EXPECT_EQ(texts[7], c.last);
  }
}

// August 2021 from Sunday: the 1st on a Sunday, 8 August (Mountain Day) a Sunday, today
// the 9th its substitute holiday; September's first days close the fifth row.
TEST(CalendarDrawing, DayCellsOfEachKindInHolidayNameMode) {
  const Drawn d = Draw(700, 400, "2021-08-09");
  EXPECT_EQ(d.result.Weeks, 5);
  for (const std::string& line : {
           Text(41, 100, "1", "Courier 37", kRed),            // Sunday
           Text(141, 100, "2", "Courier 37", 0),              // weekday
           Text(641, 100, "7", "Courier 37", kBlue),          // Saturday
           Text(41, 150, "8", "Courier 37", kPurple),         // holiday on a Sunday
           Text(32, 188, "山の日", "Courier 12", 0),          // its name at the cell bottom
           std::string("frame 129 149 170 188 brush=36095"),  // today's frame round "00"
           Text(141, 150, "9", "Courier 37", kPurple),        // today, a substitute holiday
           Text(126, 188, "振替休日", "Courier 12", 0),
           Text(231, 150, "10", "Courier 37", 0),
           Text(231, 300, "31", "Courier 37", 0),
           Text(342, 300, "1", "Courier 33 italic", 0),  // next month, smaller, italic
           Text(642, 300, "4", "Courier 33 italic", kBlue),
       }) {
    EXPECT_TRUE(d.Has(line)) << line;
  }
  EXPECT_EQ(d.TextsContaining("font=Courier 12 ").size(), 2u) << "names only for holidays";
  EXPECT_TRUE(d.Texts("5").size() == 1 && d.Texts("5")[0].find("italic") == std::string::npos)
      << "September's 5th is not drawn: the sixth row stays empty";
}

TEST(CalendarDrawing, TodayWithoutFrameIsBoldAndUnderlined) {
  CalendarLook look;
  look.TodayFrame = false;
  CalendarOptions options;
  options.CalendarDateBold = true;
  const Drawn d = Draw(700, 400, "2021-08-09", look, options);
  EXPECT_TRUE(d.canvas.LinesStartingWith("frame ").empty());
  EXPECT_TRUE(d.Has(Text(141, 150, "9", "Courier 37 bold underline", kPurple)));
  EXPECT_TRUE(d.Has(Text(231, 150, "10", "Courier 37 bold", 0)));
  EXPECT_TRUE(d.Has(Text(342, 300, "1", "Courier 33 italic", 0))) << "neighbours are not bold";
}

// Without names the numbers take the whole font height and are centred by their own height.
TEST(CalendarDrawing, WithoutHolidayNames) {
  CalendarLook tall;
  tall.FontLimit = 50;  // the number font (50) must be taller than this
  CalendarOptions hidden;
  hidden.CalendarShowHoliday = false;
  for (const Drawn& d :
       {Draw(700, 400, "2021-08-09", tall), Draw(700, 400, "2021-08-09", {}, hidden)}) {
    EXPECT_TRUE(d.Has(Text(137, 150, "9", "Courier 50", kPurple)));
    EXPECT_TRUE(d.Has("frame 123 149 177 201 brush=36095"));
    EXPECT_TRUE(d.Has(Text(339, 302, "1", "Courier 45 italic", 0)));
    EXPECT_TRUE(d.Texts("振替休日").empty());
    EXPECT_TRUE(d.Texts("山の日").empty());
  }
}

TEST(CalendarDrawing, SpecialDaysColourTheNumberAndReplaceTheName) {
  CalendarOptions options;
  options.CalendarHolidayFontName = "Noto Sans CJK JP";
  options.SpecialDays = {"8/8, Birthday ", "2021/8/3", "4/30,Eve"};
  const Drawn d = Draw(700, 400, "2021-08-09", {}, options);
  EXPECT_TRUE(d.Has(Text(41, 150, "8", "Courier 37", kSpecial)));
  EXPECT_TRUE(d.Has(Text(26, 188, "Birthday", "Noto Sans CJK JP 12", 0)));
  EXPECT_TRUE(d.Has(Text(241, 100, "3", "Courier 37", kSpecial)));
  EXPECT_EQ(d.TextsContaining("font=Noto Sans CJK JP 12").size(), 2u)
      << "a special day without a caption gets no name";
}

TEST(CalendarDrawing, NeighbouringDaysByTheirOwnKindWithoutNames) {
  CalendarOptions options;
  options.SpecialDays = {"4/30,Eve"};
  // May 2021 starts on a Saturday: 25 to 30 April fill the first row.
  const Drawn d = Draw(700, 400, "2021-05-10", {}, options);
  EXPECT_EQ(d.result.Weeks, 6);
  EXPECT_TRUE(d.Has(Text(33, 100, "25", "Courier 33 italic", kRed)));
  EXPECT_TRUE(d.Has(Text(433, 100, "29", "Courier 33 italic", kPurple)));
  EXPECT_TRUE(d.Has(Text(533, 100, "30", "Courier 33 italic", kSpecial)));
  EXPECT_TRUE(d.Texts("昭和の日").empty());
  EXPECT_TRUE(d.Texts("Eve").empty());
  EXPECT_TRUE(d.Has(Text(642, 350, "5", "Courier 33 italic", kBlue))) << "5 June";

  options.CalendarShowOtherMonth = false;
  const Drawn alone = Draw(700, 400, "2021-05-10", {}, options);
  EXPECT_TRUE(alone.TextsContaining("italic").empty());
  EXPECT_EQ(alone.result.Weeks, 6);
}

struct WeeksCase {
  const char* today;
  bool monday;
  int weeks;
};

class Weeks : public testing::TestWithParam<WeeksCase> {};

TEST_P(Weeks, CountsTheRowsOfTheMonth) {
  CalendarLook look;
  look.MondayStart = GetParam().monday;
  EXPECT_EQ(Draw(700, 400, GetParam().today, look).result.Weeks, GetParam().weeks);
}

INSTANTIATE_TEST_SUITE_P(Months, Weeks,
                         testing::Values(WeeksCase{"2026-02-10", false, 4},  // 1st on Sunday
                                         WeeksCase{"2026-02-10", true, 5},
                                         WeeksCase{"2022-01-15", false, 6},  // 1st on Saturday
                                         WeeksCase{"2021-08-09", true, 6},   // 1st on Sunday
                                         WeeksCase{"2021-08-09", false, 5}));

TEST(CalendarDrawing, BadSpecialDayStopsAfterTheWeekdayRow) {
  CalendarOptions options;
  options.SpecialDays = {"8/x,Oops"};
  const Drawn d = Draw(700, 400, "2021-08-09", {}, options);
  ASSERT_TRUE(d.result.bad.has_value());
  EXPECT_EQ(d.result.bad->entry, "8/x,Oops");
  EXPECT_NE(d.result.bad->message.find("8/x,Oops"), std::string::npos);
  EXPECT_EQ(d.canvas.LinesStartingWith("text ").size(), 8u) << "title and weekday names only";
  EXPECT_EQ(d.result.Weeks, 0);
  EXPECT_EQ(d.result.CurrentDate, Date("2021-08-09")) << "no retry on every tick";
}

}  // namespace
}  // namespace tapestra
