// Where a widget's layer surface goes: its output and the margins from that output's corner.

#include <gtest/gtest.h>

#include <vector>

#include "platform/widget/WidgetPlacement.h"

namespace tapestra::widget {
namespace {

// Two monitors side by side in desktop coordinates, the right one placed lower.
const std::vector<OutputArea> kOutputs = {{{0, 0, 1920, 1080}}, {{1920, 200, 1280, 720}}};

struct PlaceCase {
  const char* name;
  Rect widget;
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
        // Whatever the output's scale, surface coordinates are the desktop's from its corner.
        PlaceCase{"OnTheSecond", {2020, 400, 384, 217}, {1, 100, 200, 384, 217}},
        PlaceCase{"AtTheSecondsCorner", {1920, 200, 100, 100}, {1, 0, 0, 100, 100}},
        // Corner in the gap above the right output: the output it overlaps most.
        PlaceCase{"CornerInAGap", {2000, 100, 300, 300}, {1, 80, -100, 300, 300}},
        // On no output at all: the first, with a margin that keeps it off screen.
        PlaceCase{"NowhereGoesToTheFirst", {-500, -400, 100, 100}, {0, -500, -400, 100, 100}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlaceTest, NoOutputsNoPlacement) {
  EXPECT_EQ(PlaceOnOutput({0, 0, 10, 10}, {}).output, -1);
}

}  // namespace
}  // namespace tapestra::widget
