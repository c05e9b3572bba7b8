// The backends that talk to a desktop we do not have here: GNOME through GSettings' memory
// backend, XFCE and LXQt through stand-in commands on PATH, and the choice among them.

// Qt after GLib: Qt's "signals" keyword breaks GLib's headers.
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/desktop/DesktopBackends.h"
#include "platform/desktop/DesktopHandOver.h"
#include "platform/desktop/DesktopPicture.h"
#include "platform/desktop/RecordingDesktop.h"
#include "platform/desktop/wayland/SwayIpc.h"
#include "platform/picture/PictureDecoder.h"
#include "support/DesktopTestSupport.h"
#include "support/TempDir.h"

namespace tapestra {
namespace {

namespace fs = std::filesystem;

using test::EnsureGuiApp;
using test::FakeCommand;
using test::ReadFile;
using test::ScopedEnv;
using test::TempDir;

TEST(HandOverPath, GivesTheComposedFileAFreshName) {
  TempDir dir;
  const fs::path composed = dir.write("_WallPaper.bmp", "first");
  const fs::path stale = dir.write("_WallPaper-1.bmp", "left by an earlier run");
  const fs::path first = HandOverPath(composed.string());
  EXPECT_EQ(first.parent_path(), dir.path());
  EXPECT_NE(first, composed);
  EXPECT_TRUE(first.filename().string().starts_with("_WallPaper-"));
  EXPECT_EQ(ReadFile(first), "first");
  EXPECT_FALSE(fs::exists(stale));
  // The composer writes its next picture by replacing the file.
  fs::remove(composed);
  dir.write("_WallPaper.bmp", "second");
  const fs::path second = HandOverPath(composed.string());
  EXPECT_NE(second, first);
  EXPECT_EQ(ReadFile(second), "second");
  EXPECT_FALSE(fs::exists(first)) << "the previous copy is removed";
  EXPECT_TRUE(fs::exists(composed)) << "the composer's own file stays";
}

TEST(HandOverPath, LeavesOtherFilesAlone) {
  TempDir dir;
  const fs::path photo = dir.write("_WallPaper-2.bmp", "a user's picture named like a copy");
  EXPECT_EQ(HandOverPath(photo.string()), photo.string());
  const std::string missing = (dir.path() / "_WallPaper.bmp").string();
  EXPECT_EQ(HandOverPath(missing), missing);
  EXPECT_TRUE(fs::exists(photo));
}

TEST(HandOverPath, AChangeOfSeveralMonitorsKeepsEveryFreshCopy) {
  TempDir dir;
  const fs::path one = dir.write("_WallPaper.1.bmp", "one");
  const fs::path two = dir.write("_WallPaper.2.bmp", "two");
  const fs::path photo = dir.write("_WallPaper.x.bmp", "not one of ours");
  const std::vector<std::string> first =
      HandOverPaths({one.string(), "", photo.string(), two.string()});
  ASSERT_EQ(first.size(), 4u);
  EXPECT_NE(first[0], one.string());
  EXPECT_EQ(first[1], "");
  EXPECT_EQ(first[2], photo.string());
  EXPECT_EQ(ReadFile(first[0]), "one");
  EXPECT_EQ(ReadFile(first[3]), "two");
  // The next change replaces both copies.
  const std::vector<std::string> next = HandOverPaths({one.string(), two.string()});
  EXPECT_FALSE(fs::exists(first[0]));
  EXPECT_FALSE(fs::exists(first[3]));
  EXPECT_TRUE(fs::exists(next[0]));
  EXPECT_TRUE(fs::exists(next[1]));
}

// One picture for the desktops that span: each share on its monitor over its own colour, at
// the largest monitor scale, what lies on no monitor in the primary share's colour.
TEST(SpannedWallpapers, EachShareOnItsMonitor) {
  TempDir dir;
  Bitmap24 red;
  ASSERT_TRUE(red.resize(4, 4));
  red.fill(0, 0, 255);
  const std::string picture = (dir.path() / "red.bmp").string();
  ASSERT_TRUE(SaveBmp24(red, picture));
  // A: 20 × 10 at scale 1, filled; B: 10 × 5 (20 × 10 pixels at 2×) to its right, the picture
  // centred; nothing under B.
  const MonitorWallpaper a{{"A", {0, 0, 20, 10}, {20, 10}, 1.0, true}, picture, 10, 0, 0x00FF00};
  const MonitorWallpaper b{{"B", {20, 0, 10, 5}, {20, 10}, 2.0, false}, picture, 0, 0, 0xFF0000};
  RecordingDesktop desktop;
  const std::string span = (dir.path() / "_WallPaper.bmp").string();
  ASSERT_TRUE(SetSpannedWallpapers(desktop, {a, b}, span));
  EXPECT_EQ(desktop.calls(), (std::vector<std::string>{"placement 22 0 0 0", "wallpaper " + span}));
  Bitmap24 out;
  LoadPicture(span, out);
  ASSERT_EQ(out.width(), 60);
  ASSERT_EQ(out.height(), 20);
  const auto at = [&](int x, int y) {
    const std::uint8_t* p = out.row(y) + 3 * x;
    return TColor{p[2]} | TColor{p[1]} << 8 | TColor{p[0]} << 16;
  };
  EXPECT_EQ(at(0, 0), 0x0000FFu);  // A filled with the picture
  EXPECT_EQ(at(39, 19), 0x0000FFu);
  EXPECT_EQ(at(41, 0), 0xFF0000u);  // B's own colour around its centred picture
  EXPECT_EQ(at(50, 5), 0x0000FFu);
  EXPECT_EQ(at(50, 15), 0x00FF00u);  // below B: on no monitor
  // A share whose file cannot be read refuses the whole change.
  desktop.clearCalls();
  const MonitorWallpaper gone{b.monitor, (dir.path() / "gone.bmp").string(), 0, 0, 0};
  EXPECT_FALSE(SetSpannedWallpapers(desktop, {a, gone}, span));
  EXPECT_TRUE(desktop.calls().empty());
}

// A desktop that fills each monitor on its own is given each monitor's share of the picture
// spanned over all of them, at the monitor's own pixels.
TEST(SpannedWallpapers, SharesPerMonitor) {
  TempDir dir;
  // 40 × 10: red left half, blue right half.
  Bitmap24 picture;
  ASSERT_TRUE(picture.resize(40, 10));
  picture.fill(255, 0, 0);
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 20; ++x) std::memcpy(picture.row(y) + 3 * x, "\0\0\xff", 3);
  }
  const std::string file = dir.file("halves.bmp");
  ASSERT_TRUE(SaveBmp24(picture, file));
  // A: 20 × 10 at scale 1; B: 20 × 10 at scale 2 (40 × 20 pixels) to its right: the picture
  // exactly covers the 40 × 10 box, A red, B blue.
  const Monitor a{"A", {0, 0, 20, 10}, {20, 10}, 1.0, true};
  const Monitor b{"B", {20, 0, 20, 10}, {40, 20}, 2.0, false};
  const std::vector<Bitmap24> shares = SpannedShares(file, {a, b}, 0);
  ASSERT_EQ(shares.size(), 2u);
  const auto at = [](const Bitmap24& bmp, int x, int y) {
    const std::uint8_t* p = bmp.row(y) + 3 * x;
    return MakeColor(p[2], p[1], p[0]);
  };
  ASSERT_EQ(shares[0].width(), 20);
  ASSERT_EQ(shares[0].height(), 10);
  ASSERT_EQ(shares[1].width(), 40);
  ASSERT_EQ(shares[1].height(), 20);
  // Smooth scaling blends the pixels next to the halves' border.
  for (const auto& [x, y] : {std::pair{0, 0}, {17, 9}}) {
    EXPECT_EQ(at(shares[0], x, y), MakeColor(255, 0, 0)) << x << "," << y;
  }
  for (const auto& [x, y] : {std::pair{4, 0}, {39, 19}}) {
    EXPECT_EQ(at(shares[1], x, y), MakeColor(0, 0, 255)) << x << "," << y;
  }
  EXPECT_TRUE(SpannedShares(dir.file("gone.bmp"), {a, b}, 0).empty());
}

