// The pictures the Windows desktop is handed, painted for real: each monitor's own at its pixels,
// and the spanned one at one pixel a desktop coordinate, monitors at mixed scales with negative
// origins as Windows reports them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/desktop/win/QtWallpaperPictures.h"
#include "platform/picture/PictureDecoder.h"
#include "support/TempDir.h"

namespace tapestra {
namespace {

constexpr TColor kRed = MakeColor(255, 0, 0), kBlue = MakeColor(0, 0, 255),
                 kGreen = MakeColor(0, 255, 0), kGrey = MakeColor(90, 90, 90);

TColor PixelAt(const Bitmap24& bmp, int x, int y) {
  const std::uint8_t* p = bmp.row(y) + 3 * x;
  return MakeColor(p[2], p[1], p[0]);
}

class QtWallpaperPicturesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* old = std::getenv("XDG_CONFIG_HOME")) oldConfig_ = old;
    setenv("XDG_CONFIG_HOME", dir_.path().c_str(), 1);
  }
  void TearDown() override {
    if (oldConfig_) {
      setenv("XDG_CONFIG_HOME", oldConfig_->c_str(), 1);
    } else {
      unsetenv("XDG_CONFIG_HOME");
    }
  }
  std::string solid(const char* name, TColor colour) {
    Bitmap24 bmp;
    bmp.resize(64, 32);
    bmp.fill(BlueOf(colour), GreenOf(colour), RedOf(colour));
    const std::string file = (dir_.path() / name).string();
    EXPECT_TRUE(SaveBmp24(bmp, file));
    return file;
  }
  static Bitmap24 Load(const std::string& file) {
    Bitmap24 bmp;
    LoadPicture(file, bmp);
    return bmp;
  }

  test::TempDir dir_;
  std::optional<std::string> oldConfig_;
  QtWallpaperPictures pictures_;
  // Left of and above the primary at 100 %, the primary at 150 %: geometry in physical pixels.
  const Monitor left_{"\\\\.\\DISPLAY2", {-1280, -200, 1280, 1024}, {1280, 1024}, 1.0, false, 0};
  const Monitor primary_{"\\\\.\\DISPLAY1", {0, 0, 1920, 1080}, {1920, 1080}, 1.5, true, 0};
};

// Stretched red on the left monitor; blue fitted (1920 × 960) between green bars on the primary.
TEST_F(QtWallpaperPicturesTest, EachMonitorsPictureAtItsPixels) {
  const std::vector<MonitorWallpaper> wallpapers{
      {left_, solid("red.bmp", kRed), 2, 0, kGrey},
      {primary_, solid("blue.bmp", kBlue), 6, 0, kGreen}};
  const std::vector<std::string> files = pictures_.monitorPictures(wallpapers);
  ASSERT_EQ(files.size(), 2u);
  const Bitmap24 l = Load(files[0]), p = Load(files[1]);
  ASSERT_EQ(l.width(), 1280);
  ASSERT_EQ(l.height(), 1024);
  EXPECT_EQ(PixelAt(l, 0, 0), kRed);
  EXPECT_EQ(PixelAt(l, 1279, 1023), kRed);
  ASSERT_EQ(p.width(), 1920);
  ASSERT_EQ(p.height(), 1080);
  EXPECT_EQ(PixelAt(p, 960, 0), kGreen);
  EXPECT_EQ(PixelAt(p, 960, 540), kBlue);
  EXPECT_EQ(PixelAt(p, 960, 1079), kGreen);

  // The next change's pictures replace these: only the kept ones stay.
  const std::vector<std::string> next = pictures_.monitorPictures(wallpapers);
  pictures_.keepMonitorPictures(next);
  for (const std::string& f : files) EXPECT_FALSE(std::filesystem::exists(f)) << f;
  for (const std::string& f : next) EXPECT_TRUE(std::filesystem::exists(f)) << f;
}

// The bounding box of the monitors, 3200 × 1280, not scaled by the primary's 150 %: each
// monitor's picture in its rectangle, the rest in the gap colour.
TEST_F(QtWallpaperPicturesTest, SpannedPictureIsTheBoxInPhysicalPixels) {
  const std::string span = (dir_.path() / "_WallPaper.bmp").string();
  ASSERT_TRUE(pictures_.spanPicture({{left_, solid("red.bmp", kRed), 2, 0, kGrey},
                                     {primary_, solid("blue.bmp", kBlue), 2, 0, kGreen}},
                                    kGrey, span));
  const Bitmap24 bmp = Load(span);
  ASSERT_EQ(bmp.width(), 3200);
  ASSERT_EQ(bmp.height(), 1280);
  EXPECT_EQ(PixelAt(bmp, 0, 0), kRed);
  EXPECT_EQ(PixelAt(bmp, 1279, 1023), kRed);
  EXPECT_EQ(PixelAt(bmp, 1280, 200), kBlue);
  EXPECT_EQ(PixelAt(bmp, 3199, 1279), kBlue);
  EXPECT_EQ(PixelAt(bmp, 1280, 199), kGrey);
  EXPECT_EQ(PixelAt(bmp, 1279, 1024), kGrey);
}

}  // namespace
}  // namespace tapestra
