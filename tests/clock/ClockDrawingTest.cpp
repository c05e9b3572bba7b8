#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "clock/ClockDrawing.h"
#include "platform/IniFile.h"

namespace tapestra {

void PrintTo(const CanvasPoint& p, std::ostream* os) {
  *os << "(" << p.x << "," << p.y << ")";
}

namespace {

// Remembers what was drawn; text is 5 pixels wide per pixel of cell height for the whole
// eight-character read-out, so the fitting loop has something to shrink.
class FakeCanvas : public Canvas {
 public:
  struct Op {
    std::string kind;  // "fill", "polygon", "ellipse", "text"
    TColor brush = 0;
    TColor pen = 0;
    std::vector<int> box;  // fill/ellipse rectangle, text position
    std::vector<CanvasPoint> points;
    FontSpec font;
  };

  FakeCanvas(int width, int height) : width_(width), height_(height) {}

  int Width() const override { return width_; }
  int Height() const override { return height_; }
  void SetBrushColor(TColor color) override { brush_ = color; }
  TColor BrushColor() const override { return brush_; }
  void SetPenColor(TColor color) override { pen_ = color; }
  void SetFont(const FontSpec& font) override { font_ = font; }
  const FontSpec& Font() const override { return font_; }
  void SetFontColor(TColor color) override { fontColor_ = color; }
  void FillRect(int l, int t, int r, int b) override { Add("fill", {l, t, r, b}); }
  void FrameRect(int l, int t, int r, int b) override { Add("frame", {l, t, r, b}); }
  void Polygon(const std::vector<CanvasPoint>& points) override {
    Add("polygon", {});
    ops.back().points = points;
  }
  void Ellipse(int l, int t, int r, int b) override { Add("ellipse", {l, t, r, b}); }
  TextSize TextExtent(const std::string&) override { return {5 * font_.height, font_.height}; }
  void TextOut(int x, int y, const std::string& text) override {
    Add("text", {x, y});
    texts.push_back(text);
    textColor = fontColor_;
  }

  std::vector<Op> ops;
  std::vector<std::string> texts;
  TColor textColor = -1;

 private:
  void Add(const char* kind, std::vector<int> box) {
    ops.push_back(Op{kind, brush_, pen_, std::move(box), {}, font_});
  }

  int width_, height_;
  TColor brush_ = 0, pen_ = 0, fontColor_ = 0;
  FontSpec font_;
};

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
  FakeCanvas layer(128, 128);
  face.PutTanshin(layer, 3, look);
  ASSERT_EQ(layer.ops.size(), 2u);
  EXPECT_EQ(layer.ops[0].kind, "fill");
  EXPECT_EQ(layer.ops[0].brush, kKeyColor);
  EXPECT_EQ(layer.ops[0].box, (std::vector<int>{0, 0, 128, 128}));
  EXPECT_EQ(layer.ops[1].kind, "polygon");
  EXPECT_EQ(layer.ops[1].brush, 0x123456);
  EXPECT_EQ(layer.ops[1].pen, 0);
  EXPECT_EQ(layer.ops[1].points, (std::vector<CanvasPoint>{{112, 64}, {54, 64}}));
}

TEST(ClockDrawing, MissingHandTypeOnlyClearsTheLayer) {
  for (const HandTables& hands : {HandTables{}, TestHands()}) {
    ClockFace face(hands);
    FakeCanvas layer(128, 128);
    face.PutByoshin(layer, 10, Look(128, 75, 7));
    ASSERT_EQ(layer.ops.size(), 1u);
    EXPECT_EQ(layer.ops[0].kind, "fill");
    EXPECT_EQ(layer.ops[0].brush, kKeyColor);
  }
}

// The cap is round(cw * radius) around the centre whatever the hand length.
TEST(ClockDrawing, CapIgnoresHandLength) {
  struct {
    int size, handLength, handType;
    std::vector<int> box;
  } cases[] = {
      {160, 20, 0, {72, 72, 88, 88}},
      {160, 100, 0, {72, 72, 88, 88}},
      {96, 75, 0, {43, 43, 53, 53}},   // 48 * 0.1 = 4.8
      {128, 75, 1, {62, 62, 66, 66}},  // 64 * 5/128 = 2.5 rounds to 2
  };
  for (const auto& c : cases) {
    ClockFace face(TestHands());
    face.SetClientSize(c.size, c.size);
    ClockLook look = Look(c.size, c.handLength, c.handType);
    FakeCanvas layer(c.size, c.size);
    face.PutByoshin(layer, 0, look);
    ASSERT_EQ(layer.ops.size(), 3u);
    EXPECT_EQ(layer.ops[2].kind, "ellipse");
    EXPECT_EQ(layer.ops[2].box, c.box) << c.size << " " << c.handLength;
    EXPECT_EQ(layer.ops[2].brush, look.ColorSec);
    EXPECT_EQ(layer.ops[2].pen, 0);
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

TEST(ClockDrawing, ReadOutShrinksTheFontUntilTheTextFits) {
  struct {
    int width, height;
    TColor fontColor;
    int fontHeight, x, y;
    TColor fill;
  } cases[] = {
      // 5 * 9 = 45 > 38, so 7 (35 wide): x = (38 - 35) / 2 = 1, y = (9 - 7) / 2 = 1.
      {38, 9, 0x0000FF, 7, 1, 1, kKeyColor},
      // 12 -> 10 (50 wide) in 51: x = 0, y = 1.
      {51, 12, 0, 10, 0, 1, kKeyColor},
      // White digits on a black box.
      {64, 14, 0xFFFFFF, 12, 2, 1, 0},
      // Nothing fits: one pixel is the floor, and x truncates toward zero.
      {3, 4, 0, 1, -1, 1, kKeyColor},
  };
  for (const auto& c : cases) {
    ClockFace face;
    ClockLook look;
    look.ClockFontName = "Test Sans";
    look.ClockFontBold = true;
    look.ClockFontColor = c.fontColor;
    FakeCanvas box(c.width, c.height);
    face.PutDigit(box, 9, 5, 7, look);
    ASSERT_GE(box.ops.size(), 2u);
    EXPECT_EQ(box.ops.front().kind, "fill");
    EXPECT_EQ(box.ops.front().brush, c.fill);
    EXPECT_EQ(box.ops.front().box, (std::vector<int>{0, 0, c.width, c.height}));
    const auto& text = box.ops.back();
    EXPECT_EQ(text.kind, "text");
    EXPECT_EQ(text.font.height, c.fontHeight) << c.width;
    EXPECT_EQ(text.box, (std::vector<int>{c.x, c.y})) << c.width;
    EXPECT_EQ(text.font.name, "Test Sans");
    EXPECT_TRUE(text.font.bold);
    EXPECT_FALSE(text.font.italic);
    EXPECT_EQ(box.texts.back(), "09:05:07");
    EXPECT_EQ(box.textColor, c.fontColor);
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