TEST(FileUri, EscapesSpacesAndJapanese) {
  EXPECT_EQ(FileUri("/home/u/My Pics/壁紙.bmp"), "file:///home/u/My%20Pics/%E5%A3%81%E7%B4%99.bmp");
  EXPECT_EQ(FileUri("/a/100% #1.jpg"), "file:///a/100%25%20%231.jpg");
  EXPECT_EQ(FileUri("relative.jpg"), "");
}

// GSettings keeps everything in memory for this process; the real schema is read.
class GnomeDesktopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("GSETTINGS_BACKEND", "memory", 1);
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    GSettingsSchema* schema =
        source ? g_settings_schema_source_lookup(source, "org.gnome.desktop.background", TRUE)
               : nullptr;
    if (schema == nullptr) GTEST_SKIP() << "org.gnome.desktop.background is not installed";
    hasDark_ = g_settings_schema_has_key(schema, "picture-uri-dark");
    g_settings_schema_unref(schema);
    settings_ = g_settings_new("org.gnome.desktop.background");
  }
  void TearDown() override {
    if (settings_ != nullptr) g_object_unref(settings_);
  }
  std::string get(const char* key) {
    gchar* v = g_settings_get_string(settings_, key);
    std::string s = v ? v : "";
    g_free(v);
    return s;
  }
  GSettings* settings_ = nullptr;
  bool hasDark_ = false;
};

