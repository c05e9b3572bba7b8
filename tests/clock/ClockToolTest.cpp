// tapestra-clock as a process: what it prints, what it writes, how it exits.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <QColor>
#include <QImage>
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
  return test::RunTool(TAPESTRA_CLOCK_TOOL, args);
}

class ClockTool : public testing::Test {
 protected:
  ClockTool() {
    // Type 0: the mirrored example; B fails; type 1: a wide wedge pointing along the hand,
    // a needle for the second hand, and a cap.
    hands_ = temp_
                 .write("Hands.dat",
                        "[A]\nH1=0,0.5\nH2=0.3,0.1\n"
                        "[B]\nCP=x\n"
                        "[WedgeX]\nCP=0.1\n"
                        "H1=1.5707963267948966,0.2\nH2=0.25,0.9\nH3=6.033185307179586,0.9\n"
                        "H4=4.71238898038469,0.2\n"
                        "M1=1.5707963267948966,0.2\nM2=0.25,0.9\nM3=6.033185307179586,0.9\n"
                        "M4=4.71238898038469,0.2\n"
                        "S1=0,1\nS2=3.141592653589793,0.1\n")
                 .string();
    ini_ = temp_
               .write("tapestra.ini",
                      "[Settings]\nClockSize=160\nHandType=1\nHandLength=100\nBGType=0\n"
                      "ColorHur=255\nColorMin=65280\nColorSec=16711680\n")
               .string();
  }
  TempDir temp_;
  std::string hands_, ini_;
};

TEST_F(ClockTool, PrintsWhatItComputes) {
  const struct {
    std::vector<std::string> args;
    const char* out;
  } cases[] = {
      {{"hands", "--hands", hands_},
       "count 3\n"
       "type 0 cap 0\nH 0,0.5 0.3,0.1 5.983185307179586,0.1\nM\nS\n"
       "type 1 cap 0.1\n"
       "H 1.5707963267948966,0.2 0.25,0.9 6.033185307179586,0.9 4.71238898038469,0.2\n"
       "M 1.5707963267948966,0.2 0.25,0.9 6.033185307179586,0.9 4.71238898038469,0.2\n"
       "S 0,1 3.141592653589793,0.1\n"},
      // 160 px, full length: 3:00 points right; the wedge's corners at 0.9 lie 0.25 rad off
      // the axis: 80 * 0.9 * cos 0.25 = 69.77, 80 * 0.9 * sin 0.25 = 17.81. Minute 0 points
      // up; second 0 up, its tail 8 below. Cap round(80 * 0.1) = 8.
      {{"points", "3:00:00", "--ini", ini_, "--hands", hands_},
       "hour 80,64 150,62 150,98 80,96\n"
       "minute 64,80 62,10 98,10 96,80\n"
       "second 80,0 80,88\n"
       "cap 72,72,88,88\n"
       "digit 48,105,64,14\n"},
      // Hand type 0 has no minute or second outline and no cap. 9:30 is 165 degrees:
      // 64 * 0.5 * 0.75 * cos 165 = -23.18, * sin 165 = 6.21.
      {{"points", "09:30:15", "--hands", hands_},
       "hour 41,58 59,64 60,61\nminute\nsecond\ndigit 38,84,51,12\n"},
  };
  for (const auto& c : cases) {
    const ToolRun run = Tool(c.args);
    EXPECT_EQ(run.status, 0) << c.args[0];
    EXPECT_EQ(run.out, c.out) << c.args[0];
  }
}

TEST_F(ClockTool, ExitStatus) {
  const std::string out = temp_.file("out.png");
  const struct {
    std::vector<std::string> args;
    int status;
  } cases[] = {
      {{}, 2},
      {{"tick"}, 2},
      {{"hands", "extra"}, 2},
      {{"hands", "--ini", ini_}, 2},
      {{"points"}, 2},
      {{"points", "24:00:00"}, 2},
      {{"points", "12:60:00"}, 2},
      {{"points", "12:00"}, 2},
      {{"points", "1:2:3", "--hands"}, 2},
      {{"render", "12:00:00"}, 2},
      {{"dial", "x", out}, 2},
      {{"dial", "5"}, 2},
      {{"dial", "22", out}, 1},
      {{"dial", "0", out}, 1},
      {{"render", "12:00:00", temp_.file("no/such/folder/out.png")}, 1},
      {{"hands"}, 0},
      {{"points", "23:59:59"}, 0},
  };
  for (const auto& c : cases) {
    std::string line;
    for (const auto& a : c.args) line += a + " ";
    EXPECT_EQ(Tool(c.args).status, c.status) << line;
  }
}

TEST_F(ClockTool, DialAsLoaded) {
  const std::string out = temp_.file("dial.png");
  ASSERT_EQ(Tool({"dial", "17", out}).status, 0);
  const QImage dial(QString::fromStdString(out));
  ASSERT_EQ(dial.size(), QSize(128, 128));
  EXPECT_FALSE(dial.hasAlphaChannel());
  EXPECT_EQ(dial.pixel(0, 0), qRgb(255, 255, 255));
  EXPECT_EQ(dial.pixel(64, 64), qRgb(255, 255, 255));
}

// The hands lie where points says, in their colours, over white where nothing is drawn.
TEST_F(ClockTool, RenderDrawsTheHandsAtTheirPositions) {
  const std::string out = temp_.file("clock.png");
  ASSERT_EQ(Tool({"render", "3:00:30", out, "--ini", ini_, "--hands", hands_}).status, 0);
  const QImage clock(QString::fromStdString(out));
  ASSERT_EQ(clock.size(), QSize(160, 160));
  EXPECT_EQ(clock.pixel(2, 2), qRgb(255, 255, 255));
  EXPECT_EQ(clock.pixel(120, 80), qRgb(255, 0, 0));  // hour, to the right
  EXPECT_EQ(clock.pixel(80, 40), qRgb(0, 255, 0));   // minute, up
  EXPECT_EQ(clock.pixel(80, 85), qRgb(0, 0, 255));   // the cap over the centre, blue
  EXPECT_EQ(clock.pixel(150, 80), qRgb(0, 0, 0));    // the hour hand's outline at its tip
}

}  // namespace
}  // namespace tapestra
