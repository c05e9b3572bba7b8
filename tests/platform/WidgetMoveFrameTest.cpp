// The frame a widget draws in move mode: which part a pointer is over, and where a drag on
// that part leaves the window.

#include <gtest/gtest.h>

#include "platform/widget/WidgetMoveFrame.h"

namespace tapestra::widget {
namespace {

// A 100 × 80 frame with 4-pixel borders and a 24-pixel caption bar: the picture is the
// 92 × 52 rectangle at (4, 24); the close box the 16-pixel square at (80, 4).
constexpr int kW = 100, kH = 80, kBar = 4, kTitle = 24;

TEST(FrameZoneTest, EveryPartOfTheFrame) {
  struct Case {
    int x, y;
    FrameZone resizable, fixed;
  };
  const Case cases[] = {
      {50, 50, FrameZone::Picture, FrameZone::Picture},
      {4, 24, FrameZone::Picture, FrameZone::Picture},   // the picture's first pixel
      {95, 75, FrameZone::Picture, FrameZone::Picture},  // and its last
      {50, 10, FrameZone::Caption, FrameZone::Caption},
      {85, 10, FrameZone::Close, FrameZone::Close},
      {79, 10, FrameZone::Caption, FrameZone::Caption},   // just left of the close box
      {96, 10, FrameZone::TopRight, FrameZone::Caption},  // right of the close box: a corner
      {0, 50, FrameZone::Left, FrameZone::Caption},
      {99, 50, FrameZone::Right, FrameZone::Caption},
      {50, 0, FrameZone::Top, FrameZone::Caption},
      {50, 79, FrameZone::Bottom, FrameZone::Caption},
      {0, 0, FrameZone::TopLeft, FrameZone::Caption},
      {10, 2, FrameZone::TopLeft, FrameZone::Caption},  // the corner grip is wider than the bar
      {2, 70, FrameZone::BottomLeft, FrameZone::Caption},
      {90, 78, FrameZone::BottomRight, FrameZone::Caption},
      {10, 10, FrameZone::Caption, FrameZone::Caption},  // inside the caption, off the borders
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FrameZoneAt(c.x, c.y, kW, kH, kBar, kTitle, true), c.resizable) << c.x << "," << c.y;
    EXPECT_EQ(FrameZoneAt(c.x, c.y, kW, kH, kBar, kTitle, false), c.fixed) << c.x << "," << c.y;
  }
  EXPECT_EQ(CloseBox(kW, kBar, kTitle), (FrameRect{80, 4, 16, 16}));
}

TEST(DraggedRectTest, EachZoneMovesItsEdgesAndStopsAtTheMinimum) {
  const FrameRect start{200, 100, kW, kH};
  struct Case {
    const char* what;
    FrameZone zone;
    int dx, dy;
    FrameRect expected;
  };
  const Case cases[] = {
      {"caption moves", FrameZone::Caption, -30, 15, {170, 115, kW, kH}},
      {"right widens", FrameZone::Right, 20, 99, {200, 100, 120, kH}},
      {"left keeps the right edge", FrameZone::Left, 20, 0, {220, 100, 80, kH}},
      {"top keeps the bottom edge", FrameZone::Top, 0, -10, {200, 90, kW, 90}},
      {"bottom-right both", FrameZone::BottomRight, 5, 6, {200, 100, 105, 86}},
      {"top-left both", FrameZone::TopLeft, 5, 6, {205, 106, 95, 74}},
      {"left stops at the minimum", FrameZone::Left, 90, 0, {260, 100, 40, kH}},
      {"bottom stops at the minimum", FrameZone::Bottom, 0, -200, {200, 100, kW, 50}},
      {"top-right stops on both", FrameZone::TopRight, -500, 500, {200, 130, 40, 50}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DraggedRect(start, c.zone, c.dx, c.dy, 40, 50), c.expected) << c.what;
  }
}

}  // namespace
}  // namespace tapestra::widget