TEST_F(GnomeDesktopTest, SetsPictureOptionsAndColour) {
  TempDir dir;
  const fs::path photo = dir.write("写真 1.jpg", "jpeg");
  auto desktop = CreateGnomeDesktop(DesktopKind::Gnome);
  ASSERT_NE(desktop, nullptr);
  ASSERT_TRUE(desktop->setPlacement(6, 0, 0, 0));
  ASSERT_TRUE(desktop->setWallpaper(photo.string()));
  EXPECT_EQ(get("picture-uri"), FileUri(photo.string()));
  if (hasDark_) {
    EXPECT_EQ(get("picture-uri-dark"), FileUri(photo.string()));
  }
  EXPECT_EQ(get("picture-options"), "scaled");

  ASSERT_TRUE(desktop->setBackgroundColor(MakeColor(0x12, 0x34, 0x56)));
  EXPECT_EQ(get("primary-color"), "#123456");
  EXPECT_EQ(get("color-shading-type"), "solid");
  EXPECT_EQ(desktop->backgroundColor(), MakeColor(0x12, 0x34, 0x56));

  // A missing file changes nothing.
  EXPECT_FALSE(desktop->setWallpaper((dir.path() / "gone.jpg").string()));
  EXPECT_EQ(get("picture-uri"), FileUri(photo.string()));

  ASSERT_TRUE(desktop->clearWallpaper());
  EXPECT_EQ(get("picture-options"), "none");
}

TEST_F(GnomeDesktopTest, TheComposedFileChangesItsName) {
  TempDir dir;
  const fs::path composed = dir.write("_WallPaper.bmp", "bmp");
  auto desktop = CreateGnomeDesktop(DesktopKind::Gnome);
  ASSERT_NE(desktop, nullptr);
  ASSERT_TRUE(desktop->setPlacement(0, 1, 0, 0));
  ASSERT_TRUE(desktop->setWallpaper(composed.string()));
  const std::string first = get("picture-uri");
  ASSERT_TRUE(desktop->setWallpaper(composed.string()));
  const std::string second = get("picture-uri");
  EXPECT_NE(first, second);
  EXPECT_TRUE(second.starts_with(FileUri((dir.path() / "_WallPaper-").string())));
  EXPECT_EQ(get("picture-options"), "wallpaper");
}

// Every flavour of the family against its own installed schema: what takes the picture away
// must be a value the schema accepts, and the next picture must come back.
struct FlavourCase {
  DesktopKind flavour;
  const char* schema;
  const char* pictureKey;
  bool uri;
  const char* goneKey;  // the key that says "no picture" after clearing, and its value
  const char* goneValue;
};

class GnomeFlavourTest : public ::testing::TestWithParam<FlavourCase> {
 protected:
  void SetUp() override {
    setenv("GSETTINGS_BACKEND", "memory", 1);
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    GSettingsSchema* schema =
        source ? g_settings_schema_source_lookup(source, GetParam().schema, TRUE) : nullptr;
    if (schema == nullptr) GTEST_SKIP() << GetParam().schema << " is not installed";
    g_settings_schema_unref(schema);
    settings_ = g_settings_new(GetParam().schema);
  }
  void TearDown() override {
    if (settings_ != nullptr) g_object_unref(settings_);
  }
  std::string get(const char* key) {
    gchar* v = g_settings_get_string(settings_, key);
    std::string s = v ? v : "";
    g_free(v);
    return s;
  }
  GSettings* settings_ = nullptr;
};

