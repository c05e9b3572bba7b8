// The lock screen taking each wallpaper the desktop took: GNOME through GSettings' memory
// backend, KDE Plasma's kscreenlockerrc written as a file and through a stand-in kwriteconfig6,
// the Plasma shell a stand-in on a private session bus. The portal's part is in its own test.

// Qt after GLib: Qt's "signals" keyword breaks GLib's headers.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>

#include "platform/desktop/DesktopBackends.h"
#include "platform/desktop/RecordingDesktop.h"
#include "support/DesktopTestSupport.h"
#include "support/PrivateBus.h"
#include "support/TempDir.h"

namespace tapestra {
namespace {

namespace fs = std::filesystem;

using test::EnsureGuiApp;
using test::FakeCommand;
using test::PrivateBus;
using test::ReadFile;
using test::ScopedEnv;
using test::StandInService;
using test::TempDir;

// The Plasma shell as far as the wallpaper goes: every script is run, in a thread of its own
// while the backend waits for it.
class FakePlasmaShell : public QDBusVirtualObject {
 public:
  QString introspect(const QString&) const override { return {}; }
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.member() != QLatin1String("evaluateScript")) return false;
    connection.send(message.createReply(QString()));
    return true;
  }
};

// What the lock screen shows, in the backend's own words.
struct LockShown {
  std::string picture;  // a file URI
  std::string placement;
  std::string colour;
  friend bool operator==(const LockShown&, const LockShown&) = default;
};

std::ostream& operator<<(std::ostream& out, const LockShown& s) {
  return out << s.picture << " " << s.placement << " " << s.colour;
}

const char kLockGroup[] = "[Greeter][Wallpaper][org.kde.image][General]";

LockShown GnomeLockScreen() {
  GSettings* settings = g_settings_new("org.gnome.desktop.screensaver");
  const auto get = [settings](const char* key) {
    gchar* value = g_settings_get_string(settings, key);
    std::string text = value != nullptr ? value : "";
    g_free(value);
    return text;
  };
  LockShown shown{get("picture-uri"), get("picture-options"), get("primary-color")};
  g_object_unref(settings);
  return shown;
}

// The values of the lock screen's group in kscreenlockerrc.
LockShown KdeLockScreenFile(const std::string& file) {
  std::istringstream in(ReadFile(file));
  LockShown shown;
  bool inGroup = false;
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with('[')) inGroup = line == kLockGroup;
    if (!inGroup) continue;
    for (auto [key, value] : {std::pair{"Image=", &shown.picture},
                              {"FillMode=", &shown.placement},
                              {"Color=", &shown.colour}}) {
      if (line.starts_with(key)) *value = line.substr(std::string(key).size());
    }
  }
  return shown;
}

// The latest value kwriteconfig6 was given for each of the lock screen's keys.
LockShown KdeLockScreenCalls(const FakeCommand& tool) {
  const std::string head =
      "--file kscreenlockerrc --group Greeter --group Wallpaper --group "
      "org.kde.image --group General --key ";
  LockShown shown;
  for (const std::string& call : tool.calls()) {
    if (!call.starts_with(head)) continue;
    for (auto [key, value] : {std::pair{"Image ", &shown.picture},
                              {"FillMode ", &shown.placement},
                              {"Color ", &shown.colour}}) {
      const std::string rest = call.substr(head.size());
      if (rest.starts_with(key)) *value = rest.substr(std::string(key).size());
    }
  }
  return shown;
}

// One bus for all the tests: Qt connects to the session bus once per process.
class LockScreenTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    bus_ = new PrivateBus({QStringLiteral("--session")});
    if (bus_->address().isEmpty()) return;
    address_ = new ScopedEnv("DBUS_SESSION_BUS_ADDRESS", bus_->address().constData());
    gsettings_ = new ScopedEnv("GSETTINGS_BACKEND", "memory");
    EnsureGuiApp();
    shell_ = new FakePlasmaShell;
    service_ = new StandInService(bus_->address(), QStringLiteral("org.kde.plasmashell"),
                                  QStringLiteral("/PlasmaShell"), shell_);
    serving_ = service_->join();
  }
  static void TearDownTestSuite() {
    delete service_;
    delete shell_;
    delete gsettings_;
    delete address_;
    delete bus_;
  }

  void SetUp() override {
    if (address_ == nullptr) GTEST_SKIP() << "dbus-daemon is not installed";
    ASSERT_TRUE(serving_);
  }

  static inline PrivateBus* bus_ = nullptr;
  static inline ScopedEnv* address_ = nullptr;
  static inline ScopedEnv* gsettings_ = nullptr;
  static inline StandInService* service_ = nullptr;
  static inline FakePlasmaShell* shell_ = nullptr;
  static inline bool serving_ = false;
};

