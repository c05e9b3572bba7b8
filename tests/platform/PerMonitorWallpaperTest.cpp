// A picture per monitor on Windows through a recording double of the per-monitor wallpaper
// interface: the monitors as the system reports them at 100 to 200 % with negative origins,
// which of the interface's monitors shows which of ours, and what is handed over.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/PerMonitorDoubles.h"
#include "platform/desktop/win/PerMonitorWallpaper.h"

namespace tapestra {
namespace {

using test::RecordingApi;
using test::RecordingPictures;

struct Layout {
  const char* name;
  std::vector<DisplayReport> displays;
  std::vector<double> scales;
};

// Windows speaks in physical pixels to a per-monitor aware program, whatever the scale.
const Layout kLayouts[] = {
    {"SideBySideAt100",
     {{"\\\\.\\DISPLAY1", {0, 0, 1920, 1080}, 96, true, 0},
      {"\\\\.\\DISPLAY2", {1920, 0, 1920, 1080}, 96, false, 0}},
     {1.0, 1.0}},
    {"LeftOfThePrimaryAt125",
     {{"\\\\.\\DISPLAY1", {0, 0, 2560, 1440}, 120, true, 0},
      {"\\\\.\\DISPLAY2", {-1920, 0, 1920, 1080}, 96, false, 0}},
     {1.25, 1.0}},
    {"AboveAndLeftAt150",
     {{"\\\\.\\DISPLAY1", {0, 0, 3840, 2160}, 144, true, 0},
      {"\\\\.\\DISPLAY2", {-560, -1440, 2560, 1440}, 144, false, 0}},
     {1.5, 1.5}},
    {"LaptopAt200WithTwoOthers",
     {{"\\\\.\\DISPLAY1", {0, 0, 2880, 1800}, 192, true, 0},
      {"\\\\.\\DISPLAY2", {-3840, -360, 3840, 2160}, 144, false, 0},
      {"\\\\.\\DISPLAY3", {2880, -120, 1080, 1920}, 96, false, 1}},
     {2.0, 1.5, 1.0}},
};

class Layouts : public ::testing::TestWithParam<Layout> {
 protected:
  std::vector<Monitor> monitors() const {
    std::vector<Monitor> list;
    for (const DisplayReport& d : GetParam().displays) list.push_back(MonitorFromDisplay(d));
    return list;
  }
  // The interface knows each display by a path of its own, and one that is not attached.
  RecordingApi apiOfTheLayout() const {
    RecordingApi api;
    api.known.push_back({"\\\\?\\DISPLAY#OLD#1", std::nullopt});
    for (std::size_t i = 0; i < GetParam().displays.size(); ++i) {
      api.known.push_back({"\\\\?\\DISPLAY#M" + std::to_string(i), GetParam().displays[i].rect});
    }
    return api;
  }
};

TEST_P(Layouts, MonitorsAreInPhysicalPixelsWithTheirScale) {
  const Layout& layout = GetParam();
  const std::vector<Monitor> list = monitors();
  ASSERT_EQ(list.size(), layout.displays.size());
  for (std::size_t i = 0; i < list.size(); ++i) {
    const Rect& r = layout.displays[i].rect;
    EXPECT_EQ(list[i].geometry, r);
    EXPECT_EQ(list[i].pixels, (ScreenSize{r.width, r.height}));
    EXPECT_DOUBLE_EQ(list[i].scale, layout.scales[i]);
    EXPECT_EQ(list[i].primary, i == 0);
    EXPECT_EQ(list[i].rotation, 90 * layout.displays[i].orientation);
  }
}

// Each monitor's own picture, drawn at its physical pixels, to the interface's monitor at its
// rectangle; centred, so that Windows neither scales nor crops it; the one not attached skipped.
TEST_P(Layouts, EachMonitorGetsItsOwnPictureAtItsPixels) {
  RecordingApi api = apiOfTheLayout();
  RecordingPictures pictures;
  std::vector<MonitorWallpaper> wallpapers;
  for (const Monitor& m : monitors()) wallpapers.push_back({m, m.name + ".jpg", 10, 0, 0});
  ASSERT_TRUE(SetPicturePerMonitor(api, pictures, wallpapers, {}));

  ASSERT_EQ(pictures.drawn.size(), wallpapers.size());
  std::vector<std::string> expected{"position 0"};
  for (std::size_t i = 0; i < wallpapers.size(); ++i) {
    const Rect& r = GetParam().displays[i].rect;
    EXPECT_EQ(pictures.drawn[i].monitor.pixels, (ScreenSize{r.width, r.height}));
    EXPECT_EQ(pictures.drawn[i].file, wallpapers[i].file);
    expected.push_back("wallpaper \\\\?\\DISPLAY#M" + std::to_string(i) + " m" + std::to_string(i));
  }
  EXPECT_EQ(api.calls, expected);
  EXPECT_EQ(pictures.kept.size(), wallpapers.size());
}

INSTANTIATE_TEST_SUITE_P(Scales, Layouts, ::testing::ValuesIn(kLayouts),
                         [](const ::testing::TestParamInfo<Layout>& info) {
                           return std::string(info.param.name);
                         });

Monitor At(const char* name, Rect geometry) {
  return MonitorFromDisplay({name, geometry, 96, false, 0});
}

// Mirrored monitors share a rectangle: both show the picture. Where the device paths are known
// they decide between monitors of the same rectangle.
TEST(PerMonitorWallpaper, MatchesByRectangleAndDevicePath) {
  const Monitor left = At("\\\\.\\DISPLAY1", {-1280, 0, 1280, 1024});
  const Monitor right = At("\\\\.\\DISPLAY2", {0, 0, 1280, 1024});
  const std::vector<ApiMonitor> attached{
      {"A", {-1280, 0, 1280, 1024}}, {"B", {0, 0, 1280, 1024}}, {"C", {0, 0, 1280, 1024}}};
  using Shown = std::vector<std::vector<std::string>>;
  EXPECT_EQ(MatchMonitors({left, right}, attached, {}), (Shown{{"A"}, {"B", "C"}}));
  EXPECT_EQ(MatchMonitors({left, right}, attached, {{right.name, "c"}}), (Shown{{"A"}, {"C"}}));
  EXPECT_EQ(MatchMonitors({left, right}, attached, {{right.name, "D"}}), std::nullopt);
  // A monitor moved since the interface last looked is shown by none.
  EXPECT_EQ(MatchMonitors({At("X", {0, 0, 1920, 1080})}, attached, {}), std::nullopt);
}

// Whatever goes wrong, the caller learns it and falls back; nothing is half handed over when
// the monitors do not match or no picture can be drawn.
TEST(PerMonitorWallpaper, RefusesWhatItCannotHandOver) {
  const Monitor primary = At("\\\\.\\DISPLAY1", {0, 0, 1920, 1080});
  const Monitor other = At("\\\\.\\DISPLAY2", {1920, 0, 1280, 1024});
  const std::vector<MonitorWallpaper> wallpapers{{primary, "a.jpg", 10, 0, 0},
                                                 {other, "b.jpg", 10, 0, 0}};
  struct Case {
    const char* what;
    bool countFails, secondMissing, picturesFail, refusesWallpaper;
    bool somethingHandedOver;
  };
  for (const Case& c : {Case{"no count", true, false, false, false, false},
                        Case{"a monitor not shown", false, true, false, false, false},
                        Case{"no pictures", false, false, true, false, false},
                        Case{"a wallpaper refused", false, false, false, true, true}}) {
    SCOPED_TRACE(c.what);
    RecordingApi api;
    api.known = {{"P", primary.geometry},
                 {"Q", c.secondMissing ? std::nullopt : std::optional(other.geometry)}};
    api.countFails = c.countFails;
    api.refusesWallpaper = c.refusesWallpaper;
    RecordingPictures pictures;
    pictures.fails = c.picturesFail;
    EXPECT_FALSE(SetPicturePerMonitor(api, pictures, wallpapers, {}));
    EXPECT_EQ(!api.calls.empty(), c.somethingHandedOver);
    EXPECT_TRUE(pictures.kept.empty());
  }
}

}  // namespace
}  // namespace tapestra