TEST_P(GnomeFlavourTest, ClearingTakesThePictureAwayAndTheNextOneComesBack) {
  const FlavourCase& c = GetParam();
  TempDir dir;
  const fs::path photo = dir.write("写真.jpg", "jpeg");
  const std::string value = c.uri ? FileUri(photo.string()) : photo.string();
  auto desktop = CreateGnomeDesktop(c.flavour);
  ASSERT_NE(desktop, nullptr);
  ASSERT_TRUE(desktop->setPlacement(10, 0, 0, 0));
  ASSERT_TRUE(desktop->setWallpaper(photo.string()));
  EXPECT_EQ(get(c.pictureKey), value);

  ASSERT_TRUE(desktop->clearWallpaper());
  EXPECT_EQ(get(c.goneKey), c.goneValue);

  ASSERT_TRUE(desktop->setWallpaper(photo.string()));
  EXPECT_EQ(get(c.pictureKey), value);
  EXPECT_EQ(get("picture-options"), "zoom");
}

INSTANTIATE_TEST_SUITE_P(
    Flavours, GnomeFlavourTest,
    ::testing::Values(FlavourCase{DesktopKind::Gnome, "org.gnome.desktop.background", "picture-uri",
                                  true, "picture-options", "none"},
                      FlavourCase{DesktopKind::Cinnamon, "org.cinnamon.desktop.background",
                                  "picture-uri", true, "picture-options", "none"},
                      FlavourCase{DesktopKind::Mate, "org.mate.background", "picture-filename",
                                  false, "picture-filename", ""}),
    [](const ::testing::TestParamInfo<FlavourCase>& info) {
      return std::string(DesktopKindName(info.param.flavour));
    });

TEST(GnomeFamily, MissingSchemaGivesNoBackend) {
  ScopedEnv backend("GSETTINGS_BACKEND", "memory");
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  if (source != nullptr) {
    if (GSettingsSchema* s = g_settings_schema_source_lookup(source, "org.mate.background", TRUE)) {
      g_settings_schema_unref(s);
      GTEST_SKIP() << "MATE is installed here";
    }
  }
  EXPECT_EQ(CreateGnomeDesktop(DesktopKind::Mate), nullptr);
}

TEST(XfceDesktop, SetsTheBackdropThroughXfconfQuery) {
  // No X display: one monitor "0" and one workspace.
  ScopedEnv display("DISPLAY", nullptr);
  FakeCommand xfconf("xfconf-query", "Value is an array with 4 items:\n\n0\n0\n1\n1\n");
  TempDir dir;
  const fs::path photo = dir.write("a b.png", "png");
  auto desktop = CreateXfceDesktop();
  EXPECT_EQ(desktop->backgroundColor(), MakeColor(0, 0, 255));
  ASSERT_TRUE(desktop->setPlacement(10, 0, 0, 0));
  ASSERT_TRUE(desktop->setWallpaper(photo.string()));
  ASSERT_TRUE(desktop->setBackgroundColor(MakeColor(255, 0, 51)));
  ASSERT_TRUE(desktop->clearWallpaper());
  const std::string p = "-c xfce4-desktop -p /backdrop/screen0/monitor0/workspace0/";
  const std::vector<std::string> expected{
      p + "rgba1",
      p + "last-image -n -t string -s " + photo.string(),
      p + "image-style -n -t int -s 5",
      p + "color-style -n -t int -s 0",
      p + "rgba1 -n -t double -t double -t double -t double -s 1.0 -s 0.0 -s 0.2 -s 1.0",
      p + "image-style -n -t int -s 0",
  };
  EXPECT_EQ(xfconf.calls(), expected);
}

TEST(XfceDesktop, FailsWhenXfconfQueryFails) {
  ScopedEnv display("DISPLAY", nullptr);
  TempDir bin;
  const fs::path script = bin.path() / "xfconf-query";
  std::ofstream(script) << "#!/bin/sh\nexit 1\n";
  fs::permissions(script, fs::perms::owner_all);
  ScopedEnv path("PATH", (bin.path().string() + ":" + std::getenv("PATH")).c_str());
  TempDir dir;
  auto desktop = CreateXfceDesktop();
  EXPECT_FALSE(desktop->setWallpaper(dir.write("x.png", "png").string()));
  EXPECT_FALSE(desktop->setBackgroundColor(0));
}

