#include <gtest/gtest.h>

#include "platform/qt/TrayChoice.h"

namespace tapestra {
namespace {

using K = TrayKind;

struct Case {
  const char* name;
  TrayState state;
  TrayPlan want;
};

// Every session state against every kind the Qt icon may already have.
const Case kCases[] = {
    // Nothing made yet: wait for a tray; a StatusNotifier host wins when both are there,
    // because that is what Qt picks.
    {"NoTrayYet", {false, false, K::None}, {K::None, false, false}},
    {"XEmbedAppears", {true, false, K::None}, {K::XEmbed, false, true}},
    {"HostAppears", {false, true, K::None}, {K::StatusNotifier, false, true}},
    {"BothAppear", {true, true, K::None}, {K::StatusNotifier, false, true}},
    // An XEmbed icon: our own item stands in only while the XEmbed tray is gone and a host is
    // there.
    {"XEmbedIconInItsTray", {true, false, K::XEmbed}, {K::XEmbed, false, true}},
    {"XEmbedTrayGone", {false, false, K::XEmbed}, {K::XEmbed, false, false}},
    {"XEmbedTrayReplacedByHost", {false, true, K::XEmbed}, {K::XEmbed, true, true}},
    {"XEmbedTrayBackBesideHost", {true, true, K::XEmbed}, {K::XEmbed, false, true}},
    // A D-Bus icon follows its hosts by itself; an XEmbed tray cannot show it.
    {"DBusIconWithHost", {false, true, K::StatusNotifier}, {K::StatusNotifier, false, true}},
    {"DBusIconHostGone", {false, false, K::StatusNotifier}, {K::StatusNotifier, false, false}},
    {"DBusIconOnlyXEmbedLeft", {true, false, K::StatusNotifier}, {K::StatusNotifier, false, false}},
};

class PlanTrayTest : public testing::TestWithParam<Case> {};

TEST_P(PlanTrayTest, KeepsTheIconWhereATrayCanShowIt) {
  const Case& c = GetParam();
  const TrayPlan plan = PlanTray(c.state);
  EXPECT_EQ(plan.qtIcon, c.want.qtIcon);
  EXPECT_EQ(plan.ownItem, c.want.ownItem);
  EXPECT_EQ(plan.shown, c.want.shown);
}

INSTANTIATE_TEST_SUITE_P(States, PlanTrayTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

}  // namespace
}  // namespace tapestra
