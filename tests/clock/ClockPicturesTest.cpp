#include <gtest/gtest.h>

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <set>
#include <string>

#include "clock/ClockPictures.h"
#include "clock/HandsData.h"
#include "platform/system/IniFile.h"
#include "support/OffscreenApp.h"

namespace tapestra {
namespace {

constexpr QRgb kWhite = 0xFFFFFFFF;

IniFile ShippedHands() {
  return IniFile::FromContent({}, ShippedHandsData().toStdString());
}

TEST(ShippedHands, EveryHandTypeLoadsWithThreeHands) {
  const IniFile file = ShippedHands();
  const HandTables t = ReadHandsData(file);
  ASSERT_GE(t.Count(), 6);
  EXPECT_EQ(CountHands(file), t.Count());
  bool mirrored = false, written = false, capped = false, bare = false;
  for (const std::string& name : file.sectionNames()) {
    (name.back() == 'X' || name.back() == 'x' ? written : mirrored) = true;
  }
  for (int i = 0; i < t.Count(); ++i) {
    const auto k = static_cast<std::size_t>(i);
    (t.ARCTR[k] != 0 ? capped : bare) = true;
    for (const auto* table : {&t.ARHandH, &t.ARHandM, &t.ARHandS}) {
      const HandOutline& outline = (*table)[k];
      EXPECT_GE(outline.size(), 3u) << "hand type " << i;
      // At the default length of 75 % every hand stays inside the dial's ring.
      for (const RECHand& p : outline) EXPECT_LE(p.LEN * 0.75, 0.8) << "hand type " << i;
    }
  }
  EXPECT_TRUE(mirrored && written && capped && bare);
}

// The flattened faces: background and face exactly white, a ring around.
TEST(DialFaces, AsLoadedOnPureWhite) {
  for (int n = 1; n <= 21; ++n) {
    const QImage frame = GetFrame(n);
    ASSERT_EQ(frame.size(), QSize(128, 128)) << n;
    EXPECT_EQ(frame.depth(), 24) << n;
    for (const QPoint p : {QPoint(0, 0), QPoint(127, 0), QPoint(0, 127), QPoint(127, 127),
                           QPoint(64, 64), QPoint(40, 64), QPoint(64, 80)}) {
      EXPECT_EQ(frame.pixel(p), kWhite) << n << " at " << p.x() << "," << p.y();
    }
    EXPECT_NE(frame.pixel(64, 3), kWhite) << n << ": no ring at the top";
    EXPECT_NE(frame.pixel(124, 64), kWhite) << n << ": no ring at the right";
  }
  EXPECT_TRUE(GetFrame(0).isNull());
  EXPECT_TRUE(GetFrame(22).isNull());
  EXPECT_TRUE(GetFrame(-1).isNull());
}

// The masters keep their alpha: nothing opaque is white (it would turn see-through), and
// the faces differ from one another.
TEST(DialFaces, MastersAtEverySize) {
  std::set<QByteArray> seen;
  for (int n = 1; n <= 21; ++n) {
    for (const int size : {96, 128, 160, 256}) {
      const QImage dial = DialPicture(n, size);
      ASSERT_EQ(dial.size(), QSize(size, size)) << n;
      EXPECT_EQ(dial.devicePixelRatio(), 1.0) << n;  // drawn at its pixel size, not halved
      ASSERT_TRUE(dial.hasAlphaChannel());
      EXPECT_EQ(qAlpha(dial.pixel(size / 2, size / 2)), 0) << n;
      EXPECT_EQ(qAlpha(dial.pixel(0, 0)), 0) << n;
      int opaqueWhite = 0;
      for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) opaqueWhite += dial.pixel(x, y) == kWhite;
      }
      EXPECT_EQ(opaqueWhite, 0) << n << " at " << size;
      if (size == 128)
        seen.insert(
            QByteArray(reinterpret_cast<const char*>(dial.constBits()), dial.sizeInBytes()));
    }
  }
  EXPECT_EQ(seen.size(), 21u);
  EXPECT_TRUE(DialPicture(22, 128).isNull());
}