// pcmanfm-qt gets a picture of the whole desktop with the placement and the colour drawn in.
// Without an X display the desktop is the Qt screen (the offscreen platform's).
class LxqtDesktopTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureGuiApp(); }

  // The picture handed in the n-th call (from 1), after checking the call's mode.
  Bitmap24 handed(std::size_t n) {
    for (int i = 0; i < 100 && pcmanfm_.calls().size() < n; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));  // started detached
    }
    const std::vector<std::string> calls = pcmanfm_.calls();
    Bitmap24 bmp;
    if (calls.size() < n) {
      ADD_FAILURE() << "pcmanfm-qt was called " << calls.size() << " times, not " << n;
      return bmp;
    }
    const std::string& call = calls[n - 1];
    const std::string head = "--set-wallpaper ", tail = " --wallpaper-mode stretch";
    EXPECT_TRUE(call.starts_with(head) && call.ends_with(tail)) << call;
    lastFile_ = call.substr(head.size(), call.size() - head.size() - tail.size());
    LoadPicture(lastFile_, bmp);
    return bmp;
  }

  static TColor At(const Bitmap24& bmp, int x, int y) {
    const std::uint8_t* p = bmp.row(y) + static_cast<std::size_t>(x) * 3;
    return MakeColor(p[2], p[1], p[0]);
  }

  ScopedEnv display_{"DISPLAY", nullptr};
  TempDir config_;
  ScopedEnv home_{"XDG_CONFIG_HOME", config_.path().c_str()};
  FakeCommand pcmanfm_{"pcmanfm-qt", ""};
  std::string lastFile_;
};

TEST_F(LxqtDesktopTest, DrawsThePlacementAndTheColour) {
  const TColor red = MakeColor(255, 0, 0), green = MakeColor(0, 255, 0), blue = 0xFF0000;
  TempDir dir;
  Bitmap24 picture;
  ASSERT_TRUE(picture.resize(200, 100));
  picture.fill(0, 0, 255);
  const std::string photo = dir.file("写真.bmp");
  ASSERT_TRUE(SaveBmp24(picture, photo));
  const QSize screen = QGuiApplication::primaryScreen()->virtualSize();
  const int W = screen.width(), H = screen.height();
  ASSERT_GT(H, 2 * 50 + W / 2) << "fit must leave margins above and below";
  auto desktop = CreateLxqtDesktop();

  // The colour waits for a picture: what an earlier run left is not repainted.
  ASSERT_TRUE(desktop->setBackgroundColor(green));
  EXPECT_TRUE(pcmanfm_.calls().empty());

  ASSERT_TRUE(desktop->setPlacement(6, 0, 0, 0));  // fit: margins above and below
  ASSERT_TRUE(desktop->setWallpaper(photo));
  Bitmap24 shown = handed(1);
  ASSERT_EQ(shown.width(), W);
  ASSERT_EQ(shown.height(), H);
  EXPECT_EQ(At(shown, W / 2, 50), green);
  EXPECT_EQ(At(shown, W / 2, H / 2), red);
  EXPECT_EQ(fs::path(lastFile_).parent_path(), config_.path() / "ZENTRO" / "Tapestra");
  const std::string first = lastFile_;

  // A new colour repaints the margins only, under a new name; the old file goes.
  ASSERT_TRUE(desktop->setBackgroundColor(blue));
  shown = handed(2);
  EXPECT_EQ(At(shown, W / 2, H - 50), blue);
  EXPECT_EQ(At(shown, W / 2, H / 2), red);
  EXPECT_NE(lastFile_, first);
  EXPECT_FALSE(fs::exists(first));

  // Fill covers the desktop: a colour change has nothing to repaint.
  ASSERT_TRUE(desktop->setPlacement(10, 0, 0, 0));
  ASSERT_TRUE(desktop->setWallpaper(photo));
  shown = handed(3);
  EXPECT_EQ(At(shown, 5, 5), red);
  ASSERT_TRUE(desktop->setBackgroundColor(green));

  // No picture: the plain colour.
  ASSERT_TRUE(desktop->clearWallpaper());
  shown = handed(4);
  EXPECT_EQ(At(shown, W / 2, H / 2), green);
  EXPECT_EQ(pcmanfm_.calls().size(), 4u);

  // A picture that already is the whole desktop is handed over as it is.
  ASSERT_TRUE(picture.resize(W, H));
  picture.fill(0, 0, 255);
  const std::string whole = dir.file("whole.bmp");
  ASSERT_TRUE(SaveBmp24(picture, whole));
  ASSERT_TRUE(desktop->setWallpaper(whole));
  handed(5);
  EXPECT_EQ(lastFile_, whole);

  EXPECT_FALSE(desktop->setWallpaper(dir.file("gone.jpg")));
}

