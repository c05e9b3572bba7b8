// Where a widget's layer surface goes (its output and the margins from that output's corner),
// and move mode's own frame: what the pointer is over, and where a drag takes the picture.

#include <gtest/gtest.h>

#include <vector>

#include "platform/widget/WidgetPlacement.h"

namespace tapestra::widget {
namespace {

// Two monitors side by side, the right one a 2× monitor placed lower: device pixels.
const std::vector<OutputArea> kOutputs = {{{0, 0, 1920, 1080}, 1}, {{1920, 200, 2560, 1440}, 2}};

struct PlaceCase {
  const char* name;
  PixelRect widget;
  LayerPlacement expected;
};

class PlaceTest : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(PlaceTest, AnchorsAtTheCornerOfTheOutputHoldingTheTopLeft) {
  EXPECT_EQ(PlaceOnOutput(GetParam().widget, kOutputs), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, PlaceTest,
    ::testing::Values(
        PlaceCase{"OnTheFirst", {500, 300, 384, 216}, {0, 500, 300, 384, 216}},
        // Hanging over the right edge still belongs where its corner is.
        PlaceCase{"OverhangingTheFirst", {1800, 100, 384, 216}, {0, 1800, 100, 384, 216}},
        // On the scaled output: margins and size in its surface coordinates.
        PlaceCase{"OnTheScaledOne", {2020, 400, 384, 217}, {1, 50, 100, 192, 109}},
        PlaceCase{"AtTheSecondsCorner", {1920, 200, 100, 100}, {1, 0, 0, 50, 50}},
        // Corner in the gap above the right output: the output it overlaps most.
        PlaceCase{"CornerInAGap", {2000, 100, 300, 300}, {1, 40, -50, 150, 150}},
        // On no output at all: the first, with a margin that keeps it off screen.
        PlaceCase{"NowhereGoesToTheFirst", {-500, -400, 100, 100}, {0, -500, -400, 100, 100}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlaceTest, NoOutputsNoPlacement) {
  EXPECT_EQ(PlaceOnOutput({0, 0, 10, 10}, {}).output, -1);
}

constexpr FrameMetrics kFrame{5, 26};

struct HitCase {
  const char* name;
  int x, y;
  bool resizable;
  unsigned expected;
};

class HitTest : public ::testing::TestWithParam<HitCase> {};

// A 200 × 100 picture: the framed surface is 210 × 131, the picture from (5, 26).
TEST_P(HitTest, NamesThePartOfTheFrame) {
  const HitCase& c = GetParam();
  EXPECT_EQ(HitFrame(c.x, c.y, 200, 100, kFrame, c.resizable), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Frame, HitTest,
    ::testing::Values(HitCase{"Caption", 50, 15, true, kFrameCaption},
                      HitCase{"Picture", 5, 26, true, kFramePicture},
                      HitCase{"PictureLastPixel", 204, 125, true, kFramePicture},
                      HitCase{"CloseButton", 195, 15, true, kFrameClose},
                      HitCase{"LeftEdge", 2, 60, true, kFrameLeft},
                      HitCase{"RightEdge", 207, 60, true, kFrameRight},
                      HitCase{"BottomEdge", 100, 128, true, kFrameBottom},
                      HitCase{"TopEdge", 100, 1, true, kFrameTop},
                      HitCase{"BottomRightCorner", 209, 130, true, kFrameRight | kFrameBottom},
                      HitCase{"TopLeftCorner", 0, 0, true, kFrameLeft | kFrameTop},
                      // A window that keeps its size: every edge moves it.
                      HitCase{"FixedSizeEdgeMoves", 207, 60, false, kFrameCaption},
                      HitCase{"Outside", 210, 60, true, kFrameNowhere},
                      HitCase{"Above", 50, -1, true, kFrameNowhere}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HitTest, CloseButtonSitsInsideTheCaptionBarAtItsRightEnd) {
  const PixelRect close = CloseButton(210, kFrame);
  EXPECT_EQ(close, (PixelRect{184, 5, 21, 21}));
}

struct DragCase {
  const char* name;
  unsigned part;
  int dx, dy;
  PixelRect expected;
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
        DragCase{"RightWidens", kFrameRight, 25, 9, {100, 100, 225, 100}},
        DragCase{"LeftKeepsTheRightSide", kFrameLeft, 20, 0, {120, 100, 180, 100}},
        DragCase{"TopLeftCorner", kFrameTop | kFrameLeft, -10, -20, {90, 80, 210, 120}},
        DragCase{"BottomStopsAtTheSmallest", kFrameBottom, 0, -500, {100, 100, 200, 32}},
        DragCase{"LeftStopsAtTheSmallest", kFrameLeft, 500, 0, {268, 100, 32, 100}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tapestra::widget
