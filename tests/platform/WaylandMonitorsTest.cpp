// The monitors of a Wayland session from what wl_output and xdg_output say, and the end of
// swaybg with its parent.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/desktop/wayland/WaylandMonitors.h"
#include "platform/system/EndWithParent.h"

namespace tapestra {
namespace {

struct OutputsCase {
  const char* what;
  std::vector<WaylandOutput> outputs;
  std::vector<Monitor> expected;
};

class WaylandMonitorsTest : public ::testing::TestWithParam<OutputsCase> {};

TEST_P(WaylandMonitorsTest, PixelsFromTheModeAndTheScaleFromTheLayout) {
  EXPECT_EQ(MonitorsFromWaylandOutputs(GetParam().outputs), GetParam().expected);
}

// wl_output.scale says 2 for a 1.5 output: the pixels are the mode's, never the layout size
// times that rounded factor (which gave 2560 × 1440 for a 1920 × 1080 panel).
INSTANTIATE_TEST_SUITE_P(
    Outputs, WaylandMonitorsTest,
    ::testing::Values(OutputsCase{"fractional scale beside a plain one",
                                  {{"DP-1", 0, 0, {1920, 1080}, 0, 2, Rect{1280, 0, 1280, 720}},
                                   {"HDMI-A-1", 0, 0, {1280, 1024}, 0, 1, Rect{0, 0, 1280, 1024}}},
                                  {{"DP-1", {1280, 0, 1280, 720}, {1920, 1080}, 1.5, false},
                                   {"HDMI-A-1", {0, 0, 1280, 1024}, {1280, 1024}, 1.0, true}}},
                      OutputsCase{"turned a quarter (and flipped): the mode turned with it",
                                  {{"eDP-1", 0, 0, {2560, 1600}, 1, 2, Rect{0, 0, 800, 1280}},
                                   {"DP-2", 0, 0, {1920, 1080}, 7, 1, Rect{800, 0, 1080, 1920}}},
                                  {{"eDP-1", {0, 0, 800, 1280}, {1600, 2560}, 2.0, true, 90},
                                   {"DP-2", {800, 0, 1080, 1920}, {1080, 1920}, 1.0, false, 270}}},
                      OutputsCase{"no xdg_output: wl_output's place and whole-number scale",
                                  {{"A", 100, 0, {3840, 2160}, 2, 2, std::nullopt}},
                                  {{"A", {100, 0, 1920, 1080}, {3840, 2160}, 2.0, true, 180}}},
                      OutputsCase{"no name, no mode, an absurd size: left out",
                                  {{"", 0, 0, {640, 480}, 0, 1, Rect{0, 0, 640, 480}},
                                   {"B", 0, 0, {0, 0}, 0, 1, std::nullopt},
                                   {"C", 0, 0, {640, 480}, 0, 1, Rect{2147483000, 0, 640, 480}},
                                   {"D", 640, 0, {640, 480}, 0, 1, Rect{640, 0, 640, 480}}},
                                  {{"D", {640, 0, 640, 480}, {640, 480}, 1.0, true}}}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(MarkOriginPrimary, TheOutputAtTheOriginElseTheFirstInReadingOrder) {
  std::vector<Monitor> monitors{{"right", {1920, 0, 1920, 1080}, {1920, 1080}, 1.0, true},
                                {"origin", {0, 0, 1920, 1080}, {1920, 1080}, 1.0, false}};
  MarkOriginPrimary(monitors);
  EXPECT_FALSE(monitors[0].primary);
  EXPECT_TRUE(monitors[1].primary);
  monitors[1].geometry.y = 500;
  MarkOriginPrimary(monitors);
  EXPECT_FALSE(monitors[0].primary);  // its top is higher, but the lower one is further left
  EXPECT_TRUE(monitors[1].primary);
}

// The child's answer: 0 when it goes on with SIGTERM asked for at its parent's end, 1 when it
// ended itself, anything else when something went wrong.
int ChildWith(pid_t parent) {
  const pid_t child = fork();
  if (child == 0) {
    EndWithParent(parent);
    int signal = 0;
    prctl(PR_GET_PDEATHSIG, &signal);
    _exit(signal == SIGTERM ? 0 : 2);
  }
  int status = -1;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The parent may be gone before the child asks for the signal; the kernel would then never
// send it, and swaybg would stay for ever.
TEST(EndWithParent, AChildWhoseParentIsAlreadyGoneEndsAtOnce) {
  EXPECT_EQ(ChildWith(getpid()), 0);
  EXPECT_EQ(ChildWith(getpid() + 100000), 1);
}

}  // namespace
}  // namespace tapestra