TEST(DesktopSelection, OverrideThenXdgCurrentDesktop) {
  ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", nullptr);
  ScopedEnv display("DISPLAY", nullptr);
  {
    ScopedEnv forced("TAPESTRA_DESKTOP", "record");
    ScopedEnv xdg("XDG_CURRENT_DESKTOP", "GNOME");
    EXPECT_EQ(DetectDesktopKind(), DesktopKind::Record);
    auto desktop = CreateDesktopForSession();
    EXPECT_NE(dynamic_cast<RecordingDesktop*>(desktop.get()), nullptr);
  }
  {
    ScopedEnv forced("TAPESTRA_DESKTOP", "no-such-desktop");
    ScopedEnv xdg("XDG_CURRENT_DESKTOP", "ubuntu:GNOME");
    EXPECT_EQ(DetectDesktopKind(), DesktopKind::Gnome);
  }
  {
    ScopedEnv forced("TAPESTRA_DESKTOP", nullptr);
    ScopedEnv xdg("XDG_CURRENT_DESKTOP", "XFCE");
    EXPECT_EQ(DetectDesktopKind(), DesktopKind::Xfce);
  }
  {
    ScopedEnv forced("TAPESTRA_DESKTOP", nullptr);
    ScopedEnv xdg("XDG_CURRENT_DESKTOP", "i3");
    EXPECT_EQ(DetectDesktopKind(), std::nullopt);
    EXPECT_NE(CreateDesktopForSession(), nullptr);
  }
  {
    ScopedEnv forced("TAPESTRA_DESKTOP", nullptr);
    ScopedEnv xdg("XDG_CURRENT_DESKTOP", "GNOME");
    ScopedEnv sock("SWAYSOCK", "/nonexistent/sway-ipc.sock");
    EXPECT_EQ(DetectDesktopKind(), DesktopKind::Sway);
  }
}

// An unknown Wayland desktop never gets the root window, whose picture no one would see: without
// a Wallpaper portal it gets one line on standard error and refuses the wallpaper.
TEST(DesktopSelection, UnknownWaylandDesktopSaysSoOnce) {
  ScopedEnv forced("TAPESTRA_DESKTOP", nullptr);
  ScopedEnv sock("SWAYSOCK", nullptr);
  ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", nullptr);
  ScopedEnv xdg("XDG_CURRENT_DESKTOP", "niri");
  ScopedEnv wayland("WAYLAND_DISPLAY", "wayland-9");
  TempDir dir;
  const fs::path photo = dir.write("a.png", "png");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(DetectDesktopKind(), std::nullopt);
  auto desktop = CreateDesktopForSession();
  EXPECT_FALSE(desktop->setWallpaper(photo.string()));
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("XDG_CURRENT_DESKTOP=niri"), std::string::npos) << said;
  EXPECT_NE(said.find("Wallpaper portal"), std::string::npos) << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
}

