// The Windows desktop backend against the system itself (Wine in CI): what the composer hands
// it for each style is read back from the registry and from SystemParametersInfoW.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "core/Settings.h"
#include "imaging/Composer.h"
#include "platform/desktop/win/DesktopWindows.h"
#include "platform/picture/PictureDecoder.h"
#include "platform/system/Utf8Path.h"
#include "platform/system/win/WideText.h"
#include "support/PictureFixtures.h"
#include "support/TempDir.h"

namespace tapestra {
namespace {

// A string value under the current user; "<missing>" when there is none.
std::string UserValue(const wchar_t* key, const wchar_t* name) {
  wchar_t buffer[1024];
  DWORD bytes = sizeof buffer;
  if (RegGetValueW(HKEY_CURRENT_USER, key, name, RRF_RT_REG_SZ, nullptr, buffer, &bytes) !=
      ERROR_SUCCESS) {
    return "<missing>";
  }
  return Narrow(buffer, wcsnlen(buffer, bytes / sizeof(wchar_t)));
}

std::string DesktopValue(const wchar_t* name) {
  return UserValue(L"Control Panel\\Desktop", name);
}

std::string ShownWallpaper() {
  wchar_t path[MAX_PATH] = {};
  if (!SystemParametersInfoW(SPI_GETDESKWALLPAPER, MAX_PATH, path, 0)) return "<failed>";
  return Narrow(path, wcsnlen(path, MAX_PATH));
}

class WindowsDesktopTest : public ::testing::Test {
 protected:
  WindowsDesktopTest() : desktop_(CreateWindowsDesktop()), composer_(settings_, *desktop_) {
    // A data folder and a picture with Japanese names, as a Japanese user has them.
    folder_ = PathUtf8(temp_.path() / Utf8Path("データ")) + "\\";
    CreateDirectoryW(Widen(folder_).c_str(), nullptr);
    settings_.INIPath = folder_;
    settings_.OriginalFile = folder_ + "_WallPaper.bmp";
    picture_ = PathUtf8(temp_.path() / Utf8Path("夕焼け.bmp"));
    EXPECT_TRUE(SaveBmp24(test::Pattern(320, 200), picture_));
  }
  void UseStyle(int no) {
    settings_.WallpaperStyleNo = static_cast<std::uint8_t>(no);
    settings_.WallPaperStyle = WallPaperStyleFor(no);
  }

  test::TempDir temp_;
  std::string folder_;
  std::string picture_;
  Settings settings_;
  std::unique_ptr<Desktop> desktop_;
  WallpaperComposer composer_;
};

struct PlacementCase {
  int style;
  const char* wallpaperStyle;
  const char* tileWallpaper;
  bool composed;  // the desktop shows _WallPaper.bmp, not the picture
};

class WindowsPlacement : public WindowsDesktopTest,
                         public ::testing::WithParamInterface<PlacementCase> {};

// The styles that hand over a placement: the registry's values and the file the system shows.
TEST_P(WindowsPlacement, RegistryAndShownFile) {
  const PlacementCase& c = GetParam();
  UseStyle(c.style);
  ASSERT_TRUE(composer_.ChangeWallpaper(picture_));
  EXPECT_EQ(DesktopValue(L"WallpaperStyle"), c.wallpaperStyle);
  EXPECT_EQ(DesktopValue(L"TileWallpaper"), c.tileWallpaper);
  EXPECT_EQ(DesktopValue(L"WallpaperOriginX"), "0");
  EXPECT_EQ(DesktopValue(L"WallpaperOriginY"), "0");
  const std::string shown = c.composed ? settings_.OriginalFile : picture_;
  EXPECT_EQ(ShownWallpaper(), shown);
  EXPECT_EQ(DesktopValue(L"Wallpaper"), shown);
}

INSTANTIATE_TEST_SUITE_P(
    Styles, WindowsPlacement,
    ::testing::Values(PlacementCase{0, "10", "0", false}, PlacementCase{1, "6", "0", false},
                      PlacementCase{2, "2", "0", false}, PlacementCase{3, "0", "1", false},
                      PlacementCase{4, "0", "0", false}, PlacementCase{5, "18", "0", false},
                      PlacementCase{6, "0", "0", true},
                      // 320 × 200 is under half the screen: tiled,
                      // the picture itself, or a composed tile (9).
                      PlacementCase{7, "0", "1", false}, PlacementCase{8, "0", "1", false},
                      PlacementCase{9, "0", "1", true}),
    [](const ::testing::TestParamInfo<PlacementCase>& info) {
      return "Style" + std::to_string(info.param.style);
    });

// Style 6 writes a screen-size 24-bit bitmap into the data folder.
TEST_F(WindowsDesktopTest, BlurredMarginsComposeTheScreen) {
  UseStyle(6);
  ASSERT_TRUE(composer_.ChangeWallpaper(picture_));
  const ScreenSize screen = desktop_->screenSize();
  ASSERT_GT(screen.width, 0);
  Bitmap24 composed;
  LoadPicture(settings_.OriginalFile, composed);
  EXPECT_EQ(composed.width(), screen.width);
  EXPECT_EQ(composed.height(), screen.height);
}

TEST_F(WindowsDesktopTest, EmptyFileClearsTheWallpaper) {
  UseStyle(4);
  ASSERT_TRUE(composer_.ChangeWallpaper(picture_));
  composer_.ChangeWallpaper("");
  EXPECT_EQ(DesktopValue(L"Wallpaper"), "");
  EXPECT_EQ(ShownWallpaper(), "");
}

// The system colour for this session, and the registry value the next logon starts from.
TEST_F(WindowsDesktopTest, BackgroundColourForNowAndTheNextLogon) {
  for (const TColor colour : {MakeColor(0x12, 0x34, 0x56), MakeColor(255, 0, 128)}) {
    ASSERT_TRUE(desktop_->setBackgroundColor(colour));
    EXPECT_EQ(desktop_->backgroundColor(), colour);
    EXPECT_EQ(GetSysColor(COLOR_BACKGROUND), static_cast<DWORD>(colour));
    EXPECT_EQ(UserValue(L"Control Panel\\Colors", L"Background"),
              std::to_string(RedOf(colour)) + " " + std::to_string(GreenOf(colour)) + " " +
                  std::to_string(BlueOf(colour)));
  }
}

}  // namespace
}  // namespace tapestra
