// The Windows desktop backend against the system itself (Wine in CI): what the composer hands
// it for each style is read back from the registry and from SystemParametersInfoW.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "core/Settings.h"
#include "imaging/Composer.h"
#include "platform/PerMonitorDoubles.h"
#include "platform/desktop/win/DesktopWallpaperCom.h"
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
                      PlacementCase{4, "0", "0", false},
                      // Span is 22 to Windows; 18 is no value of its.
                      PlacementCase{5, "22", "0", false}, PlacementCase{6, "0", "0", true},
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

// Monitors for a change of several: made up, the system's own need not have two, under names
// the system does not know (its own would be matched by their device paths too).
const Monitor kLeft{"LEFT", {-1280, -200, 1280, 1024}, {1280, 1024}, 1.0, false, 0};
const Monitor kPrimary{"PRIMARY", {0, 0, 1920, 1080}, {1920, 1080}, 1.5, true, 0};

class WindowsMonitorChange : public WindowsDesktopTest {
 protected:
  std::vector<MonitorWallpaper> wallpapers() const {
    return {{kLeft, picture_, 10, 0, MakeColor(1, 2, 3)},
            {kPrimary, picture_, 2, 0, MakeColor(40, 50, 60)}};
  }
  std::unique_ptr<Desktop> desktopWith(std::function<std::unique_ptr<MonitorWallpaperApi>()> open) {
    pictures_ = std::make_shared<test::RecordingPictures>();
    pictures_->writeSpan = [](const std::string& file) {
      return SaveBmp24(test::Pattern(32, 16), file);
    };
    return CreateWindowsDesktop({std::move(open), pictures_});
  }
  std::shared_ptr<test::RecordingPictures> pictures_;
};

// Without the per-monitor interface (Wine, older Windows) or when it does not show every
// monitor: one picture of the whole desktop, spanned (22), shown and stored as the wallpaper,
// around it the primary's colour.
TEST_F(WindowsMonitorChange, FallsBackToOneSpannedPicture) {
  struct Case {
    const char* what;
    std::function<std::unique_ptr<MonitorWallpaperApi>()> open;
  };
  const auto partial = [] {
    auto api = std::make_unique<test::RecordingApi>();
    api->known = {{"P", kPrimary.geometry}};
    return std::unique_ptr<MonitorWallpaperApi>(std::move(api));
  };
  for (const Case& c :
       {Case{"no interface", [] { return nullptr; }}, Case{"a monitor unknown to it", partial}}) {
    SCOPED_TRACE(c.what);
    const auto desktop = desktopWith(c.open);
    const std::string span = folder_ + "_WallPaper.bmp";
    DeleteFileW(Widen(span).c_str());
    ASSERT_TRUE(desktop->setMonitorWallpapers(wallpapers(), span));
    EXPECT_EQ(pictures_->spanned, wallpapers());
    EXPECT_EQ(pictures_->gap, MakeColor(40, 50, 60));
    EXPECT_EQ(desktop->backgroundColor(), MakeColor(40, 50, 60));
    EXPECT_EQ(DesktopValue(L"WallpaperStyle"), "22");
    EXPECT_EQ(DesktopValue(L"TileWallpaper"), "0");
    EXPECT_EQ(DesktopValue(L"Wallpaper"), span);
    EXPECT_EQ(ShownWallpaper(), span);
    Bitmap24 shown;
    LoadPicture(span, shown);
    EXPECT_EQ(shown.width(), 32);
  }
}

TEST_F(WindowsMonitorChange, ThroughTheInterfaceEachMonitorItsOwn) {
  test::RecordingApi api;
  api.known = {{"L", kLeft.geometry}, {"P", kPrimary.geometry}};
  const auto desktop = desktopWith([&api] { return std::make_unique<test::BorrowedApi>(api); });
  ASSERT_TRUE(desktop->setMonitorWallpapers(wallpapers(), folder_ + "_WallPaper.bmp"));
  EXPECT_EQ(api.calls,
            (std::vector<std::string>{"position 0", "wallpaper L m0", "wallpaper P m1"}));
  EXPECT_TRUE(pictures_->spanned.empty());
}

// A picture per monitor wherever the pictures can be drawn: through the interface, or spanned.
TEST(WindowsDesktopCapability, PicturePerMonitorWhereThePicturesCanBeDrawn) {
  const auto pictures = std::make_shared<test::RecordingPictures>();
  EXPECT_TRUE(CreateWindowsDesktop({OpenDesktopWallpaper, pictures})->showsPicturePerMonitor());
  EXPECT_TRUE(CreateWindowsDesktop({[] { return nullptr; }, pictures})->showsPicturePerMonitor());
  EXPECT_FALSE(CreateWindowsDesktop({OpenDesktopWallpaper, nullptr})->showsPicturePerMonitor());
  EXPECT_FALSE(CreateWindowsDesktop()->showsPicturePerMonitor());
}

// The system's monitors as the program sees them: physical pixels, a scale from their DPI.
TEST_F(WindowsDesktopTest, MonitorsFromTheSystem) {
  const std::vector<Monitor>& monitors = desktop_->monitors();
  ASSERT_FALSE(monitors.empty());
  for (const Monitor& m : monitors) {
    EXPECT_EQ(m.pixels, (ScreenSize{m.geometry.width, m.geometry.height}));
    EXPECT_GE(m.scale, 1.0);
  }
  EXPECT_NE(PrimaryMonitor(monitors), nullptr);
}

}  // namespace
}  // namespace tapestra
