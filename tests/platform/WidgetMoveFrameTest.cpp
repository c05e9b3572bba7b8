// The frame a widget draws in move mode (Windows, layer surfaces): which part a pointer is over,
// where a drag of that part leaves the picture, and where a dropped frame must stay to be seen.

#include <gtest/gtest.h>

#include "platform/widget/WidgetMoveFrame.h"

namespace tapestra::widget {
namespace {

// A 200 × 100 picture in a frame of 5-pixel borders and a 26-pixel caption bar: the framed
// window is 210 × 131, the picture at (5, 26), the close box the 16-pixel square at (189, 5).
constexpr FrameMetrics kFrame{5, 26};

struct HitCase {
  const char* name;
  int x, y;
  unsigned resizable, fixed;  // the part when the window can be resized, and when not
};

class HitTest : public ::testing::TestWithParam<HitCase> {};

TEST_P(HitTest, NamesThePartOfTheFrame) {
  const HitCase& c = GetParam();
  EXPECT_EQ(HitFrame(c.x, c.y, 200, 100, kFrame, true), c.resizable);
  EXPECT_EQ(HitFrame(c.x, c.y, 200, 100, kFrame, false), c.fixed);
}

INSTANTIATE_TEST_SUITE_P(
    Frame, HitTest,
    ::testing::Values(
        HitCase{"Caption", 50, 15, kFrameCaption, kFrameCaption},
        // The caption bar never resizes: not its top border, not its ends.
        HitCase{"CaptionsTopBorder", 100, 1, kFrameCaption, kFrameCaption},
        HitCase{"CaptionsLeftEnd", 0, 0, kFrameCaption, kFrameCaption},
        HitCase{"CaptionsRightEnd", 208, 20, kFrameCaption, kFrameCaption},
        HitCase{"JustLeftOfTheCloseBox", 188, 10, kFrameCaption, kFrameCaption},
        HitCase{"CloseBox", 195, 15, kFrameClose, kFrameClose},
        HitCase{"CloseBoxLastPixel", 204, 20, kFrameClose, kFrameClose},
        HitCase{"BelowTheCloseBox", 195, 22, kFrameCaption, kFrameCaption},
        HitCase{"Picture", 5, 26, kFramePicture, kFramePicture},
        HitCase{"PictureLastPixel", 204, 125, kFramePicture, kFramePicture},
        HitCase{"LeftEdge", 2, 60, kFrameLeft, kFrameCaption},
        HitCase{"RightEdge", 207, 60, kFrameRight, kFrameCaption},
        HitCase{"BottomEdge", 100, 128, kFrameBottom, kFrameCaption},
        // Corner grips a caption bar long, wider than the thin border.
        HitCase{"BottomRightCorner", 209, 130, kFrameRight | kFrameBottom, kFrameCaption},
        HitCase{"BottomLeftGripAlongTheBottom", 20, 129, kFrameLeft | kFrameBottom, kFrameCaption},
        HitCase{"BottomRightGripAlongTheSide", 207, 110, kFrameRight | kFrameBottom, kFrameCaption},
        HitCase{"Outside", 210, 60, kFrameNowhere, kFrameNowhere},
        HitCase{"Above", 50, -1, kFrameNowhere, kFrameNowhere}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HitTest, TheCloseBoxIsInsetByABarInTheCaptionBar) {
  EXPECT_EQ(CloseButton(210, kFrame), (Rect{189, 5, 16, 16}));
  EXPECT_EQ(CloseButton(100, FrameMetrics{4, 24}), (Rect{80, 4, 16, 16}));
}

struct DragCase {
  const char* name;
  unsigned part;
  int dx, dy;
  Rect expected;
};

class DragTest : public ::testing::TestWithParam<DragCase> {};

TEST_P(DragTest, MovesThePictureOrItsGrabbedSides) {
  const DragCase& c = GetParam();
  EXPECT_EQ(Dragged({100, 100, 200, 100}, c.part, c.dx, c.dy, 32), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Frame, DragTest,
    ::testing::Values(
        DragCase{"CaptionMovesAll", kFrameCaption, 40, -30, {140, 70, 200, 100}},
        DragCase{"CaptionStraightDown", kFrameCaption, 0, 100, {100, 200, 200, 100}},
        DragCase{"RightWidens", kFrameRight, 25, 9, {100, 100, 225, 100}},
        DragCase{"LeftKeepsTheRightSide", kFrameLeft, 20, 0, {120, 100, 180, 100}},
        DragCase{"BottomLeftCorner", kFrameBottom | kFrameLeft, -10, 20, {90, 100, 210, 120}},
        DragCase{"BottomStopsAtTheSmallest", kFrameBottom, 0, -500, {100, 100, 200, 32}},
        DragCase{"LeftStopsAtTheSmallest", kFrameLeft, 500, 0, {268, 100, 32, 100}}),
    [](const auto& info) { return std::string(info.param.name); });

// A 1000 × 800 output at (1000, 0); a 300 × 200 framed window with a 26-pixel caption bar.
struct ViewCase {
  const char* name;
  Rect framed;
  int usableWidth, usableHeight;
  Rect expected;
};

class CaptionInViewTest : public ::testing::TestWithParam<ViewCase> {};

TEST_P(CaptionInViewTest, KeepsTheCaptionBarWhereItCanBeGrabbed) {
  const ViewCase& c = GetParam();
  EXPECT_EQ(CaptionInView(c.framed, 26, {1000, 0, 1000, 800}, c.usableWidth, c.usableHeight),
            c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Drop, CaptionInViewTest,
    ::testing::Values(
        ViewCase{"InViewStays", {1200, 300, 300, 200}, 1000, 800, {1200, 300, 300, 200}},
        ViewCase{"AboveTheOutputComesDown", {1200, -15, 300, 200}, 1000, 800, {1200, 0, 300, 200}},
        // A 30-pixel panel on some edge: the bar is kept off the top and bottom 30 pixels.
        ViewCase{"UnderAPanelComesOut", {1200, 10, 300, 200}, 1000, 770, {1200, 30, 300, 200}},
        ViewCase{"OnTheLastRowsGoesUp", {1200, 760, 300, 200}, 1000, 770, {1200, 744, 300, 200}},
        // Mostly off the side: a grip of the bar is left in view; the picture may hang off.
        ViewCase{"OffTheRightKeepsAGrip", {1980, 300, 300, 200}, 1000, 800, {1936, 300, 300, 200}},
        ViewCase{"OffTheLeftKeepsAGrip", {500, 300, 300, 200}, 1000, 800, {764, 300, 300, 200}},
        ViewCase{"OverhangingIsFine", {1800, 300, 300, 200}, 1000, 800, {1800, 300, 300, 200}},
        // Panels taking more than half: the whole output counts.
        ViewCase{"HugePanels", {1200, 10, 300, 200}, 1000, 300, {1200, 10, 300, 200}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tapestra::widget
