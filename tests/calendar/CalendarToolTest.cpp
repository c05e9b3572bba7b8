// tapestra-calendar as a process: what each command prints, and its exit status. It runs
// without a display and without QT_QPA_PLATFORM: render must go offscreen by itself.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/TempDir.h"
#include "support/ToolRun.h"

namespace tapestra {
namespace {

using test::TempDir;

using test::ToolRun;

ToolRun Tool(const std::vector<std::string>& args) {
  return test::RunTool(TAPESTRA_CALENDAR_TOOL, args,
                       "env -u QT_QPA_PLATFORM -u DISPLAY -u WAYLAND_DISPLAY ");
}

// Width and height from a PNG's header; 0 x 0 when the file is not a PNG.
std::pair<int, int> PngSize(const std::string& path) {
  const std::vector<std::uint8_t> b = test::ReadBytes(path);
  if (b.size() < 24 || b[1] != 'P' || b[2] != 'N' || b[3] != 'G') return {0, 0};
  auto be32 = [&](std::size_t at) {
    return b[at] << 24 | b[at + 1] << 16 | b[at + 2] << 8 | b[at + 3];
  };
  return {be32(16), be32(20)};
}

struct ToolCase {
  const char* name;
  std::vector<std::string> args;  // "@OUT" is the picture path, "@INI" the settings file
  int status;
  std::string out;  // exactly, or, when contains is set, a part of it
  bool contains = false;
};

class CalendarTool : public testing::TestWithParam<ToolCase> {
 protected:
  TempDir temp_;
};

TEST_P(CalendarTool, PrintsAndExits) {
  const ToolCase& c = GetParam();
  const std::string out = temp_.file("month.png");
  const std::string ini = temp_
                              .write("t.ini",
                                     "[Calendar]\nMondayStart=1\n[Settings]\nCalendarGengo=1\n"
                                     "[SpecialDays]\n0=8/x,Oops\n")
                              .string();
  std::vector<std::string> args = c.args;
  for (std::string& a : args) {
    if (a == "@OUT") a = out;
    if (a == "@INI") a = ini;
  }
  const ToolRun run = Tool(args);
  EXPECT_EQ(run.status, c.status) << run.out;
  if (c.contains) {
    EXPECT_NE(run.out.find(c.out), std::string::npos) << run.out;
  } else {
    EXPECT_EQ(run.out, c.out);
  }
  if (!args.empty() && args[0] == "render" && c.status != 2) {
    EXPECT_EQ(PngSize(out), std::make_pair(384, 216)) << "the picture is written";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Commands, CalendarTool,
    testing::Values(
        ToolCase{"Gengo", {"gengo", "2019"}, 0, "平成 31 年\n"},
        ToolCase{"GengoBeforeEras", {"gengo", "1800"}, 0, " 年\n"},
        ToolCase{"HolidaysInTableOrder",
                 {"holidays", "2019"},
                 0,
                 "2019-04-29\t昭和の日\n2019-04-30\t国民の休日\n2019-05-01\t即位の礼\n"
                 "2019-05-02\t国民の休日\n2019-05-03\t憲法記念日\n",
                 true},
        ToolCase{"HolidaysFromDecemberToJanuary",
                 {"holidays", "2018"},
                 0,
                 "2017-12-23\t天皇誕生日\n2018-01-01\t元日\n",
                 true},
        ToolCase{"MonthOfFourRows",
                 {"month", "2026", "2"},
                 0,
                 "1 2 3 4 5 6 7\n8 9 10 11 12 13 14\n15 16 17 18 19 20 21\n22 23 24 25 26 27 28\n"
                 ". . . . . . .\n. . . . . . .\nweeks 4\n"},
        ToolCase{"MonthFromMonday",
                 {"month", "2021", "8", "--monday"},
                 0,
                 ". . . . . . 1\n2 3 4 5 6 7 8\n9 10 11 12 13 14 15\n16 17 18 19 20 21 22\n"
                 "23 24 25 26 27 28 29\n30 31 . . . . .\nweeks 6\n"},
        ToolCase{"SpecialWithCaption",
                 {"special", "2021-12-25", "12/24,Eve", " 12/25 , Xmas "},
                 0,
                 "true\tXmas\n"},
        ToolCase{"SpecialWithoutCaption", {"special", "2021-12-25", "12/25"}, 0, "true\t\n"},
        ToolCase{"NotSpecial", {"special", "2021-12-25", "2020/12/25,Old"}, 0, "false\n"},
        ToolCase{
            "SpecialNotANumber", {"special", "2021-12-25", "12/x,Bad"}, 1, "「12/x,Bad」", true},
        ToolCase{"Render", {"render", "2021-08-09", "384x216", "@OUT"}, 0, "weeks 5\n"},
        // The file's Calendar section starts weeks on Monday; its bad special day stops the
        // drawing after the weekday row.
        ToolCase{"RenderWithSettings",
                 {"render", "2021-08-09", "384x216", "@OUT", "--ini", "@INI"},
                 1,
                 "weeks 0\n"},
        ToolCase{"NoCommand", {}, 2, ""}, ToolCase{"UnknownCommand", {"fly", "2021"}, 2, ""},
        ToolCase{"YearNotANumber", {"holidays", "20x1"}, 2, ""},
        ToolCase{"YearZero", {"gengo", "0"}, 2, ""},
        ToolCase{"ExtraArgument", {"gengo", "2021", "2022"}, 2, ""},
        ToolCase{"MonthThirteen", {"month", "2021", "13"}, 2, ""},
        ToolCase{"UnknownOption", {"month", "2021", "8", "--sunday"}, 2, ""},
        ToolCase{"NoSuchDay", {"special", "2021-02-29", "2/29"}, 2, ""},
        ToolCase{"SizeWithoutHeight", {"render", "2021-08-09", "384", "@OUT"}, 2, ""},
        ToolCase{"EmptySize", {"render", "2021-08-09", "0x216", "@OUT"}, 2, ""},
        ToolCase{"IniWithoutFile", {"render", "2021-08-09", "384x216", "@OUT", "--ini"}, 2, ""}),
    [](const testing::TestParamInfo<ToolCase>& info) { return info.param.name; });

TEST(CalendarToolSettings, CalendarSectionIsRead) {
  TempDir temp;
  const std::string ini = temp.write("t.ini", "[Calendar]\nMondayStart=1\n").string();
  const ToolRun run = Tool({"render", "2021-08-09", "384x216", temp.file("m.png"), "--ini", ini});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "weeks 6\n") << "August 2021 from Monday has six rows";
}

}  // namespace
}  // namespace tapestra
