#include <gtest/gtest.h>

#include "platform/desktop/Monitor.h"
#include "platform/desktop/RecordingDesktop.h"

namespace tapestra {
namespace {

struct SpecCase {
  const char* text;
  bool valid;
  Monitor expected;
};

TEST(MonitorSpec, ReadsNamePixelsPlaceAndScale) {
  const SpecCase cases[] = {
      {"1920x1080", true, {"", {0, 0, 1920, 1080}, {1920, 1080}, 1.0, false}},
      {"DP-1=1920x1080+0+0", true, {"DP-1", {0, 0, 1920, 1080}, {1920, 1080}, 1.0, false}},
      // Geometry is in the desktop's (logical) coordinates, the pixels stay physical.
      {"HDMI-A-1=1080x1920+1920+0@1.5",
       true,
       {"HDMI-A-1", {1920, 0, 720, 1280}, {1080, 1920}, 1.5, false}},
      {"eDP-1=3840x2160+-1920+0@2",
       true,
       {"eDP-1", {-1920, 0, 1920, 1080}, {3840, 2160}, 2.0, false}},
      {"", false, {}},
      {"1920", false, {}},
      {"=1920x1080", false, {}},
      {"DP-1=0x1080", false, {}},
      {"DP-1=1920x1080+0", false, {}},
      {"DP-1=1920x1080+0+0@", false, {}},
      {"DP-1=1920x1080+0+0@0", false, {}},
      {"DP-1=1920x1080+0+0@nan", false, {}},
      {"DP-1=1920x1080+0+0 ", false, {}},
      {"DP-1=99999x1080", false, {}},
      {"DP-1=64x48+-65535+65535", true, {"DP-1", {-65535, 65535, 64, 48}, {64, 48}, 1.0, false}},
      {"DP-1=64x48+-65536+0", false, {}},
      {"DP-1=64x48+-2147483648+0", false, {}},
      {"DP-1=64x48+0+-2147483648", false, {}},
  };
  for (const SpecCase& c : cases) {
    const std::optional<Monitor> m = ParseMonitorSpec(c.text);
    ASSERT_EQ(m.has_value(), c.valid) << c.text;
    if (m) {
      EXPECT_EQ(*m, c.expected) << c.text;
    }
  }
}

TEST(Monitors, ReadingOrderIsLeftToRightThenTopToBottom) {
  // A portrait monitor whose top is above its neighbours' still counts as beside them.
  const std::vector<Monitor> shuffled = {
      {"below", {0, 1080, 1920, 1080}, {1920, 1080}, 1.0, false},
      {"right", {1920, 0, 1920, 1080}, {1920, 1080}, 1.0, false},
      {"portrait", {-1080, -400, 1080, 1920}, {1080, 1920}, 1.0, false},
      {"left", {0, 0, 1920, 1080}, {1920, 1080}, 1.0, true},
  };
  std::vector<std::string> names;
  for (const Monitor& m : InReadingOrder(shuffled)) names.push_back(m.name);
  EXPECT_EQ(names, (std::vector<std::string>{"portrait", "left", "right", "below"}));
}

TEST(Monitors, TheScreenSizeIsThePrimaryMonitorsPixels) {
  RecordingDesktop desktop(std::vector<Monitor>{
      {"DP-1", {0, 0, 1920, 1080}, {1920, 1080}, 1.0, false},
      {"eDP-1", {1920, 0, 1280, 800}, {2560, 1600}, 2.0, true},
  });
  EXPECT_EQ(desktop.screenSize(), (ScreenSize{2560, 1600}));
  desktop.setMonitors({{"DP-1", {0, 0, 1920, 1080}, {1920, 1080}, 1.0, false}});
  EXPECT_EQ(desktop.screenSize(), (ScreenSize{1920, 1080}));  // no primary: the first
  desktop.setMonitors({});
  EXPECT_EQ(desktop.screenSize(), (ScreenSize{}));
}

}  // namespace
}  // namespace tapestra
