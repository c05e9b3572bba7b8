#include <gtest/gtest.h>

#include "platform/desktop/DesktopCommands.h"
#include "platform/desktop/wayland/SwayCommands.h"

namespace tapestra {
namespace {

const Placement kAll[] = {Placement::Fill, Placement::Fit,    Placement::Stretch,
                          Placement::Tile, Placement::Center, Placement::Span};

TEST(DesktopKind, ReadsXdgCurrentDesktop) {
  const std::pair<const char*, std::optional<DesktopKind>> cases[] = {
      {"GNOME", DesktopKind::Gnome},
      {"ubuntu:GNOME", DesktopKind::Gnome},
      {"Unity", DesktopKind::Gnome},
      {"Budgie:GNOME", DesktopKind::Gnome},
      {"GNOME-Flashback:GNOME", DesktopKind::Gnome},
      {"X-Cinnamon", DesktopKind::Cinnamon},
      {"cinnamon", DesktopKind::Cinnamon},
      {"MATE", DesktopKind::Mate},
      {"XFCE", DesktopKind::Xfce},
      {"KDE", DesktopKind::Kde},
      {"LXQt", DesktopKind::Lxqt},
      {"", std::nullopt},
      {"i3", std::nullopt},
      {"::", std::nullopt},
      {"sway:", DesktopKind::Sway},
      {"Hyprland", DesktopKind::Wlroots},
      {"labwc:wlroots", DesktopKind::Wlroots},
      {"Wayfire", DesktopKind::Wlroots},
      {"river", DesktopKind::Wlroots},
  };
  for (const auto& [value, kind] : cases) {
    EXPECT_EQ(DesktopKindFromXdgCurrentDesktop(value), kind) << value;
  }
}

TEST(DesktopKind, NamesRoundTrip) {
  for (DesktopKind k :
       {DesktopKind::X11, DesktopKind::Gnome, DesktopKind::Cinnamon, DesktopKind::Mate,
        DesktopKind::Xfce, DesktopKind::Kde, DesktopKind::Lxqt, DesktopKind::Sway,
        DesktopKind::Wlroots, DesktopKind::Portal, DesktopKind::Record}) {
    EXPECT_EQ(DesktopKindFromName(DesktopKindName(k)), k);
  }
  EXPECT_EQ(DesktopKindFromName("KDE"), DesktopKind::Kde);
  EXPECT_EQ(DesktopKindFromName("wayland"), std::nullopt);
}

TEST(DesktopKind, SessionChoice) {
  struct Case {
    SessionFacts facts;
    std::optional<DesktopKind> kind;
  };
  const Case cases[] = {
      // sway's socket wins over a desktop name inherited from the session it was started in.
      {{"/run/user/1000/sway-ipc.sock", "GNOME", true}, DesktopKind::Sway},
      {{"", "sway", true}, DesktopKind::Sway},
      {{"", "Hyprland", true}, DesktopKind::Wlroots},
      // swaybg reaches no compositor outside a Wayland session.
      {{"", "Hyprland", false}, std::nullopt},
      {{"", "GNOME", true}, DesktopKind::Gnome},
      {{"", "KDE", true}, DesktopKind::Kde},
      {{"", "niri", true}, std::nullopt},
      {{"", "", false}, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DesktopKindFromSession(c.facts), c.kind)
        << c.facts.swaySocket << " " << c.facts.currentDesktop << " " << c.facts.wayland;
  }
  EXPECT_EQ(FallbackDesktopKind(true), DesktopKind::Portal);
  EXPECT_EQ(FallbackDesktopKind(false), DesktopKind::X11);
}

TEST(ColourHex, ConvertsFromBgr) {
  EXPECT_EQ(ColourHex(255), "#ff0000");
  EXPECT_EQ(ColourHex(16711680), "#0000ff");
  EXPECT_EQ(ColourHex(0x123456), "#563412");
  EXPECT_EQ(ColourHex(0), "#000000");
  TColor c = -1;
  EXPECT_TRUE(ParseColourHex("#563412", c));
  EXPECT_EQ(c, 0x123456);
  EXPECT_TRUE(ParseColourHex("#FFFF00008080", c));
  EXPECT_EQ(c, MakeColor(0xff, 0x00, 0x80));
  for (const char* bad : {"", "#12345", "1234567", "#12345g", "#1234567"}) {
    EXPECT_FALSE(ParseColourHex(bad, c)) << bad;
  }
}

TEST(DesktopOptions, EveryPlacementHasItsValue) {
  // Order of kAll: fill, fit, stretch, tile, centre, span.
  const char* gnome[] = {"zoom", "scaled", "stretched", "wallpaper", "centered", "spanned"};
  const int xfce[] = {5, 4, 3, 2, 1, 6};
  const int kde[] = {2, 1, 0, 3, 6, 2};
  for (int i = 0; i < 6; ++i) {
    EXPECT_STREQ(GnomePictureOptions(kAll[i]), gnome[i]) << i;
    EXPECT_EQ(XfceImageStyle(kAll[i]), xfce[i]) << i;
    EXPECT_EQ(KdeFillMode(kAll[i]), kde[i]) << i;
  }
}

TEST(Sway, BackgroundCommands) {
  // Order of kAll: fill, fit, stretch, tile, centre, span (no span in sway: filled).
  const char* modes[] = {"fill", "fit", "stretch", "tile", "center", "fill"};
  for (int i = 0; i < 6; ++i) EXPECT_STREQ(SwayBackgroundMode(kAll[i]), modes[i]) << i;

  const TColor colour = MakeColor(0x12, 0x34, 0x56);
  struct Case {
    const char* output;
    const char* file;
    std::optional<std::string> command;
  };
  const Case cases[] = {
      {"*", "/p/a.jpg", R"(output "*" bg "'/p/a.jpg'" fit #123456)"},
      // Spaces, Japanese, shell characters: inside sway's quotes, a single-quoted shell word.
      {"HDMI-A-1", "/写真/it's $HOME (1);x.png",
       R"(output "HDMI-A-1" bg "'/写真/it'\''s $HOME (1);x.png'" fit #123456)"},
      {"Dell Inc. U2415", "/p/a.jpg", R"(output "Dell Inc. U2415" bg "'/p/a.jpg'" fit #123456)"},
      {"DP-1", "", R"(output "DP-1" bg #123456 solid_color)"},
      // sway's quotes have no escape for these.
      {"DP-1", "/p/say \"hi\".jpg", std::nullopt},
      {"DP-1", "/p/back\\slash.jpg", std::nullopt},
      {"DP-1", "/p/new\nline.jpg", std::nullopt},
      {"", "/p/a.jpg", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SwayBackgroundCommand(c.output, c.file, Placement::Fit, colour), c.command)
        << c.output << " " << c.file;
  }
}

TEST(Sway, SwaybgArguments) {
  EXPECT_EQ(
      SwaybgArgs("DP-1", "/p/a b.jpg", Placement::Tile, 0xFF0000),
      (std::vector<std::string>{"-o", "DP-1", "-i", "/p/a b.jpg", "-m", "tile", "-c", "#0000ff"}));
  EXPECT_EQ(SwaybgArgs("*", "", Placement::Tile, 0xFF0000),
            (std::vector<std::string>{"-o", "*", "-c", "#0000ff"}));
}

TEST(Sway, IpcFraming) {
  const std::string message = SwayIpcMessage(SwayIpcType::RunCommand, "output * dpms on");
  ASSERT_EQ(message.size(), kSwayIpcHeaderSize + 16);
  EXPECT_EQ(message.substr(0, 6), "i3-ipc");
  EXPECT_EQ(message.substr(kSwayIpcHeaderSize), "output * dpms on");
  const auto header = ParseSwayIpcHeader(message);
  ASSERT_TRUE(header);
  EXPECT_EQ(header->length, 16u);
  EXPECT_EQ(header->type, 0u);
  EXPECT_EQ(ParseSwayIpcHeader(SwayIpcMessage(SwayIpcType::GetOutputs, ""))->type, 3u);
  EXPECT_FALSE(ParseSwayIpcHeader(message.substr(0, kSwayIpcHeaderSize - 1)));
  EXPECT_FALSE(ParseSwayIpcHeader("i4-ipc" + message.substr(6)));
}

TEST(GnomeFamily, ClearingUsesAValueTheSchemaAccepts) {
  const std::pair<DesktopKind, std::vector<GSettingsValue>> cases[] = {
      {DesktopKind::Gnome, {{"picture-options", "none"}}},
      {DesktopKind::Cinnamon, {{"picture-options", "none"}}},
      // MATE's placements have no "none": an empty file name shows no picture.
      {DesktopKind::Mate, {{"picture-filename", ""}}},
  };
  for (const auto& [flavour, expected] : cases) {
    EXPECT_EQ(GnomeClearSettings(flavour), expected) << DesktopKindName(flavour);
  }
}

TEST(Xfce, SetsEveryMonitorAndWorkspace) {
  const auto s =
      XfceWallpaperSettings({"HDMI-1", "eDP-1"}, 2, "/p/_WallPaper-7.bmp", Placement::Fit);
  ASSERT_EQ(s.size(), 8u);
  EXPECT_EQ(s[0], (XfconfSetting{"/backdrop/screen0/monitorHDMI-1/workspace0/last-image",
                                 "string",
                                 {"/p/_WallPaper-7.bmp"}}));
  EXPECT_EQ(s[1], (XfconfSetting{
                      "/backdrop/screen0/monitorHDMI-1/workspace0/image-style", "int", {"4"}}));
  EXPECT_EQ(s[7].property, "/backdrop/screen0/monitoreDP-1/workspace1/image-style");
  // A workspace count of 0 (property missing) still sets workspace 0.
  EXPECT_EQ(XfceWallpaperSettings({"X"}, 0, "/a", Placement::Tile).size(), 2u);
}

TEST(Xfce, EachMonitorItsOwnBackdrop) {
  const MonitorWallpaper left{
      {"HDMI-1", {0, 0, 1920, 1080}, {1920, 1080}, 1.0, true}, "/p/_WallPaper-7.bmp", 0, 0, 255};
  const MonitorWallpaper right{
      {"eDP-1", {1920, 0, 1080, 1920}, {1080, 1920}, 1.0, false}, "/p/photo.jpg", 10, 0, 0};
  const RandrOutput hdmi{"HDMI-1", false, true}, edp{"eDP-1", false, true};
  const auto s = XfceMonitorWallpaperSettings({{hdmi, edp}, {}}, 1, {left, right});
  ASSERT_TRUE(s.has_value());
  ASSERT_EQ(s->size(), 8u);
  EXPECT_EQ((*s)[1], (XfconfSetting{"/backdrop/screen0/monitorHDMI-1/workspace0/rgba1",
                                    "double",
                                    {"1.0", "0.0", "0.0", "1.0"}}));
  EXPECT_EQ((*s)[2].values, std::vector<std::string>{"/p/_WallPaper-7.bmp"});
  EXPECT_EQ((*s)[3].values, std::vector<std::string>{"1"});  // centred
  EXPECT_EQ((*s)[6], (XfconfSetting{"/backdrop/screen0/monitoreDP-1/workspace0/last-image",
                                    "string",
                                    {"/p/photo.jpg"}}));
  EXPECT_EQ((*s)[7].values, std::vector<std::string>{"5"});  // fill
  // A monitor xfdesktop knows that none of ours is: no per-monitor settings at all.
  const RandrOutput dp{"DP-1", false, true};
  EXPECT_FALSE(XfceMonitorWallpaperSettings({{hdmi, edp, dp}, {}}, 1, {left, right}).has_value());
}

// Monitors made with "xrandr --setmonitor" have names of their own, which xfdesktop does not
// use: it knows each by its first output. Each such monitor gets its own picture under that
// name, not the spanned picture; one it does not know (no output) is left to it.
TEST(Xfce, UserDefinedMonitorsGetTheirPicturesUnderTheirOutputsNames) {
  const RandrOutput screen{"screen", false, true}, hdmi{"HDMI-1", false, true},
      edp{"eDP-1", false, true};
  const auto share = [](const char* name, const char* file) {
    return MonitorWallpaper{{name, {}, {1280, 800}, 1.0, false}, file, 0, 0, 0};
  };
  const std::vector<MonitorWallpaper> two = {share("LEFT", "/p/1.bmp"), share("RIGHT", "/p/2.bmp")};
  const struct {
    const char* what;
    RandrScreen randr;
    std::vector<std::string> backdrops;
  } cases[] = {
      {"each over an output of its own",
       {{hdmi, edp}, {"HDMI-1", "eDP-1"}, {"LEFT", "RIGHT"}},
       {"HDMI-1", "eDP-1"}},
      {"the second without outputs", {{screen}, {"screen", ""}, {"LEFT", "RIGHT"}}, {"screen", ""}},
      {"both over one output: the first takes it",
       {{screen}, {"screen", "screen"}, {"LEFT", "RIGHT"}},
       {"screen", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(XfceBackdropNames(c.randr, two), c.backdrops);
    const auto settings = XfceMonitorWallpaperSettings(c.randr, 1, two);
    ASSERT_TRUE(settings.has_value());
    for (std::size_t i = 0; i < two.size(); ++i) {
      if (c.backdrops[i].empty()) continue;
      const XfconfSetting image{
          XfceBackdropPrefix(c.backdrops[i], 0) + "last-image", "string", {two[i].file}};
      EXPECT_NE(std::find(settings->begin(), settings->end(), image), settings->end()) << i;
    }
  }
  // A monitor without a picture this time: its colour, and no picture.
  const auto settings = XfceMonitorWallpaperSettings(
      {{hdmi, edp}, {"HDMI-1", "eDP-1"}, {"LEFT", "RIGHT"}}, 1, {two[0], share("RIGHT", "")});
  ASSERT_TRUE(settings.has_value());
  EXPECT_EQ(settings->back(),
            (XfconfSetting{XfceBackdropPrefix("eDP-1", 0) + "image-style", "int", {"0"}}));
}

TEST(Xfce, MonitorNamesAreThoseXfdesktopUses) {
  const RandrOutput screen{"screen", false, true}, hdmi{"HDMI-1", false, true},
      edp{"eDP-1", false, true}, dp2{"DP-2", false, true}, off{"VGA-1", true, false},
      idle{"DP-3", false, false};
  const struct {
    const char* what;
    RandrScreen randr;
    std::vector<std::string> names;
  } cases[] = {
      {"user-defined monitors: the output of the first, none for one without outputs",
       {{screen}, {"screen", ""}},
       {"screen"}},
      {"monitors named by the user over two outputs, in monitor order",
       {{hdmi, edp}, {"eDP-1", "HDMI-1"}},
       {"eDP-1", "HDMI-1"}},
      {"one monitor over two outputs", {{hdmi, dp2}, {"HDMI-1"}}, {"HDMI-1"}},
      {"two monitors sharing a first output", {{hdmi}, {"HDMI-1", "HDMI-1"}}, {"HDMI-1"}},
      {"a monitor on a disconnected output is dropped",
       {{off, edp}, {"VGA-1", "eDP-1"}},
       {"eDP-1"}},
      {"no usable monitor: the active outputs", {{off, idle, edp}, {"VGA-1"}}, {"eDP-1"}},
      {"before RandR 1.5: the active outputs", {{edp, off, hdmi, idle}, {}}, {"eDP-1", "HDMI-1"}},
      {"blanks are dropped", {{{"Virtual 1", false, true}}, {"Virtual 1"}}, {"Virtual1"}},
      {"no RandR", {}, {"0"}},
  };
  for (const auto& c : cases) EXPECT_EQ(XfceMonitorNames(c.randr), c.names) << c.what;
}

TEST(Xfce, ColourIsFourDoublesAndCreatesTheProperty) {
  const auto s = XfceColourSettings({"VGA-0"}, 1, MakeColor(255, 0, 51));
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0],
            (XfconfSetting{"/backdrop/screen0/monitorVGA-0/workspace0/color-style", "int", {"0"}}));
  const std::vector<std::string> args = XfconfQueryArgs(s[1]);
  const std::vector<std::string> expected{
      "-c",     "xfce4-desktop",
      "-p",     "/backdrop/screen0/monitorVGA-0/workspace0/rgba1",
      "-n",     "-t",
      "double", "-t",
      "double", "-t",
      "double", "-t",
      "double", "-s",
      "1.0",    "-s",
      "0.0",    "-s",
      "0.2",    "-s",
      "1.0"};
  EXPECT_EQ(args, expected);
  TColor c = 0;
  EXPECT_TRUE(ParseXfconfRgba("Value is an array with 4 items:\n\n1\n0\n0.2\n1\n", c));
  EXPECT_EQ(c, MakeColor(255, 0, 51));
  EXPECT_FALSE(ParseXfconfRgba("Property \"/x\" does not exist on channel\n", c));
}

TEST(Kde, ScriptsQuoteTheirValues) {
  EXPECT_EQ(JsQuote("it's a \\ path\n"), "'it\\'s a \\\\ path\\n'");
  const std::string script = KdeWallpaperScript("file:///home/u/a'b.bmp", Placement::Center);
  EXPECT_NE(script.find("for (var i = 0; i < ds.length; i++)"), std::string::npos);
  EXPECT_NE(script.find("d.wallpaperPlugin = 'org.kde.image';"), std::string::npos);
  EXPECT_NE(script.find("d.currentConfigGroup = ['Wallpaper', 'org.kde.image', 'General'];"),
            std::string::npos);
  EXPECT_NE(script.find("d.writeConfig('Image', 'file:///home/u/a\\'b.bmp');"), std::string::npos);
  EXPECT_NE(script.find("d.writeConfig('FillMode', 6);"), std::string::npos);
  EXPECT_NE(KdeColourScript(255).find("d.writeConfig('Color', '#ff0000');"), std::string::npos);
  EXPECT_NE(KdeClearScript(0).find("d.wallpaperPlugin = 'org.kde.color';"), std::string::npos);
}

TEST(Kde, EachDesktopTakesTheWallpaperOfItsScreen) {
  const std::string script = KdeMonitorWallpaperScript(
      {{{"DP-1", {0, 0, 1920, 1080}, {1920, 1080}, 1.0, true}, "file:///p/a'b.bmp", 6, 0, 255},
       {{"DP-2", {-1920, 0, 1920, 1080}, {1920, 1080}, 1.0, false}, "", 0, 0, 0}});
  EXPECT_NE(script.find("  [0, 0, 'file:///p/a\\'b.bmp', 1, '#ff0000'],\n"), std::string::npos)
      << script;
  EXPECT_NE(script.find("  [-1920, 0, '', 6, '#000000'],\n"), std::string::npos) << script;
  EXPECT_NE(script.find("var g = screenGeometry(d.screen);"), std::string::npos);
  EXPECT_NE(script.find("if (g.x != s[0] || g.y != s[1]) continue;"), std::string::npos);
  // No picture: the plain-colour plugin.
  EXPECT_NE(script.find("s[2] == '' ? 'org.kde.color' : 'org.kde.image'"), std::string::npos);
}

// The screen locker's settings written into kscreenlockerrc as kwriteconfig writes them: the
// key's line replaced in its own group (not in a group of the same name nested elsewhere), a
// missing key added at its group's end, a missing group at the file's end, the rest untouched.
TEST(Kde, LockScreenSettingsGoIntoTheirGroupsAndLeaveTheRestAlone) {
  const std::vector<KConfigEntry> lock =
      KdeLockScreenSettings("file:///p/%E5%A3%81.bmp", Placement::Fit, MakeColor(255, 0, 51));
  EXPECT_EQ(KwriteconfigArgs("kscreenlockerrc", lock[1]),
            (std::vector<std::string>{"--file", "kscreenlockerrc", "--group", "Greeter", "--group",
                                      "Wallpaper", "--group", "org.kde.image", "--group", "General",
                                      "--key", "Image", "file:///p/%E5%A3%81.bmp"}));
  const std::string written =
      "[Greeter]\nWallpaperPlugin=org.kde.image\n\n"
      "[Greeter][Wallpaper][org.kde.image][General]\n"
      "Image=file:///p/%E5%A3%81.bmp\nFillMode=1\nColor=#ff0033\n";
  struct Case {
    const char* name;
    std::string before;
    std::string after;
  };
  const Case cases[] = {
      {"no file yet", "", written},
      {"an earlier picture, other keys and groups",
       "[Daemon]\nTimeout=5\n\n[Greeter]\nTheme=breeze\nWallpaperPlugin=org.kde.color\n\n"
       "[Greeter][Wallpaper][org.kde.image][General]\nImage[$e]=file:///old.jpg\n"
       "PreviewImage=file:///old.jpg\n\n[Wallpaper][org.kde.image][General]\nImage=keep\n",
       "[Daemon]\nTimeout=5\n\n[Greeter]\nTheme=breeze\nWallpaperPlugin=org.kde.image\n\n"
       "[Greeter][Wallpaper][org.kde.image][General]\nImage=file:///p/%E5%A3%81.bmp\n"
       "PreviewImage=file:///old.jpg\nFillMode=1\nColor=#ff0033\n\n"
       "[Wallpaper][org.kde.image][General]\nImage=keep\n"},
      {"no line break at the end, blanks around the equals sign",
       "[Greeter]\nWallpaperPlugin = org.kde.color",
       "[Greeter]\nWallpaperPlugin=org.kde.image\n\n[Greeter][Wallpaper][org.kde.image][General]\n"
       "Image=file:///p/%E5%A3%81.bmp\nFillMode=1\nColor=#ff0033\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string once = KConfigWithEntries(c.before, lock);
    EXPECT_EQ(once, c.after);
    EXPECT_EQ(KConfigWithEntries(once, lock), once) << "a second change finds its lines";
  }
  // Values as KConfig reads them back.
  EXPECT_EQ(KConfigWithEntries("", {{{"G"}, "K", " a\\b\nc "}}), "[G]\nK=\\sa\\\\b\\nc\\s\n");
}

TEST(Lxqt, EveryPictureCoversTheDesktopAndIsShownAsItIs) {
  EXPECT_EQ(
      PcmanfmQtArgs("/p/壁 紙.bmp"),
      (std::vector<std::string>{"--set-wallpaper", "/p/壁 紙.bmp", "--wallpaper-mode", "stretch"}));
  const ScreenSize screen{1024, 600};
  const std::vector<Rect> one{{0, 0, 1024, 600}}, two{{0, 0, 512, 600}, {512, 0, 512, 600}};
  const struct {
    const char* what;
    Placement placement;
    int w, h;
    std::vector<Rect> monitors;
    bool asIs, covered;
    Rect firstPicture;
  } cases[] = {
      {"fill crops the sides", Placement::Fill, 400, 200, one, false, true, {-88, 0, 1200, 600}},
      {"span too", Placement::Span, 400, 200, one, false, true, {-88, 0, 1200, 600}},
      {"fit leaves margins", Placement::Fit, 400, 200, one, false, false, {0, 44, 1024, 512}},
      {"centre leaves margins",
       Placement::Center,
       400,
       200,
       one,
       false,
       false,
       {312, 200, 400, 200}},
      {"tile from the corner", Placement::Tile, 400, 200, one, false, true, {0, 0, 400, 200}},
      {"a picture of the desktop's size",
       Placement::Fill,
       1024,
       600,
       one,
       true,
       true,
       {0, 0, 1024, 600}},
      {"centred at the desktop's size",
       Placement::Center,
       1024,
       600,
       one,
       true,
       true,
       {0, 0, 1024, 600}},
      {"tiled at the desktop's size",
       Placement::Tile,
       1024,
       600,
       one,
       true,
       true,
       {0, 0, 1024, 600}},
      {"no monitors: the screen", Placement::Stretch, 1024, 600, {}, true, true, {0, 0, 1024, 600}},
      {"two monitors each get the picture",
       Placement::Center,
       1024,
       600,
       two,
       false,
       true,
       {-256, 0, 1024, 600}},
      {"span across two monitors", Placement::Span, 1024, 600, two, true, true, {0, 0, 1024, 600}},
  };
  for (const auto& c : cases) {
    const DesktopPicturePlan plan = PlanDesktopPicture(c.placement, c.w, c.h, c.monitors, screen);
    EXPECT_EQ(plan.asIs, c.asIs) << c.what;
    EXPECT_EQ(plan.covered, c.covered) << c.what;
    ASSERT_FALSE(plan.drawings.empty()) << c.what;
    EXPECT_EQ(plan.drawings[0].picture, c.firstPicture) << c.what;
  }
}

}  // namespace
}  // namespace tapestra
