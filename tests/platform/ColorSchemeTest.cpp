// The desktop's colour scheme on Linux against a stand-in settings portal on a session bus of
// the test's own, and GNOME's key through a stand-in gsettings where no portal answers; and the
// light and dark groups that follow it.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

#include "core/AppCore.h"
#include "core/DesktopWidgetsStub.h"
#include "core/Fakes.h"
#include "platform/system/ColorScheme.h"
#include "platform/system/DataFolder.h"
#include "support/DesktopTestSupport.h"
#include "support/PortalSettings.h"
#include "support/PrivateBus.h"
#include "support/TempDir.h"

namespace tapestra {
namespace {

using test::ProcessEventsUntil;

TEST(ColorSchemeValues, AsEachSourceGivesThem) {
  EXPECT_FALSE(DarkFromPortal(0));
  EXPECT_TRUE(DarkFromPortal(1));
  EXPECT_FALSE(DarkFromPortal(2));
  EXPECT_FALSE(DarkFromPortal(7));
  const std::pair<const char*, std::optional<bool>> gnome[] = {
      {"'prefer-dark'", true},
      {"color-scheme: 'prefer-dark'", true},
      {"'default'", false},
      {"color-scheme: 'prefer-light'", false},
      {"'something-new'", std::nullopt},
      {"", std::nullopt},
      {"'", std::nullopt},
  };
  for (const auto& [line, dark] : gnome) EXPECT_EQ(DarkFromGnome(line), dark) << line;
  EXPECT_TRUE(DarkFromAppsUseLightTheme(0));
  EXPECT_FALSE(DarkFromAppsUseLightTheme(1));
}

// The bus lives as long as the test program (Qt keeps its one session bus connection); each
// test puts the portal on it and takes it off again.
class PortalColorSchemeTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "color_scheme_tests";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance() == nullptr) new QCoreApplication(argc, argv);
    bus_ = new test::PrivateBus({QStringLiteral("--session")});
    if (bus_->address().isEmpty()) return;
    setenv("DBUS_SESSION_BUS_ADDRESS", bus_->address().constData(), 1);
  }
  static void TearDownTestSuite() { delete bus_; }

  void SetUp() override {
    if (bus_->address().isEmpty()) GTEST_SKIP() << "dbus-daemon is not installed";
    service_.emplace(bus_->address(), test::kPortalService, test::kPortalPath, &portal_);
  }

  void join(uint scheme, bool old = false) {
    portal_.scheme = scheme;
    portal_.old = old;
    ASSERT_TRUE(service_->join());
  }
  // The desktop switched: the new value, signalled as the portal does.
  void switchTo(uint scheme, const QString& group = test::kAppearance) {
    portal_.scheme = scheme;
    service_->connection().send(test::SettingChanged(scheme, group));
  }

  static inline test::PrivateBus* bus_ = nullptr;
  test::PortalSettings portal_;
  std::optional<test::StandInService> service_;
};

TEST_F(PortalColorSchemeTest, FollowsThePortalAsItSignals) {
  for (const bool old : {false, true}) {
    SCOPED_TRACE(old ? "Read only" : "ReadOne");
    join(1, old);
    const std::unique_ptr<ColorScheme> scheme = CreateDesktopColorScheme();
    // The first answer is there at once, for the group taken at start.
    EXPECT_TRUE(scheme->Dark());
    switchTo(2);
    EXPECT_TRUE(ProcessEventsUntil([&] { return !scheme->Dark(); }));
    switchTo(1);
    EXPECT_TRUE(ProcessEventsUntil([&] { return scheme->Dark(); }));
    // Another namespace's key of the same name says nothing about ours; no preference is light.
    switchTo(2, QStringLiteral("org.example.other"));
    switchTo(0);
    EXPECT_TRUE(ProcessEventsUntil([&] { return !scheme->Dark(); }));
    service_->leave();
  }
}

