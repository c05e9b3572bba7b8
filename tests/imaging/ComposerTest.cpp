#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ComposerTestSupport.h"
#include "imaging/ColorAnalysis.h"
#include "imaging/Composer.h"
#include "imaging/VCLImageUtils.h"
#include "platform/desktop/RecordingDesktop.h"
#include "platform/picture/PictureDecoder.h"
#include "support/ExifFixtures.h"
#include "support/PictureFixtures.h"
#include "support/TempDir.h"

namespace tapestra {
namespace {

using test::TempDir;
using testing::MakePicture;
using Lines = std::vector<std::string>;

TEST(ComposerRounding, RoundoffIsHalfAwayFromZero) {
  EXPECT_EQ(Roundoff(2.5), 3);
  EXPECT_EQ(Roundoff(-2.5), -3);
  EXPECT_EQ(Roundoff(2.4999), 2);
  EXPECT_EQ(Roundoff(-0.4), 0);
}

TEST(ComposerStyles, PlacementNumberPerStyle) {
  const int expected[] = {100, 60, 20, 1, 0, 180, 0, 0, 0, 1, 0, 0};
  for (int no = 0; no < 12; ++no) EXPECT_EQ(WallPaperStyleFor(no), expected[no]) << no;
  EXPECT_EQ(WallPaperStyleFor(255), 0);
}

struct TileCase {
  int w, h;
  StretchTileGeometry want;
};

TEST(ComposerGeometry, TilesOnFullHd) {
  const TileCase cases[] = {
      {800, 600, {960, 540, 720, 540, 120, 0}},
      {300, 200, {320, 216, 320, 213, 0, 2}},
      {2400, 500, {1920, 360, 1728, 360, 96, 0}},
      {1920, 100, {1920, 99, 1901, 99, 10, 0}},
      {960, 540, {960, 540, 960, 540, 0, 0}},
      // 1920 / 713 = 2.69 stays 2 tiles; 1920 / 711 = 2.70 becomes 3.
      {713, 1080, {960, 1080, 713, 1080, 124, 0}},
      {711, 1080, {640, 1080, 640, 972, 0, 54}},
  };
  for (const TileCase& c : cases) {
    StretchTileGeometry g;
    ASSERT_TRUE(PlanStretchTile(c.w, c.h, 1920, 1080, g)) << c.w << "x" << c.h;
    EXPECT_EQ(g.tileWidth, c.want.tileWidth) << c.w << "x" << c.h;
    EXPECT_EQ(g.tileHeight, c.want.tileHeight) << c.w << "x" << c.h;
    EXPECT_EQ(g.fitWidth, c.want.fitWidth) << c.w << "x" << c.h;
    EXPECT_EQ(g.fitHeight, c.want.fitHeight) << c.w << "x" << c.h;
    EXPECT_EQ(g.x, c.want.x) << c.w << "x" << c.h;
    EXPECT_EQ(g.y, c.want.y) << c.w << "x" << c.h;
  }
}

TEST(ComposerGeometry, BlurredMarginsOnFullHd) {
  StretchBlurGeometry g;
  ASSERT_TRUE(PlanStretchBlur(1200, 900, 1920, 1080, g));
  EXPECT_EQ(g.fitWidth, 1440);
  EXPECT_EQ(g.fitHeight, 1080);
  EXPECT_EQ(g.x, 240);
  EXPECT_EQ(g.y, 0);
  ASSERT_TRUE(PlanStretchBlur(1920, 1080, 1920, 1080, g));
  EXPECT_EQ(g.fitWidth, 1920);
  EXPECT_EQ(g.x, 0);
  ASSERT_TRUE(PlanStretchBlur(4000, 1000, 1920, 1080, g));
  EXPECT_EQ(g.fitHeight, 480);
  EXPECT_EQ(g.y, 300);
}

TEST(ComposerGeometry, SidesRoundingToNothingAreRefused) {
  StretchBlurGeometry b;
  StretchTileGeometry t;
  EXPECT_FALSE(PlanStretchBlur(1, 3000, 1920, 1080, b));  // 0.36 pixels wide
  EXPECT_FALSE(PlanStretchTile(1, 3000, 1920, 1080, t));
  EXPECT_FALSE(PlanStretchBlur(100, 100, 0, 1080, b));
  EXPECT_TRUE(PlanStretchBlur(1, 1500, 1920, 1080, b));  // 0.72 rounds to 1
  EXPECT_EQ(b.fitWidth, 1);
}

// A picture file in a temporary folder, with a composer over a recording desktop whose
// data folder is that folder.
class ComposerFixture : public ::testing::Test {
 protected:
  ComposerFixture() : desktop_({1920, 1080}), composer_(settings_, desktop_) {
    settings_.INIPath = temp_.folder();
    settings_.OriginalFile = temp_.file("_WallPaper.bmp");
    settings_.ResizeMode = TResizeMode::rmBilinear;
  }

