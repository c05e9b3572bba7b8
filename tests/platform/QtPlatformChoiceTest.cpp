#include <gtest/gtest.h>

#include "platform/qt/QtPlatformChoice.h"

namespace tapestra {
namespace {

struct Case {
  const char* name;
  SessionVariables session;
  std::string_view want;
};

const Case kCases[] = {
    // The user's own choice is left alone, whatever the session.
    {"UserChoiceInWayland", {"xcb", "wayland-1", "wayland"}, ""},
    {"UserChoiceInX11", {"offscreen", "", "x11"}, ""},
    // A Wayland session, told by either variable: natively, Xwayland as the fallback.
    {"WaylandDisplay", {"", "wayland-1", ""}, "wayland;xcb"},
    {"WaylandSessionType", {"", "", "wayland"}, "wayland;xcb"},
    {"WaylandDisplayInX11Session", {"", "wayland-0", "x11"}, "wayland;xcb"},
    // Everything else on X11.
    {"X11Session", {"", "", "x11"}, "xcb"},
    {"NothingKnown", {"", "", ""}, "xcb"},
};

class QtPlatformChoiceTest : public testing::TestWithParam<Case> {};

TEST_P(QtPlatformChoiceTest, FollowsTheSessionUnlessTheUserChose) {
  EXPECT_EQ(QtPlatformForSession(GetParam().session), GetParam().want);
}

INSTANTIATE_TEST_SUITE_P(Sessions, QtPlatformChoiceTest, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tapestra