// A stand-in swaybg that writes "start <pid> <args>" when started and "end <pid>" when told to
// end, and otherwise runs until then.
class SwaybgDesktopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path script = bin_.path() / "swaybg";
    const std::string log = this->log().string();
    std::ofstream(script) << "#!/bin/bash\n"
                          << "trap 'echo \"end $$\" >> \"" << log << "\"; exit 0' TERM\n"
                          << "echo \"start $$ $*\" >> \"" << log << "\"\n"
                          << "while :; do sleep 0.05; done\n";
    fs::permissions(script, fs::perms::owner_all);
  }

  fs::path log() const { return bin_.path() / "log"; }

  // The log's lines once it has at least n of them (the processes write them as they start).
  std::vector<std::string> lines(std::size_t n) {
    std::vector<std::string> out;
    for (int i = 0; i < 100; ++i) {
      out.clear();
      std::istringstream in(ReadFile(log()));
      for (std::string line; std::getline(in, line);) out.push_back(line);
      if (out.size() >= n) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return out;
  }

  // The processes started since the last look (their arguments, sorted: they write their
  // lines in no fixed order) and the pids of all that have ended.
  std::vector<std::string> newlyStarted(std::size_t lineCount) {
    std::vector<std::string> args;
    ended_.clear();
    for (const std::string& line : lines(lineCount)) {
      std::istringstream in(line);
      std::string word, pid, rest;
      in >> word >> pid;
      std::getline(in, rest);
      if (word == "end") {
        ended_.push_back(pid);
      } else if (std::find(seen_.begin(), seen_.end(), pid) == seen_.end()) {
        seen_.push_back(pid);
        generation_.push_back(pid);
        args.push_back(rest.substr(1));
      }
    }
    std::sort(args.begin(), args.end());
    std::sort(ended_.begin(), ended_.end());
    return args;
  }
  // The pids started since the last call.
  std::vector<std::string> takeGeneration() {
    std::vector<std::string> out = std::move(generation_);
    generation_.clear();
    std::sort(out.begin(), out.end());
    return out;
  }

  TempDir bin_;
  ScopedEnv path_{"PATH", (bin_.path().string() + ":" + std::getenv("PATH")).c_str()};
  std::vector<std::string> seen_, generation_, ended_;
};

TEST_F(SwaybgDesktopTest, OneProcessPerOutputReplacedAtEachChangeAndEndedWithTheBackend) {
  TempDir dir;
  const std::string photo = dir.write("写真 1.png", "png").string();
  auto desktop = CreateSwaybgDesktop();
  // Nothing of ours is shown yet: the colour waits for a picture.
  ASSERT_TRUE(desktop->setBackgroundColor(MakeColor(0, 0, 255)));
  const Monitor a{"DP-1", {0, 0, 100, 100}, {100, 100}, 1.0, true};
  const Monitor b{"DP-2", {100, 0, 100, 100}, {100, 100}, 1.0, false};
  ASSERT_TRUE(desktop->setMonitorWallpapers(
      {{a, photo, 10, 0, MakeColor(255, 0, 0)}, {b, "", 0, 0, MakeColor(0, 255, 0)}}, ""));
  EXPECT_EQ(newlyStarted(2),
            (std::vector<std::string>{"-o DP-1 -i " + photo + " -m fill -c #ff0000",
                                      "-o DP-2 -c #00ff00"}));
  const std::vector<std::string> first = takeGeneration();
  EXPECT_TRUE(ended_.empty());

  // A new colour: both outputs again, around the same pictures; the earlier processes end.
  ASSERT_TRUE(desktop->setBackgroundColor(MakeColor(0, 0, 255)));
  EXPECT_EQ(newlyStarted(6),
            (std::vector<std::string>{"-o DP-1 -i " + photo + " -m fill -c #0000ff",
                                      "-o DP-2 -c #0000ff"}));
  const std::vector<std::string> second = takeGeneration();
  EXPECT_EQ(ended_, first);

  {
    // swaybg gone from the system: the change is refused, saying so, and what shows stays.
    TempDir empty;
    ScopedEnv path("PATH", empty.path().c_str());
    EXPECT_FALSE(desktop->setBackgroundColor(MakeColor(0, 255, 0)));
    EXPECT_EQ(desktop->takeRefusal().message, "swaybg が見つかりません。壁紙を設定できません");
    EXPECT_TRUE(newlyStarted(6).empty());
    EXPECT_EQ(ended_, first);
  }

  desktop.reset();
  EXPECT_TRUE(newlyStarted(8).empty());
  std::vector<std::string> all = first;
  all.insert(all.end(), second.begin(), second.end());
  std::sort(all.begin(), all.end());
  EXPECT_EQ(ended_, all);
}

TEST(SwaybgDesktop, FailsWithoutSwaybg) {
  TempDir empty, dir;
  ScopedEnv path("PATH", empty.path().c_str());
  auto desktop = CreateSwaybgDesktop();
  const Monitor a{"DP-1", {0, 0, 100, 100}, {100, 100}, 1.0, true};
  EXPECT_FALSE(
      desktop->setMonitorWallpapers({{a, dir.write("a.png", "png").string(), 10, 0, 0}}, ""));
}

}  // namespace
}  // namespace tapestra