  std::string Picture(int w, int h, const std::string& name = "picture.bmp") {
    const std::string path = temp_.file(name);
    EXPECT_TRUE(SaveBmp24(MakePicture(w, h), path));
    return path;
  }
  void UseStyle(int no) {
    settings_.WallpaperStyleNo = static_cast<std::uint8_t>(no);
    settings_.WallPaperStyle = WallPaperStyleFor(no);
  }
  // The size of the written _WallPaper.bmp, or 0 × 0 when there is none.
  std::pair<int, int> Written() {
    int w = 0, h = 0;
    if (!ReadPictureSize(settings_.OriginalFile, w, h)) return {0, 0};
    return {w, h};
  }
  const std::string& Original() const { return settings_.OriginalFile; }

  TempDir temp_;
  Settings settings_;
  RecordingDesktop desktop_;
  WallpaperComposer composer_;
};

struct StyleCase {
  int style;
  int w, h;
  const char* placement;  // the recorded placement line
  bool composed;          // the desktop gets _WallPaper.bmp (else the picture itself)
  int outW, outH;         // the size of _WallPaper.bmp when composed
  int styleAfter;         // WallPaperStyle after the change
};

class ComposerStyles : public ComposerFixture, public ::testing::WithParamInterface<StyleCase> {};

TEST_P(ComposerStyles, RecordsPlacementAndFile) {
  const StyleCase& c = GetParam();
  const std::string picture = Picture(c.w, c.h);
  UseStyle(c.style);
  ASSERT_TRUE(composer_.ChangeWallpaper(picture));
  const Lines want = {c.placement, "wallpaper " + (c.composed ? Original() : picture)};
  EXPECT_EQ(desktop_.calls(), want);
  EXPECT_EQ(Written(), c.composed ? std::make_pair(c.outW, c.outH) : std::make_pair(0, 0));
  EXPECT_EQ(settings_.WallPaperStyle, c.styleAfter);
}

INSTANTIATE_TEST_SUITE_P(FullHd, ComposerStyles,
                         ::testing::Values(
                             // The file itself with the desktop's placement.
                             StyleCase{0, 640, 480, "placement 10 0 0 0", false, 0, 0, 100},
                             StyleCase{1, 640, 480, "placement 6 0 0 0", false, 0, 0, 60},
                             StyleCase{2, 640, 480, "placement 2 0 0 0", false, 0, 0, 20},
                             StyleCase{3, 640, 480, "placement 0 1 0 0", false, 0, 0, 1},
                             StyleCase{4, 640, 480, "placement 0 0 0 0", false, 0, 0, 0},
                             StyleCase{5, 640, 480, "placement 18 0 0 0", false, 0, 0, 180},
                             StyleCase{12, 640, 480, "placement 0 0 0 0", false, 0, 0, 0},
                             StyleCase{6, 1200, 900, "placement 0 0 0 0", true, 1920, 1080, 0},
                             // Case A: the picture covers the screen.
                             StyleCase{7, 2000, 1500, "placement 10 0 0 0", false, 0, 0, 100},
                             StyleCase{8, 2000, 1500, "placement 10 0 0 0", false, 0, 0, 100},
                             StyleCase{9, 2000, 1500, "placement 10 0 0 0", false, 0, 0, 100},
                             // Case C, large enough.
                             StyleCase{7, 1200, 900, "placement 0 0 0 0", true, 1920, 1080, 0},
                             StyleCase{8, 1200, 900, "placement 0 0 0 0", false, 0, 0, 0},
                             StyleCase{9, 1200, 900, "placement 0 0 0 0", true, 1920, 1080, 0},
                             // Exactly half the screen still counts as large enough.
                             StyleCase{7, 960, 540, "placement 0 0 0 0", true, 1920, 1080, 0},
                             StyleCase{8, 960, 540, "placement 0 0 0 0", false, 0, 0, 0},
                             // Case C, not large enough (800 < 960).
                             StyleCase{7, 800, 600, "placement 0 1 0 0", false, 0, 0, 1},
                             StyleCase{8, 800, 600, "placement 0 1 0 0", false, 0, 0, 1},
                             StyleCase{9, 800, 600, "placement 0 1 0 0", true, 960, 540, 1},
                             StyleCase{9, 959, 540, "placement 0 1 0 0", true, 960, 540, 1},
                             // Case B, r = 1.25, fitted 1920 × 400, not large enough (400 < 540).
                             StyleCase{7, 2400, 500, "placement 0 1 0 0", true, 1920, 400, 1},
                             StyleCase{8, 2400, 500, "placement 0 1 0 0", true, 1920, 400, 1},
                             StyleCase{9, 2400, 500, "placement 0 1 0 0", true, 1920, 360, 1},
                             // Case B, large enough: fitted 1920 × 800.
                             StyleCase{7, 2400, 1000, "placement 0 0 0 0", true, 1920, 1080, 0},
                             StyleCase{8, 2400, 1000, "placement 0 0 0 0", false, 0, 0, 0},
                             // Case B with r = 1.
                             StyleCase{7, 1920, 100, "placement 0 1 0 0", true, 1920, 100, 1},
                             StyleCase{9, 1920, 100, "placement 0 1 0 0", true, 1920, 99, 1},
                             StyleCase{9, 300, 200, "placement 0 1 0 0", true, 320, 216, 1}));

// A photo stored sideways reaches the desktop upright: desktops that take the file itself do
// not all honour the Exif orientation, so they get an upright copy; an upright photo goes as
// it is.
TEST_F(ComposerFixture, SidewaysPhotosAreHandedOverUpright) {
  const std::vector<std::uint8_t> jpeg = test::CompressJpeg(test::Pattern(64, 48));
  for (const int orientation : {1, 6}) {
    SCOPED_TRACE(orientation);
    test::TiffWriter w(false);
    const test::Ifd ifd0{{w.Shorts(0x0112, {static_cast<std::uint32_t>(orientation)})}};
    const std::vector<std::uint8_t> photo =
        test::InsertAfterSoi(jpeg, test::ExifSegment(w.Build(ifd0)));
    const std::string path = temp_.file("photo" + std::to_string(orientation) + ".jpg");
    test::WriteFile(path, std::string(photo.begin(), photo.end()));
    std::filesystem::remove(Original());
    desktop_.clearCalls();
    UseStyle(4);  // centred: the file itself
    ASSERT_TRUE(composer_.ChangeWallpaper(path));
    if (orientation == 1) {
      EXPECT_EQ(desktop_.calls(), (Lines{"placement 0 0 0 0", "wallpaper " + path}));
    } else {
      EXPECT_EQ(desktop_.calls(), (Lines{"placement 0 0 0 0", "wallpaper " + Original()}));
      EXPECT_EQ(Written(), std::make_pair(48, 64));
    }
  }
}

TEST_F(ComposerFixture, EmptyNameClearsTheWallpaper) {
  EXPECT_TRUE(composer_.ChangeWallpaper(""));
  EXPECT_EQ(desktop_.calls(), Lines{"clear"});
}

TEST_F(ComposerFixture, MissingFileChangesNothing) {
  settings_.BackgroundSingle = false;
  settings_.BackgroundBright = true;
  for (int style : {4, 6, 7}) {
    UseStyle(style);
    EXPECT_FALSE(composer_.ChangeWallpaper(temp_.file("missing.jpg")));
    EXPECT_FALSE(composer_.ChangeWallpaper(temp_.path().string()));  // a folder is no picture
  }
  EXPECT_TRUE(desktop_.calls().empty());
  EXPECT_EQ(Written(), std::make_pair(0, 0));
}

TEST_F(ComposerFixture, UnreadablePicture) {
  const std::string text = temp_.file("notes.jpg");
  std::ofstream(text) << "not a picture\n";
  UseStyle(4);  // the desktop gets the file and answers
  EXPECT_TRUE(composer_.ChangeWallpaper(text));
  EXPECT_EQ(desktop_.calls(), (Lines{"placement 0 0 0 0", "wallpaper " + text}));
  desktop_.clearCalls();
  UseStyle(6);  // the placement is written before the picture is read
  EXPECT_FALSE(composer_.ChangeWallpaper(text));
  EXPECT_EQ(desktop_.calls(), Lines{"placement 0 0 0 0"});
  desktop_.clearCalls();
  for (int style : {7, 8, 9}) {
    UseStyle(style);
    EXPECT_FALSE(composer_.ChangeWallpaper(text));
  }
  EXPECT_TRUE(desktop_.calls().empty());
  EXPECT_EQ(Written(), std::make_pair(0, 0));
}

// The rotation's way in: a picture it would pass over leaves the desktop untouched in every
// style, also in those that hand the file over unread.
TEST_F(ComposerFixture, OnlyAReadablePictureReachesTheDesktop) {
  const std::string text = temp_.file("notes.jpg");
  std::ofstream(text) << "not a picture\n";
  for (int style : {4, 6, 7}) {
    UseStyle(style);
    EXPECT_EQ(composer_.ChangeWallpaperIfReadable(temp_.file("gone.jpg")), ChangeResult::Missing);
    EXPECT_EQ(composer_.ChangeWallpaperIfReadable(text), ChangeResult::Unreadable);
  }
  EXPECT_TRUE(desktop_.calls().empty());
  UseStyle(4);
  EXPECT_EQ(composer_.ChangeWallpaperIfReadable(Picture(40, 30)), ChangeResult::Changed);
  EXPECT_EQ(desktop_.calls().size(), 2u);
}

// Damage behind a sound header shows only while decoding: such a picture is passed over as
// unreadable, not taken for the desktop refusing pictures. A kind not every desktop reads
// (WebP, HEIF, JPEG XL) is never handed over undecoded.
TEST_F(ComposerFixture, DamagedPictureIsUnreadableNotRefused) {
  test::Bytes jpeg = test::CompressJpeg(test::Pattern(64, 48));
  jpeg.resize(jpeg.size() / 2);
  const std::string cut = temp_.file("cut.jpg");
  ASSERT_TRUE(test::WriteBytes(cut, jpeg));
  UseStyle(6);
  EXPECT_EQ(composer_.ChangeWallpaperIfReadable(cut), ChangeResult::Unreadable);

  const std::string webp = temp_.file("web.webp");
  ASSERT_TRUE(test::WriteFile(
      webp, std::string("RIFF\x20\0\0\0WEBPVP8 \x14\0\0\0", 20) + std::string(20, '\x55')));
  desktop_.clearCalls();
  UseStyle(4);
  EXPECT_EQ(composer_.ChangeWallpaperIfReadable(webp), ChangeResult::Unreadable);
  for (const std::string& call : desktop_.calls()) EXPECT_NE(call, "wallpaper " + webp);

  desktop_.setWallpaperResult(false);
  EXPECT_EQ(composer_.ChangeWallpaperIfReadable(Picture(40, 30)), ChangeResult::Refused);
  // Handed over unread, a PNG with a sound header and end but damaged data fails a desktop
  // that decodes it itself (the bare X11 root): the picture's fault, not the desktop's.
  const std::string png = temp_.file("damaged.png");
  ASSERT_TRUE(test::WriteFile(
      png, std::string("\x89PNG\r\n\x1a\n", 8) +
               std::string("\0\0\0\x0dIHDR\0\0\0\x28\0\0\0\x1e\x08\x02\0\0\0", 21) +
               std::string("\xd1\xbf\xcb\x8a", 4) + std::string("\0\0\0\x08IDAT", 8) +
               std::string(12, '\x55') + std::string("\0\0\0\0IEND\xae\x42\x60\x82", 12)));
  EXPECT_EQ(composer_.ChangeWallpaperIfReadable(png), ChangeResult::Unreadable);
}

TEST_F(ComposerFixture, UnreadablePictureKeepsTheDesktopColour) {
  const std::string text = temp_.file("notes.png");
  std::ofstream(text) << "not a picture\n";
  settings_.BackgroundSingle = false;
  settings_.BackgroundAverage = true;
  settings_.BackgroundColor = 4242;
  UseStyle(4);
  EXPECT_TRUE(composer_.ChangeWallpaper(text));
  EXPECT_EQ(desktop_.calls(), (Lines{"placement 0 0 0 0", "wallpaper " + text}));
  UseStyle(6);
  EXPECT_FALSE(composer_.ChangeWallpaper(text));
  EXPECT_EQ(settings_.BackgroundColor, 4242);
}

TEST_F(ComposerFixture, RefusedFileGivesFalse) {
  desktop_.setWallpaperResult(false);
  const std::string picture = Picture(1200, 900);
  for (int style : {4, 6, 9}) {
    UseStyle(style);
    EXPECT_FALSE(composer_.ChangeWallpaper(picture)) << style;
  }
}

// Pictures whose fitted side rounds to no pixel at all are refused; nothing is composed.
TEST_F(ComposerFixture, TooNarrowPicturesAreRefused) {
  const std::string tall = Picture(1, 3000, "tall.bmp");  // fits as 0.36 × 1080
  const std::string wide = Picture(5000, 1, "wide.bmp");  // case B, 1920 × 0.38
  UseStyle(6);
  EXPECT_FALSE(composer_.ChangeWallpaper(tall));
  EXPECT_EQ(desktop_.calls(), Lines{"placement 0 0 0 0"});
  desktop_.clearCalls();
  for (int style : {7, 8, 9}) {
    UseStyle(style);
    EXPECT_FALSE(composer_.ChangeWallpaper(tall)) << style;
    EXPECT_FALSE(composer_.ChangeWallpaper(wide)) << style;
  }
  EXPECT_TRUE(desktop_.calls().empty());
  EXPECT_EQ(Written(), std::make_pair(0, 0));
}

// Corners: top left white, top right grey 128, bottom left red, bottom right black.
Bitmap24 CornerPicture(int w, int h) {
  Bitmap24 bmp = MakePicture(w, h);
  const auto corner = [&](int x0, int y0, std::uint8_t b, std::uint8_t g, std::uint8_t r) {
    for (int y = y0; y < y0 + 2; ++y) {
      for (int x = x0; x < x0 + 2; ++x) {
        std::uint8_t* p = bmp.row(y) + 3 * x;
        p[0] = b, p[1] = g, p[2] = r;
      }
    }
  };
  corner(0, 0, 255, 255, 255);
  corner(w - 2, 0, 128, 128, 128);
  corner(0, h - 2, 0, 0, 255);
  corner(w - 2, h - 2, 0, 0, 0);
  return bmp;
}

struct ColourCase {
  const char* mode;
  TColor colour;
};

class ComposerColours : public ComposerFixture, public ::testing::WithParamInterface<ColourCase> {};

TEST_P(ComposerColours, BackgroundBeforePlacement) {
  const ColourCase& c = GetParam();
  const std::string mode = c.mode;
  settings_.BackgroundSingle = false;
  settings_.BackgroundBright = mode == "bright";
  settings_.BackgroundDark = mode == "dark";
  settings_.BackgroundAverage = mode == "average";
  const std::string bmpFile = temp_.file("corners.bmp");
  ASSERT_TRUE(SaveBmp24(CornerPicture(1200, 900), bmpFile));
  const std::string want = "background " + std::to_string(c.colour);
  for (int style : {4, 6}) {
    UseStyle(style);
    desktop_.clearCalls();
    ASSERT_TRUE(composer_.ChangeWallpaper(bmpFile));
    ASSERT_EQ(desktop_.calls().size(), 3u);
    EXPECT_EQ(desktop_.calls()[0], want) << style;
    EXPECT_EQ(desktop_.calls()[1], "placement 0 0 0 0");
    EXPECT_EQ(settings_.BackgroundColor, c.colour);
  }
  // Style 9 fills the tile with the colour just taken from the picture.
  UseStyle(9);
  desktop_.clearCalls();
  ASSERT_TRUE(SaveBmp24(CornerPicture(300, 200), bmpFile));
  ASSERT_TRUE(composer_.ChangeWallpaper(bmpFile));
  EXPECT_EQ(desktop_.calls()[0], want);
  Bitmap24 tile;
  LoadPicture(Original(), tile);
  ASSERT_EQ(tile.height(), 216);
  const std::uint8_t* p = tile.row(0);  // above the picture at y = 2
  EXPECT_EQ(MakeColor(p[2], p[1], p[0]), c.colour);
}

INSTANTIATE_TEST_SUITE_P(Modes, ComposerColours,
                         ::testing::Values(ColourCase{"bright", 16777215}, ColourCase{"dark", 0},
                                           ColourCase{"average", 159 + 95 * 256 + 95 * 65536}));

TEST_F(ComposerFixture, SingleColourLeavesTheDesktopColour) {
  settings_.BackgroundColor = 12345;
  UseStyle(9);
  ASSERT_TRUE(composer_.ChangeWallpaper(Picture(300, 200)));
  EXPECT_EQ(desktop_.calls().front(), "placement 0 1 0 0");
  Bitmap24 tile;
  LoadPicture(Original(), tile);
  const std::uint8_t* p = tile.row(0);
  EXPECT_EQ(MakeColor(p[2], p[1], p[0]), 12345);
}

TEST_F(ComposerFixture, BackgroundColourGoesThroughTheDesktop) {
  EXPECT_TRUE(composer_.ChangeBackground(255));
  EXPECT_EQ(composer_.GetBackground(), 255);
  EXPECT_TRUE(composer_.ChangeWallpaperStyle(180, 0, 0));
  EXPECT_EQ(desktop_.calls(), (Lines{"background 255", "placement 18 0 0 0"}));
}

// Each monitor its own picture: composed for its own physical pixels, judged against its own
// size, the primary monitor's result left in the settings.
class ComposerMonitors : public ComposerFixture {
 protected:
  ComposerMonitors() {
    desktop_.setMonitors({
        {"DP-1", {0, 0, 64, 48}, {64, 48}, 1.0, true},
        // A portrait 2× monitor to the right: 30 × 40 in desktop coordinates.
        {"eDP-1", {64, 0, 30, 40}, {60, 80}, 2.0, false},
    });
  }
  std::string MonitorFile(int n) const {
    return (std::filesystem::path(Original()).parent_path() /
            ("_WallPaper." + std::to_string(n) + ".bmp"))
        .string();
  }
  static std::pair<int, int> SizeOf(const std::string& file) {
    int w = 0, h = 0;
    if (!ReadPictureSize(file, w, h)) return {0, 0};
    return {w, h};
  }
};

TEST_F(ComposerMonitors, EachMonitorGetsItsOwnComposition) {
  const std::string a = Picture(40, 30, "a.bmp"), b = Picture(50, 50, "b.bmp");
  UseStyle(6);
  ASSERT_TRUE(composer_.ChangeWallpapers({a, b}));
  EXPECT_EQ(desktop_.calls(), (Lines{"monitor DP-1 0 0 0 " + MonitorFile(1),
                                     "monitor eDP-1 0 0 0 " + MonitorFile(2)}));
  EXPECT_EQ(SizeOf(MonitorFile(1)), std::make_pair(64, 48));
  EXPECT_EQ(SizeOf(MonitorFile(2)), std::make_pair(60, 80));  // physical pixels, portrait

  // Byte for byte what a change on that one monitor alone makes.
  Bitmap24 shared, alone;
  LoadPicture(MonitorFile(2), shared);
  desktop_.setMonitors({{"eDP-1", {0, 0, 30, 40}, {60, 80}, 2.0, true}});
  ASSERT_TRUE(composer_.ChangeWallpaper(b));
  LoadPicture(Original(), alone);
  ASSERT_EQ(shared.width(), alone.width());
  for (int y = 0; y < alone.height(); ++y) {
    ASSERT_TRUE(std::equal(alone.row(y), alone.row(y) + 3 * alone.width(), shared.row(y))) << y;
  }
}

TEST_F(ComposerMonitors, AutomaticStylesAndColoursArePerPicture) {
  // 64 × 48 covers the first monitor (fill, the file itself) but not the second.
  const std::string a = Picture(64, 48, "a.bmp"), b = temp_.file("b.bmp");
  ASSERT_TRUE(SaveBmp24(MakePicture(64, 48, 7), b));
  UseStyle(7);
  settings_.BackgroundSingle = false;
  settings_.BackgroundDark = true;
  ASSERT_TRUE(composer_.ChangeWallpapers({b, a}));
  Bitmap24 pictureA, pictureB;
  LoadPicture(a, pictureA);
  LoadPicture(b, pictureB);
  const TColor darkA = GetDarkColor(pictureA), darkB = GetDarkColor(pictureB);
  ASSERT_NE(darkA, darkB);
  EXPECT_EQ(desktop_.calls(),
            (Lines{"monitor DP-1 10 0 " + std::to_string(darkB) + " " + b,
                   "monitor eDP-1 0 0 " + std::to_string(darkA) + " " + MonitorFile(2)}));
  // The primary monitor's picture decides what the settings say.
  EXPECT_EQ(settings_.WallPaperStyle, 100);
  EXPECT_EQ(settings_.BackgroundColor, darkB);
  EXPECT_EQ(settings_.OriginalFile, Original());
}

// A picture that cannot be made for one monitor (gone, or too narrow to fit it: a side rounds
// to nothing) leaves that monitor its colour; the others change all the same. Only when no
// monitor gets a picture is nothing changed.
TEST_F(ComposerMonitors, AMonitorWithoutAPictureKeepsItsColour) {
  const std::string a = Picture(40, 30, "a.bmp");
  // 1 × 100 fits the portrait monitor (0.8 pixels wide, rounded to 1) but not the first (0.48).
  const std::string narrow = Picture(1, 100, "narrow.bmp");
  UseStyle(6);
  ASSERT_TRUE(composer_.ChangeWallpapers({a, temp_.file("gone.jpg")}));
  EXPECT_EQ(desktop_.calls(),
            (Lines{"monitor DP-1 0 0 0 " + MonitorFile(1), "monitor eDP-1 0 0 0 "}));
  desktop_.clearCalls();
  ASSERT_TRUE(composer_.ChangeWallpaper(narrow));
  EXPECT_EQ(desktop_.calls(),
            (Lines{"monitor DP-1 0 0 0 ", "monitor eDP-1 0 0 0 " + MonitorFile(2)}));
  desktop_.clearCalls();
  EXPECT_FALSE(composer_.ChangeWallpapers({temp_.file("gone.jpg")}));
  EXPECT_TRUE(desktop_.calls().empty());

  // One monitor: the plain change, as before.
  desktop_.setMonitors({{"DP-1", {0, 0, 64, 48}, {64, 48}, 1.0, true}});
  ASSERT_TRUE(composer_.ChangeWallpapers({a, temp_.file("gone.jpg")}));
  EXPECT_EQ(desktop_.calls(), (Lines{"placement 0 0 0 0", "wallpaper " + Original()}));
}

// One picture for all monitors of different sizes: each still gets it composed for its own
// size, not the primary monitor's composition centred with bars. Monitors of one size share a
// composition; where the desktop shows one picture everywhere, and for a picture handed over
// as it is, nothing changes.
TEST_F(ComposerMonitors, OnePictureIsComposedForEachMonitorsSize) {
  const std::string a = Picture(40, 30, "a.bmp");
  UseStyle(6);
  ASSERT_TRUE(composer_.ChangeWallpaper(a));
  EXPECT_EQ(desktop_.calls(), (Lines{"monitor DP-1 0 0 0 " + MonitorFile(1),
                                     "monitor eDP-1 0 0 0 " + MonitorFile(2)}));
  EXPECT_EQ(SizeOf(MonitorFile(1)), std::make_pair(64, 48));
  EXPECT_EQ(SizeOf(MonitorFile(2)), std::make_pair(60, 80));

  desktop_.setMonitors({{"DP-1", {0, 0, 64, 48}, {64, 48}, 1.0, true},
                        {"DP-2", {64, 0, 64, 48}, {64, 48}},
                        {"eDP-1", {128, 0, 30, 40}, {60, 80}, 2.0}});
  desktop_.clearCalls();
  ASSERT_TRUE(composer_.ChangeWallpaper(a));
  EXPECT_EQ(desktop_.calls(),
            (Lines{"monitor DP-1 0 0 0 " + MonitorFile(1), "monitor DP-2 0 0 0 " + MonitorFile(1),
                   "monitor eDP-1 0 0 0 " + MonitorFile(3)}));
  EXPECT_FALSE(std::filesystem::exists(MonitorFile(2)));
  // The primary monitor sharing another's composition still decides the colour taken.
  desktop_.setMonitors({{"DP-1", {0, 0, 64, 48}, {64, 48}},
                        {"DP-2", {64, 0, 64, 48}, {64, 48}, 1.0, true},
                        {"eDP-1", {128, 0, 30, 40}, {60, 80}, 2.0}});
  settings_.BackgroundSingle = false;
  settings_.BackgroundDark = true;
  settings_.BackgroundColor = 1;
  ASSERT_TRUE(composer_.ChangeWallpaper(a));
  Bitmap24 picture;
  LoadPicture(a, picture);
  EXPECT_EQ(settings_.BackgroundColor, GetDarkColor(picture));
  settings_.BackgroundSingle = true;
  settings_.BackgroundDark = false;

  for (const bool sameSizes : {true, false}) {
    desktop_.setMonitors(
        {{"DP-1", {0, 0, 64, 48}, {64, 48}, 1.0, true},
         {"DP-2", {64, 0, 64, 48}, sameSizes ? ScreenSize{64, 48} : ScreenSize{60, 80}}});
    desktop_.setPicturePerMonitor(sameSizes);
    desktop_.clearCalls();
    ASSERT_TRUE(composer_.ChangeWallpaper(a));
    EXPECT_EQ(desktop_.calls(), (Lines{"placement 0 0 0 0", "wallpaper " + Original()}));
  }
  desktop_.setPicturePerMonitor(true);
  UseStyle(3);
  desktop_.clearCalls();
  ASSERT_TRUE(composer_.ChangeWallpaper(a));
  EXPECT_EQ(desktop_.calls(), (Lines{"placement 0 1 0 0", "wallpaper " + a}));
}

// What earlier runs and killed writes left: swept at start (monitors beyond those there are
// now) and after each change (compositions no monitor shows); other files stay.
TEST_F(ComposerMonitors, LeftoversAreSweptAtStartAndAfterEachChange) {
  const std::string a = Picture(40, 30, "a.bmp");
  const auto make = [this](const std::string& name) {
    std::ofstream(temp_.file(name)) << "x";
    return temp_.file(name);
  };
  const std::vector<std::string> gone = {make("_WallPaper.bmp.Ab12Cd"),
                                         make("_WallPaper.2.bmp.x9Y8z7"),
                                         make("_WallPaper.7.bmp.000000"), make("_WallPaper.3.bmp")};
  const std::vector<std::string> kept = {
      make("_WallPaper.1.bmp"), make("_WallPaper.2.bmp"),   make("_WallPaper-1700000000000.bmp"),
      make("_WallPaper.x.bmp"), make("_WallPaper.bmp.tmp"), make("photo.bmp.Ab12Cd")};
  composer_.SweepLeftovers();
  for (const std::string& f : gone) EXPECT_FALSE(std::filesystem::exists(f)) << f;
  for (const std::string& f : kept) EXPECT_TRUE(std::filesystem::exists(f)) << f;

  // One picture composed for the primary size alone: no monitor file is shown any more.
  desktop_.setMonitors({{"DP-1", {0, 0, 64, 48}, {64, 48}, 1.0, true}});
  make("_WallPaper.bmp.Zz9Zz9");
  UseStyle(6);
  ASSERT_TRUE(composer_.ChangeWallpaper(a));
  EXPECT_TRUE(std::filesystem::exists(Original()));
  for (const char* f : {"_WallPaper.1.bmp", "_WallPaper.2.bmp", "_WallPaper.bmp.Zz9Zz9"}) {
    EXPECT_FALSE(std::filesystem::exists(temp_.file(f))) << f;
  }
  EXPECT_TRUE(std::filesystem::exists(temp_.file("_WallPaper-1700000000000.bmp")));
}

// A JPEG cut off in its scan data is passed over in every style, not shown half grey by the
// desktop in some and refused in others.
TEST_F(ComposerFixture, ACutOffJpegIsUnreadableInEveryStyle) {
  const std::string whole = temp_.file("whole.jpg"), cut = temp_.file("cut.jpg");
  ASSERT_TRUE(testing::WriteJpeg(MakePicture(64, 48), whole));
  std::string bytes;
  {
    std::ifstream in(whole, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() * 2 / 3);
  for (const int style : {0, 3, 6, 7, 9}) {
    UseStyle(style);
    desktop_.clearCalls();
    EXPECT_EQ(composer_.ChangeWallpaperIfReadable(cut), ChangeResult::Unreadable) << style;
    EXPECT_TRUE(desktop_.calls().empty()) << style;
    EXPECT_EQ(composer_.ChangeWallpaperIfReadable(whole), ChangeResult::Changed) << style;
  }
}

}  // namespace
}  // namespace tapestra