// No portal: GNOME's key as gsettings gives it, followed by its monitor, which ends with the
// source. No gsettings either: light.
TEST_F(PortalColorSchemeTest, WithoutThePortalGnomesKeyThroughGsettings) {
  test::TempDir bin;
  {
    test::ScopedEnv nowhere("PATH", bin.folder().c_str());
    const std::unique_ptr<ColorScheme> scheme = CreateDesktopColorScheme();
    EXPECT_FALSE(scheme->Dark());
  }
  const std::string changes = bin.file("changes");
  const std::string pidFile = bin.file("monitor.pid");
  // Empty at first and followed from its first line, so that a line written before tail has
  // opened it is not lost.
  std::ofstream(changes).close();
  std::ofstream(bin.file("gsettings"))
      << "#!/bin/sh\n"
         "[ \"$2 $3\" = 'org.gnome.desktop.interface color-scheme' ] || exit 1\n"
         "case $1 in\n"
         "  get) echo \"'prefer-dark'\" ;;\n"
         "  monitor) echo $$ > '"
      << pidFile << "'; exec tail -n +1 -f '" << changes
      << "' ;;\n"
         "esac\n";
  std::filesystem::permissions(bin.file("gsettings"), std::filesystem::perms::owner_all);
  test::ScopedEnv path("PATH", (bin.folder() + ":" + std::getenv("PATH")).c_str());
  auto scheme = CreateDesktopColorScheme();
  // Nothing runs until the mode is first asked for.
  QCoreApplication::processEvents();
  EXPECT_FALSE(std::filesystem::exists(pidFile));
  EXPECT_TRUE(scheme->Dark());
  ASSERT_TRUE(ProcessEventsUntil([&] { return !test::ReadFile(pidFile).empty(); }));
  const auto append = [&](const char* line) { std::ofstream(changes, std::ios::app) << line; };
  append("color-scheme: 'default'\n");
  EXPECT_TRUE(ProcessEventsUntil([&] { return !scheme->Dark(); }));
  append("color-scheme: 'prefer-dark'\n");
  EXPECT_TRUE(ProcessEventsUntil([&] { return scheme->Dark(); }));
  const std::string pid = test::ReadFile(pidFile);
  const std::string monitor = "/proc/" + pid.substr(0, pid.find('\n'));
  EXPECT_TRUE(std::filesystem::exists(monitor));
  scheme.reset();
  EXPECT_FALSE(std::filesystem::exists(monitor));
}

// Light and dark groups with hourly changes from 12:10: the dark group's first picture when the
// portal switches to dark, without waiting for the hour.
TEST_F(PortalColorSchemeTest, ASwitchToDarkChangesTheGroupAndThePicture) {
  join(2);
  const std::unique_ptr<ColorScheme> scheme = CreateDesktopColorScheme();
  test::TempDir dir;
  testing::FakeClock clock(testing::At(2021, 1, 4, 12, 10));
  testing::ScriptedRandom random;
  testing::RecordingMessageBox box;
  testing::RecordingChanger changer;
  DesktopWidgetsStub widgets;
  testing::GroupLibrary library{{{"昼", {"L1", "L2"}}, {"夜", {"D1", "D2"}}}};
  AppCore core(clock, random, box, changer, widgets);
  PrepareDataFolder(DataFolderIn(dir.folder()));
  core.LoadConfiguration(dir.folder(), "tapestra.ini");
  core.SetLibrary(&library);
  core.SetColorScheme(scheme.get());
  core.settings().GroupChoice = 2;
  core.settings().LightGroup = "昼";
  core.settings().DarkGroup = "夜";
  core.settings().RB_OS = false;
  core.settings().RB_Hr = true;
  core.LoadPictures();
  core.menu().PM_Auto = true;
  core.StartSchedule();
  EXPECT_EQ(core.Pictures(), (std::vector<std::string>{"L1", "L2"}));
  switchTo(1);
  ASSERT_TRUE(ProcessEventsUntil([&] { return scheme->Dark(); }));
  clock.advanceSeconds(0.5);
  core.Timer1Timer();
  EXPECT_EQ(changer.shown, std::vector<std::string>{"D1"});
}

}  // namespace
}  // namespace tapestra
