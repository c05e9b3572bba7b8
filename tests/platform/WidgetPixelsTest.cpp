// The widget layer's pixel arithmetic: edges laid over what is behind them (never over white),
// the backdrop's opacity, and the shape cut from the alpha.

#include <gtest/gtest.h>

#include <vector>

#include "platform/widget/WidgetPixels.h"

namespace tapestra::widget {
namespace {

struct OverCase {
  const char* name;
  std::uint32_t src, behind, expected;
};

class OverTest : public ::testing::TestWithParam<OverCase> {};

TEST_P(OverTest, LaysThePremultipliedPixelOverWhatIsBehind) {
  const OverCase& c = GetParam();
  EXPECT_EQ(Over(c.src, c.behind), c.expected);
  std::uint32_t out = 0;
  ComposeOver(&c.src, &c.behind, &out, 1);
  EXPECT_EQ(out, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Pixels, OverTest,
    ::testing::Values(OverCase{"SeeThroughShowsTheWallpaper", 0x00000000u, 0xFF102030u,
                               0xFF102030u},
                      OverCase{"OpaqueHidesIt", 0xFFC08040u, 0xFF102030u, 0xFFC08040u},
                      // Half-covered black over a dark wallpaper stays dark: no light fringe.
                      OverCase{"HalfBlackOverDark", 0x80000000u, 0xFF204060u, 0xFF102030u},
                      // Half-covered red (premultiplied 0x80) over dark blue.
                      OverCase{"HalfRedOverDarkBlue", 0x80800000u, 0xFF000040u, 0xFF800020u},
                      // Behind pixels come with any alpha byte; the result is always opaque.
                      OverCase{"BehindAlphaIgnored", 0x00000000u, 0x00112233u, 0xFF112233u},
                      // Premultiplied sums cannot pass 255 even with rounding.
                      OverCase{"NoOverflow", 0xFEFEFEFEu, 0xFFFFFFFFu, 0xFFFFFFFFu}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Backdrop, OpacityScalesThePanelLikeAWindowOpacity) {
  const std::uint32_t wallpaper = 0xFF000000u;
  const std::uint32_t white = 0xFFFFFFFFu;
  // 30 % as the settings give it: trunc(30 × 255 / 100) = 76.
  EXPECT_EQ(Over(Scale(white, 76), wallpaper), 0xFF4C4C4Cu);
  EXPECT_EQ(Over(Scale(white, 0), 0xFF123456u), 0xFF123456u);
  EXPECT_EQ(Over(Scale(0xFF336699u, 255), 0xFF123456u), 0xFF336699u);
  // The soft rim of the disc: half alpha at full opacity is half the colour.
  EXPECT_EQ(Over(Scale(0x80808080u, 255), wallpaper), 0xFF808080u);
}

TEST(HardEdgeTest, HalfCoveredPixelsShowTheirOwnColourOrNothing) {
  EXPECT_EQ(HardEdge(0x7F7F0000u), 0u);
  EXPECT_EQ(HardEdge(0x80800000u), 0xFFFF0000u);
  EXPECT_EQ(HardEdge(0xFF123456u), 0xFF123456u);
  EXPECT_EQ(HardEdge(0x00000000u), 0u);
}

// '#' opaque, '+' faint (alpha 0x40), '.' see-through.
std::vector<std::uint32_t> Picture(const std::vector<std::string>& rows) {
  std::vector<std::uint32_t> pixels;
  for (const std::string& row : rows) {
    for (char c : row) {
      pixels.push_back(c == '#' ? 0xFF000000u : c == '+' ? 0x40000000u : 0u);
    }
  }
  return pixels;
}

TEST(AlphaRegionTest, RowRunsMergedIntoBands) {
  const std::vector<std::string> rows = {
      "..##..##",  //
      "..##..##",  //
      "........",  //
      "#+######",  //
      "..##..##",  //
  };
  const auto pixels = Picture(rows);
  const std::vector<Rect> shape = AlphaRegion(pixels.data(), 8, 5, 8);
  const std::vector<Rect> expected = {
      {2, 0, 2, 2}, {6, 0, 2, 2}, {0, 3, 8, 1}, {2, 4, 2, 1}, {6, 4, 2, 1}};
  EXPECT_EQ(shape, expected);
  // The faint pixel drops out with a higher threshold; the row splits around it.
  const std::vector<Rect> hard = AlphaRegion(pixels.data(), 8, 5, 8, 128);
  ASSERT_EQ(hard.size(), 6u);
  EXPECT_EQ(hard[2], (Rect{0, 3, 1, 1}));
  EXPECT_EQ(hard[3], (Rect{2, 3, 6, 1}));
}

TEST(AlphaRegionTest, BandsDoNotJoinAcrossAnEmptyRowAndStrideIsHonoured) {
  // Two identical rows with an empty one between, in a picture with 2 padding words a row.
  const std::vector<std::uint32_t> pixels = {0xFF000000u, 0, 7, 7,  //
                                             0,           0, 7, 7,  //
                                             0xFF000000u, 0, 7, 7};
  const std::vector<Rect> expected = {{0, 0, 1, 1}, {0, 2, 1, 1}};
  EXPECT_EQ(AlphaRegion(pixels.data(), 2, 3, 4), expected);
  EXPECT_TRUE(AlphaRegion(pixels.data(), 0, 3, 4).empty());
}

// What a new second sends to the server: only the rectangle around the changed pixels.
TEST(ChangedAreaTest, BoundsEveryDifference) {
  const std::vector<std::string> before = {"#...", "....", "...."};
  struct Case {
    const char* what;
    std::vector<std::string> after;
    Rect changed;
  };
  const Case cases[] = {
      {"nothing", {"#...", "....", "...."}, {}},
      {"one pixel", {"#...", "..+.", "...."}, {2, 1, 1, 1}},
      {"two corners", {"....", "....", "...#"}, {0, 0, 4, 3}},
      {"a column", {"#.#.", "..#.", "..#."}, {2, 0, 1, 3}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChangedArea(Picture(before).data(), Picture(c.after).data(), 4, 3, 4), c.changed)
        << c.what;
  }
  // Padding words past the width are not pixels.
  const std::vector<std::uint32_t> a = {1, 2, 9, 3, 4, 9}, b = {1, 2, 8, 3, 5, 7};
  EXPECT_EQ(ChangedArea(a.data(), b.data(), 2, 2, 3), (Rect{1, 1, 1, 1}));
}

// Where a click lands on a shown pixel; the faintest edge pixel counts, a see-through one and
// anything outside the picture (padding words included) does not.
TEST(ShownAtTest, OnlyPixelsWithAlphaTakeClicks) {
  const std::vector<std::uint32_t> pixels = {0x01000000u, 0, 0xFF000000u,  //
                                             0,           0, 0xFF000000u};
  struct Case {
    int x, y;
    bool shown;
  };
  const Case cases[] = {{0, 0, true},   {1, 0, false}, {0, 1, false}, {2, 0, false},
                        {-1, 0, false}, {0, 2, false}, {0, -1, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(ShownAt(pixels.data(), 2, 2, 3, c.x, c.y), c.shown) << c.x << "," << c.y;
  }
  EXPECT_FALSE(ShownAt(nullptr, 2, 2, 3, 0, 0));
}

}  // namespace
}  // namespace tapestra::widget

namespace tapestra::widget {
namespace {

// A pool whose size, offsets or stride do not fit the protocol's int32 is refused, never sent
// cut short or negative.
TEST(ShmPoolBytesTest, FitsInt32OrNothing) {
  struct Case {
    int width, height, buffers;
    std::optional<std::int32_t> bytes;
  };
  const Case cases[] = {
      {384, 216, 2, 384 * 216 * 4 * 2},
      {1, 1, 1, 4},
      {16384, 16384, 1, 1073741824},
      {16384, 16384, 2, std::nullopt},  // 2^31: one past the largest int32
      {16383, 16384, 2, 2147352576},
      {46341, 46341, 1, std::nullopt},
      {2147483647, 2147483647, 2, std::nullopt},  // no overflow on the way
      {0, 10, 2, std::nullopt},
      {10, -1, 2, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShmPoolBytes(c.width, c.height, c.buffers), c.bytes)
        << c.width << " x " << c.height << " x " << c.buffers;
  }
}

}  // namespace
}  // namespace tapestra::widget
