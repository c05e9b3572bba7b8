#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "clock/ClockDrawing.h"
#include "platform/canvas/RecordingCanvas.h"
#include "platform/system/IniFile.h"

namespace tapestra {

void PrintTo(const CanvasPoint& p, std::ostream* os) {
  *os << "(" << p.x << "," << p.y << ")";
}

namespace {

// Hand type 0: a tip on the axis at full length and a tail behind the centre at a fifth;
// type 1: points whose products land exactly on halves, for the rounding; both with caps.
HandTables TestHands() {
  return ReadHandsData(IniFile::FromContent("/nonexistent/Hands.dat",
                                            "[LineX]\n"
                                            "H1=0,1\nH2=3.141592653589793,0.2\n"
                                            "M1=0,1\nS1=0,1\nCP=0.1\n"
                                            "[HalvesX]\n"
                                            "H1=0,0.0390625\nH2=0,0.0546875\n"
                                            "M1=0,0.0390625\nS1=0,1\nCP=0.0390625\n"));
}

ClockLook Look(int size, int handLength, int handType = 0) {
  ClockLook look;
  look.ClockSize = size;
  look.HandLength = handLength;
  look.HandType = handType;
  return look;
}

struct PointsCase {
  const char* name;
  int size;
  int handLength;
  int handType;
  char hand;     // 'h', 'm' or 's'
  double value;  // hour with fraction, minute or second
  std::vector<CanvasPoint> expected;
};

class ClockHandPoints : public testing::TestWithParam<PointsCase> {};

TEST_P(ClockHandPoints, MatchWorkedValues) {
  const PointsCase& c = GetParam();
  ClockFace face(TestHands());
  face.SetClientSize(c.size, c.size);
  const ClockLook look = Look(c.size, c.handLength, c.handType);
  const auto points = c.hand == 'h'   ? face.HourPositions(c.value, look)
                      : c.hand == 'm' ? face.MinutePositions(c.value, look)
                                      : face.SecondPositions(c.value, look);
  EXPECT_EQ(points, c.expected);
}

// Worked by hand: x = round(cos(a) * cw * len * scale) + cw, y = round(-sin(a) * ch * len *
// scale) + ch, with a = (15 - hour) / 6 * pi or (75 - minute) / 30 * pi.
const PointsCase kPoints[] = {
    // 3:00 points right; the tail (angle pi) lies 0.2 * 64 * 0.75 = 9.6 to the left.
    {"ThreeOClock128", 128, 75, 0, 'h', 3, {{112, 64}, {54, 64}}},
    // 9:00 points left.
    {"NineOClock128", 128, 75, 0, 'h', 9, {{16, 64}, {74, 64}}},
    // 12:30 is 75 degrees: cos 0.258819 * 48 = 12.42, sin 0.965926 * 48 = 46.36; the tail
    // -2.48 and 9.27.
    {"HalfPastTwelve128", 128, 75, 0, 'h', 12.5, {{76, 18}, {62, 73}}},
    {"HalfPastMidnight128", 128, 75, 0, 'h', 0.5, {{76, 18}, {62, 73}}},
    // 4:20 = 4.333…: 45 degrees below the x axis is 4:30; here 40 degrees: 0.766044 * 80,
    // 0.642788 * 80 at 160 px and full length.
    {"TwentyPastFour160", 160, 100, 0, 'h', 4 + 20 / 60.0, {{141, 131}, {68, 70}}},
    {"MinuteZero128", 128, 75, 0, 'm', 0, {{64, 16}}},
    {"MinuteFortyFive96", 96, 75, 0, 'm', 45, {{12, 48}}},
    {"SecondFifteen96", 96, 100, 0, 's', 15, {{96, 48}}},
    // A hand length of 20 leaves a fifth: 80 * 0.2 = 16.
    {"ShortHand160", 160, 20, 0, 'm', 0, {{80, 64}}},
    // 64 * 5/128 = 2.5 rounds to 2 and 64 * 7/128 = 3.5 to 4; to the left -2.5 to -2.
    {"TiesToEvenRight", 128, 100, 1, 'h', 3, {{66, 64}, {68, 64}}},
    {"TiesToEvenLeft", 128, 100, 1, 'h', 9, {{62, 64}, {60, 64}}},
    // 48 * 5/128 = 1.875 at minute 15.
    {"TiesNotInvolved96", 96, 100, 1, 'm', 15, {{50, 48}}},
    // No hand type 2 or -1: nothing to draw, nothing read.
    {"HandTypeBeyondTables", 128, 75, 2, 'h', 3, {}},
    {"NegativeHandType", 128, 75, -1, 's', 3, {}},
};

INSTANTIATE_TEST_SUITE_P(Cases, ClockHandPoints, testing::ValuesIn(kPoints),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ClockDrawing, HandLayerIsClearedThenFilledAndOutlined) {
  ClockFace face(TestHands());
  face.SetClientSize(128, 128);
  ClockLook look = Look(128, 75);
  look.ColorHur = 0x123456;
  RecordingCanvas layer(128, 128);
  face.PutTanshin(layer, 3, look);
  EXPECT_EQ(layer.LinesStartingWith("fill"),
            (std::vector<std::string>{"fill 0 0 128 128 brush=none"}));
  EXPECT_EQ(layer.LinesStartingWith("polygon"),
            (std::vector<std::string>{"polygon 112,64 54,64 brush=1193046 pen=0"}));
  // Cleared first, then drawn; the hour layer has no cap.
  std::vector<std::string> shapes;
  for (const std::string& line : layer.Lines()) {
    if (line.rfind("fill", 0) == 0 || line.rfind("polygon", 0) == 0 ||
        line.rfind("ellipse", 0) == 0) {
      shapes.push_back(line.substr(0, line.find(' ')));
    }
  }
  EXPECT_EQ(shapes, (std::vector<std::string>{"fill", "polygon"}));
}

TEST(ClockDrawing, MissingHandTypeOnlyClearsTheLayer) {
  for (const HandTables& hands : {HandTables{}, TestHands()}) {
    ClockFace face(hands);
    RecordingCanvas layer(128, 128);
    face.PutByoshin(layer, 10, Look(128, 75, 7));
    EXPECT_EQ(layer.LinesStartingWith("fill"),
              (std::vector<std::string>{"fill 0 0 128 128 brush=none"}));
    EXPECT_TRUE(layer.LinesStartingWith("polygon").empty());
    EXPECT_TRUE(layer.LinesStartingWith("ellipse").empty());
  }
}

// The cap is round(cw * radius) around the centre whatever the hand length, drawn after the
// second hand in its colour with a black outline.
TEST(ClockDrawing, CapIgnoresHandLength) {
  struct {
    int size, handLength, handType;
    const char* ellipse;
  } cases[] = {
      {160, 20, 0, "ellipse 72 72 88 88 brush=16711680 pen=0"},
      {160, 100, 0, "ellipse 72 72 88 88 brush=16711680 pen=0"},
      {96, 75, 0, "ellipse 43 43 53 53 brush=16711680 pen=0"},   // 48 * 0.1 = 4.8
      {128, 75, 1, "ellipse 62 62 66 66 brush=16711680 pen=0"},  // 64 * 5/128 = 2.5 -> 2
  };
  for (const auto& c : cases) {
    ClockFace face(TestHands());
    face.SetClientSize(c.size, c.size);
    RecordingCanvas layer(c.size, c.size);
    face.PutByoshin(layer, 0, Look(c.size, c.handLength, c.handType));
    ASSERT_GE(layer.Lines().size(), 2u);
    EXPECT_EQ(layer.Lines().back(), c.ellipse) << c.size << " " << c.handLength;
    EXPECT_EQ(layer.LinesStartingWith("polygon").size(), 1u);
  }
  ClockFace noCap(ReadHandsData(IniFile::FromContent("/x", "[AX]\nS1=0,1\n")));
  EXPECT_FALSE(noCap.Cap(Look(128, 75)).has_value());
}

TEST(ClockDrawing, ReadOutBoxForTheThreeSizes) {
  EXPECT_EQ(DigitBoxFor(96, 96), (DigitBox{29, 63, 38, 9}));
  EXPECT_EQ(DigitBoxFor(128, 128), (DigitBox{38, 84, 51, 12}));
  EXPECT_EQ(DigitBoxFor(160, 160), (DigitBox{48, 105, 64, 14}));
  ClockFace face;
  face.SetClientSize(96, 96);
  EXPECT_EQ(face.Digit(), (DigitBox{29, 63, 38, 9}));
  EXPECT_EQ(face.Center_W(), 48);
  EXPECT_EQ(face.Center_H(), 48);
}

// The recording canvas measures "HH:mm:ss" as 4 x the cell height wide.
TEST(ClockDrawing, ReadOutShrinksTheFontUntilTheTextFits) {
  struct {
    int width, height;
    TColor fontColor;
    const char* fill;
    const char* text;
  } cases[] = {
      // 36 fits 38 at once: x = 1, y = 0.
      {38, 9, 255, "fill 0 0 38 9 brush=none",
       "text 1 0 \"09:05:07\" font=Mono 9 bold color=255 brush=none"},
      // 36 and 32 do not fit 30; 28 does at height 7: x = 1, y = 1.
      {30, 9, 0, "fill 0 0 30 9 brush=none",
       "text 1 1 \"09:05:07\" font=Mono 7 bold color=0 brush=none"},
      // White digits on a black box.
      {64, 14, 0xFFFFFF, "fill 0 0 64 14 brush=0",
       "text 4 0 \"09:05:07\" font=Mono 14 bold color=16777215 brush=0"},
      // Nothing fits: one pixel is the floor, and x = (3 - 4) / 2 truncates toward zero.
      {3, 4, 0, "fill 0 0 3 4 brush=none",
       "text 0 1 \"09:05:07\" font=Mono 1 bold color=0 brush=none"},
  };
  for (const auto& c : cases) {
    ClockFace face;
    ClockLook look;
    look.ClockFontName = "Mono";
    look.ClockFontBold = true;
    look.ClockFontColor = c.fontColor;
    RecordingCanvas box(c.width, c.height);
    face.PutDigit(box, 9, 5, 7, look);
    EXPECT_EQ(box.LinesStartingWith("fill"), (std::vector<std::string>{c.fill}));
    EXPECT_EQ(box.LinesStartingWith("text"), (std::vector<std::string>{c.text}));
  }
}

TEST(ClockDrawing, AnglesAndHourValue) {
  EXPECT_EQ(HourHandAngle(3), 2 * kPi);
  EXPECT_EQ(MinuteHandAngle(15), 2 * kPi);
  EXPECT_EQ(SecondHandAngle(0), 2.5 * kPi);
  EXPECT_EQ(HourHandValue(15, 30), 3.5);
  EXPECT_EQ(HourHandValue(12, 0), 12);
  EXPECT_EQ(HourHandValue(0, 45), 0.75);
  EXPECT_EQ(HourHandValue(23, 59), 11 + 59 / 60.0);
}

TEST(ClockDrawing, DialNumbers) {
  EXPECT_FALSE(HasDial(0));
  EXPECT_TRUE(HasDial(1));
  EXPECT_TRUE(HasDial(21));
  EXPECT_FALSE(HasDial(22));
  EXPECT_FALSE(HasDial(-1));
}

TEST(ClockDrawing, SizeChangeKeepsTheCentre) {
  const WindowRect at{100, 200, 128, 128};
  EXPECT_EQ(KeepCentre(at, 160, 160), (WindowRect{84, 184, 160, 160}));
  EXPECT_EQ(KeepCentre(WindowRect{84, 184, 160, 160}, 128, 128), at);
  EXPECT_EQ(KeepCentre(at, 96, 96), (WindowRect{116, 216, 96, 96}));
  // Odd differences truncate toward zero both ways.
  EXPECT_EQ(KeepCentre(at, 97, 99), (WindowRect{115, 214, 97, 99}));
  EXPECT_EQ(KeepCentre(WindowRect{100, 200, 97, 97}, 128, 128), (WindowRect{85, 185, 128, 128}));
}

// Hand-edited numbers of any size give coordinates a canvas can take.
TEST(ClockDrawing, HugeValuesStayBounded) {
  const HandTables hands =
      ReadHandsData(IniFile::FromContent("/x", "[AX]\nH1=0,1e300\nH2=2,-1e300\nCP=1e300\n"));
  ClockFace face(hands);
  for (const int length : {75, 2147483647, -2147483647, 0}) {
    for (const auto& p : face.HourPositions(3, Look(128, length))) {
      EXPECT_LE(std::abs(p.x), (1 << 20) + 64);
      EXPECT_LE(std::abs(p.y), (1 << 20) + 64);
    }
  }
  const auto cap = face.Cap(Look(128, 75));
  ASSERT_TRUE(cap.has_value());
  EXPECT_EQ(cap->right, 64 + (1 << 20));
  EXPECT_EQ(ClampClockSize(100000), kMaxClockSize);
  EXPECT_EQ(ClampClockSize(-5), kMinClockSize);
  EXPECT_EQ(ClampClockSize(160), 160);
}

}  // namespace
}  // namespace tapestra