// Each backend that has a lock screen: a composition goes there as a copy of its own (the
// desktop's next copy does not take it away), placed and coloured as on the desktop; a picture
// of the user's goes as it is; once the option is off the lock screen keeps what it shows.
TEST_F(LockScreenTest, EachBackendShowsTheWallpaperItTookOnTheLockScreen) {
  enum class Kind { Gnome, KdeFile, KdeTool };
  struct Case {
    const char* name;
    Kind kind;
    std::string fit, fill;  // the placements in the backend's words
  };
  // GNOME last: where its schemas are missing, the test ends there.
  const Case cases[] = {
      {"KDE, the file itself", Kind::KdeFile, "1", "2"},
      {"KDE, kwriteconfig6", Kind::KdeTool, "1", "2"},
      {"GNOME", Kind::Gnome, "scaled", "zoom"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir data, config, emptyBin;
    ScopedEnv home("XDG_CONFIG_HOME", config.path().c_str());
    const std::string lockFile = config.file("kscreenlockerrc");
    std::optional<ScopedEnv> path;
    std::optional<FakeCommand> tool;
    std::unique_ptr<Desktop> desktop;
    std::function<LockShown()> shown;
    switch (c.kind) {
      case Kind::Gnome:
        desktop = CreateGnomeDesktop(DesktopKind::Gnome);
        if (desktop == nullptr || !desktop->setsLockScreen()) {
          GTEST_SKIP() << "the GNOME schemas are not installed";
        }
        shown = GnomeLockScreen;
        break;
      case Kind::KdeFile:
        // Without kwriteconfig; what the file held before stays.
        path.emplace("PATH", emptyBin.path().c_str());
        std::ofstream(lockFile) << "[Daemon]\nTimeout=5\n";
        desktop = CreateKdeDesktop();
        shown = [&] { return KdeLockScreenFile(lockFile); };
        break;
      case Kind::KdeTool:
        tool.emplace("kwriteconfig6", "");
        desktop = CreateKdeDesktop();
        shown = [&] { return KdeLockScreenCalls(*tool); };
        break;
    }
    EXPECT_TRUE(desktop->setsLockScreen());
    bool wanted = true;
    desktop->setLockScreenWanted([&wanted] { return wanted; });
    const std::string composed = data.write("_WallPaper.bmp", "composed").string();
    const std::string photo = data.write("写真 1.jpg", "jpeg").string();

    ASSERT_TRUE(desktop->setBackgroundColor(MakeColor(0x12, 0x34, 0x56)));
    ASSERT_TRUE(desktop->setPlacement(6, 0, 0, 0));  // fit
    ASSERT_TRUE(desktop->setWallpaper(composed));
    const LockShown first = shown();
    std::vector<fs::path> copies;
    for (const auto& entry : fs::directory_iterator(data.path())) {
      if (entry.path().filename().string().starts_with("_LockScreen-")) {
        copies.push_back(entry.path());
      }
    }
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(first, (LockShown{FileUri(copies[0].string()), c.fit, "#123456"}));
    EXPECT_EQ(ReadFile(copies[0].string()), "composed");

    ASSERT_TRUE(desktop->setPlacement(10, 0, 0, 0));  // fill
    ASSERT_TRUE(desktop->setWallpaper(photo));
    const LockShown second{FileUri(photo), c.fill, "#123456"};
    EXPECT_EQ(shown(), second);

    wanted = false;
    ASSERT_TRUE(desktop->setBackgroundColor(MakeColor(0, 0, 0)));
    ASSERT_TRUE(desktop->setWallpaper(composed));
    EXPECT_EQ(shown(), second);
    EXPECT_TRUE(fs::exists(copies[0])) << "the lock screen's copy stays with it";
    if (c.kind == Kind::KdeFile) {
      const std::string text = ReadFile(lockFile);
      EXPECT_TRUE(text.starts_with("[Daemon]\nTimeout=5\n\n")) << text;
      EXPECT_NE(text.find("\n[Greeter]\nWallpaperPlugin=org.kde.image\n"), std::string::npos)
          << text;
    }
  }
}

// Plasma's desktops each take their monitor's picture; its lock screen the primary monitor's.
TEST_F(LockScreenTest, KdeLockScreenTakesThePrimaryMonitorsPicture) {
  TempDir data, config, emptyBin;
  ScopedEnv home("XDG_CONFIG_HOME", config.path().c_str());
  ScopedEnv path("PATH", emptyBin.path().c_str());
  const std::string left = data.write("left.jpg", "jpeg").string();
  const std::string right = data.write("right.jpg", "jpeg").string();
  auto desktop = CreateKdeDesktop();
  desktop->setLockScreenWanted([] { return true; });
  const Monitor a{"A", {0, 0, 10, 10}, {10, 10}, 1.0, false};
  const Monitor b{"B", {10, 0, 10, 10}, {10, 10}, 1.0, true};
  ASSERT_TRUE(desktop->setMonitorWallpapers(
      {{a, left, 6, 0, MakeColor(255, 0, 0)}, {b, right, 10, 0, MakeColor(0, 0, 255)}}, ""));
  EXPECT_EQ(KdeLockScreenFile(config.file("kscreenlockerrc")),
            (LockShown{FileUri(right), "2", "#0000ff"}));
}

// Desktops without a lock-screen picture of their own that a program may set say so, and are
// never asked.
TEST_F(LockScreenTest, OtherDesktopsHaveNoLockScreenToSet) {
  RecordingDesktop record;
  EXPECT_FALSE(record.setsLockScreen());
  EXPECT_FALSE(CreateXfceDesktop()->setsLockScreen());
  EXPECT_FALSE(CreateLxqtDesktop()->setsLockScreen());
  EXPECT_FALSE(CreateSwaybgDesktop()->setsLockScreen());
  // The GNOME family's others keep no picture there.
  for (const DesktopKind flavour : {DesktopKind::Cinnamon, DesktopKind::Mate}) {
    if (auto desktop = CreateGnomeDesktop(flavour)) {
      EXPECT_FALSE(desktop->setsLockScreen());
    }
  }
}

}  // namespace
}  // namespace tapestra