TEST(Backdrop, WhiteDiscTouchingTheEdges) {
  const QImage disc = BackdropOnBlack();
  ASSERT_EQ(disc.size(), QSize(128, 128));
  EXPECT_EQ(disc.pixel(64, 64), kWhite);
  EXPECT_EQ(disc.pixel(64, 6), kWhite);
  EXPECT_EQ(disc.pixel(0, 0), qRgb(0, 0, 0));
  EXPECT_EQ(qAlpha(BackdropPicture(160).pixel(0, 0)), 0);
}

// Without a dial only the hands and the read-out box are there; everything else is fully
// transparent, so nothing white lies over a dark wallpaper.
TEST(ClockLayers, ComposedIsTransparentWhereNothingIsDrawn) {
  test::OffscreenApp("clock_picture_tests");
  ClockLook look;
  look.BGType = 0;
  look.ShowDigit = true;
  look.ClockFontColor = 0xFFFFFF;  // white digits: a black box
  ClockLayers layers(ReadHandsData(ShippedHands()), look);
  layers.DrawAll(10, 8, 30);
  const QImage& composed = layers.Composed();
  ASSERT_EQ(composed.size(), QSize(128, 128));
  EXPECT_EQ(qAlpha(composed.pixel(2, 2)), 0);
  EXPECT_EQ(qAlpha(composed.pixel(64, 20)), 0);  // 12 o'clock: no hand there at 10:08:30
  const DigitBox& box = layers.Face().Digit();
  EXPECT_EQ(composed.pixel(box.left, box.top), qRgb(0, 0, 0));
  EXPECT_EQ(composed.pixel(box.left + box.width - 1, box.top + box.height - 1), qRgb(0, 0, 0));
  // With a dark font the box is see-through.
  look.ClockFontColor = 0;
  layers.SetLook(look);
  layers.DrawAll(10, 8, 30);
  EXPECT_EQ(qAlpha(layers.Composed().pixel(box.left, box.top)), 0);
}

// White is a colour like any other: white hands and white digits are opaque white, never
// holes through which the wallpaper shows.
TEST(ClockLayers, ChosenWhiteIsDrawnOpaque) {
  test::OffscreenApp("clock_picture_tests");
  ClockLook look;
  look.BGType = 0;
  look.ShowDigit = true;
  look.ColorHur = look.ColorMin = look.ColorSec = 0xFFFFFF;
  look.ClockFontColor = 0xFFFFFF;
  ClockLayers layers(ReadHandsData(ShippedHands()), look);
  layers.DrawAll(3, 0, 45);  // hour hand right, minute hand up, second hand left
  const QImage& composed = layers.Composed();
  // Small digits are anti-aliased: their cores are light grey, opaque on the black box.
  const auto opaqueWhite = [&](const QRect& area) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
      for (int x = area.left(); x <= area.right(); ++x) {
        const QRgb p = composed.pixel(x, y);
        count += qAlpha(p) == 255 && qRed(p) >= 0xC0 && qGreen(p) >= 0xC0 && qBlue(p) >= 0xC0;
      }
    }
    return count;
  };
  EXPECT_GT(opaqueWhite(QRect(60, 20, 9, 36)), 20) << "the minute hand";
  EXPECT_GT(opaqueWhite(QRect(20, 60, 36, 9)), 10) << "the second hand";
  const DigitBox& box = layers.Face().Digit();
  EXPECT_GT(opaqueWhite(QRect(box.left, box.top, box.width, box.height)), 10) << "the digits";
}

// A new size in the look resizes the face with the layers: hands turn around the new centre
// and the read-out sits in the new box, as in layers made at that size.
TEST(ClockLayers, NewSizeMovesTheCentreAndTheReadOut) {
  test::OffscreenApp("clock_picture_tests");
  ClockLook look;
  look.ShowDigit = true;
  ClockLayers layers(ReadHandsData(ShippedHands()), look);
  layers.DrawAll(10, 8, 30);
  look.ClockSize = 160;
  layers.SetLook(look);
  layers.DrawAll(10, 8, 30);
  ClockLayers fresh(ReadHandsData(ShippedHands()), look);
  fresh.DrawAll(10, 8, 30);
  EXPECT_EQ(layers.Face().Center_W(), 80);
  EXPECT_EQ(layers.Composed(), fresh.Composed());
}

}  // namespace
}  // namespace tapestra
