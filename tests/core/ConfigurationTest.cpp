/*
 * Checks how the program's INI configuration is read and written. ReadIni fills Settings,
 * MenuState and the restored picture list from an IniFile, and the Write*Section functions put the
 * same values back, so most tests write sections, save, then read the file again and compare. Odd
 * or hand-edited values are checked against the reader's fallbacks, and the one-value lists
 * (pictures, monitor groups and positions, time groups) against their split forms.
 * WriteConfiguration is checked for the data folder it must create before it writes. Each test
 * works in its own temporary folder, so no file carries over between tests.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "Fakes.h"
#include "core/Configuration.h"
#include "core/GroupSchedule.h"
#include "support/TempDir.h"

namespace tapestra {
namespace {

using test::ReadFile;
using test::WriteFile;
using testing::At;
using testing::RecordingMessageBox;

// Bundles the three outputs ReadIni fills, so one read can be compared field by field.
struct Loaded {
  Settings s;
  MenuState menu;
  std::vector<std::string> pictures;
};

// Opens the file afresh on each call, so a read reflects what is on disk at that moment; a missing
// file reads like an empty one, as the next test shows.
Loaded Read(const std::string& path) {
  Loaded l;
  ReadIni(IniFile(path), l.s, l.menu, l.pictures);
  return l;
}

TEST(ReadIni, EmptyOrMissingFileGivesTheDefaults) {
  test::TempDir dir;
  WriteFile(dir.folder() + "empty.ini", "");
  // The same defaults must come out whether the file is empty or absent, so both names run through
  // identical checks.
  for (const std::string name : {"empty.ini", "missing.ini"}) {
    const Loaded l = Read(dir.folder() + name);
    const Settings& s = l.s;
    EXPECT_FALSE(l.menu.PM_Auto);
    EXPECT_FALSE(l.menu.PM_Prev || l.menu.PM_Next);
    EXPECT_FALSE(l.menu.PM_Show_Calendar || l.menu.PM_Show_Clock);
    EXPECT_FALSE(l.menu.PM_Move_Calendar_Enabled || l.menu.PM_Move_Clock_Enabled);
    EXPECT_FALSE(s.AllCategories);
    EXPECT_EQ(s.Category, "");
    EXPECT_TRUE(s.RB_Seq);
    EXPECT_FALSE(s.RB_Rnd || s.Shuffle);
    EXPECT_TRUE(s.RB_OS);
    EXPECT_FALSE(s.RB_Hr || s.RB_10 || s.RB_30 || s.RB_Int || s.RB_Day);
    // IntH and DayH are the fields the next test reads from the keys IntervalH and EverydayH;
    // their defaults are 1 and 12, with zero minutes.
    EXPECT_EQ(std::tie(s.IntH, s.IntM, s.DayH, s.DayM), std::make_tuple(1, 0, 12, 0));
    EXPECT_FALSE(s.CB_Omit);
    EXPECT_EQ(s.WallpaperStyleNo, 0);
    EXPECT_EQ(s.WallPaperStyle, 100);
    EXPECT_EQ(s.ResizeMode, TResizeMode::rmBilinear);
    EXPECT_TRUE(s.BackgroundSingle);
    EXPECT_FALSE(s.BackgroundBright || s.BackgroundDark || s.BackgroundAverage);
    EXPECT_EQ(s.CalendarFontName, "Courier");
    EXPECT_EQ(s.CalendarHolidayFontName, "Courier");
    EXPECT_EQ(s.ClockFontName, "ＭＳ ゴシック");
    EXPECT_EQ(std::tie(s.BGType, s.HandType, s.HandLength, s.ClockSize),
              std::make_tuple(1, 0, 75, 128));
    EXPECT_EQ(s.CalendarTransparentValue, 100);
    EXPECT_EQ(s.ClockTransparentValue, 100);
    EXPECT_EQ(std::tie(s.ColorHur, s.ColorMin, s.ColorSec), std::make_tuple(255, 255, 16711680));
    EXPECT_TRUE(l.pictures.empty());
    EXPECT_FALSE(s.PortraitToPortrait);
    EXPECT_TRUE(s.MonitorGroups.empty());
    EXPECT_TRUE(s.MonitorPositions.empty());
    EXPECT_TRUE(s.SpecialDays.empty());
  }
}

TEST(ReadIni, OddValuesFollowTheKindRules) {
  test::TempDir dir;
  // Section and key names match regardless of case, since [main] and autochange are found although
  // the writer uses Main and AutoChange; each odd value below tests one fallback of the reader.
  WriteFile(dir.folder() + "t.ini",
            "[main]\nautochange=7\nShowClock=1\nCurrentPictureNo=x\n"
            "[Auto]\nIntervalH=abc\nEverydayH=-3\nCategory= \"Family photos\" \n"
            "[Settings]\nCalendarTransparentValue=300\nWallpaperStyleNo=265\nBGType=0x10\n"
            "[SpecialDays]\nb=12/24,Eve\na=2021/3/5\n");
  const Loaded l = Read(dir.folder() + "t.ini");
  EXPECT_TRUE(l.menu.PM_Auto);  // any non-zero value is true
  EXPECT_TRUE(l.menu.PM_Prev && l.menu.PM_Next);
  EXPECT_TRUE(l.menu.PM_Move_Clock_Enabled);
  EXPECT_FALSE(l.menu.PM_Move_Calendar_Enabled);
  // x is not a number, so the default 0 stays.
  EXPECT_EQ(l.s.CurrentPictureNo, 0);
  // IntervalH=abc falls back to the default 1, while EverydayH=-3 is a number and is kept, sign
  // and all.
  EXPECT_EQ(l.s.IntH, 1);
  EXPECT_EQ(l.s.DayH, -3);
  // The blanks around the value are trimmed first, and then one pair of quotes is dropped.
  EXPECT_EQ(l.s.Category, "Family photos");
  // 300 is 256 + 44, so 44 remains.
  EXPECT_EQ(l.s.CalendarTransparentValue, 44);  // low 8 bits
  // 265 is 256 + 9, and 9 lies inside the style list, so it is kept and WallPaperStyle is derived
  // from it.
  EXPECT_EQ(l.s.WallpaperStyleNo, 9);
  EXPECT_EQ(l.s.WallPaperStyle, 1);
  // The 0x prefix is read as hexadecimal: 0x10 gives 16.
  EXPECT_EQ(l.s.BGType, 16);
  EXPECT_EQ(l.s.SpecialDays, (std::vector<std::string>{"12/24,Eve", "2021/3/5"}));  // file order
}

TEST(ReadIni, StyleNumbersOutsideTheirListsReadAsTheFirstStyle) {
  // Each case holds a [Settings] body and the three numbers expected back; 10, 4 and 3 already
  // fall outside, while 9, 3 and 2 are kept, so the lists end there.
  struct Case {
    const char* text;
    int wallpaper, month, day;
  } cases[] = {
      {"WallpaperStyleNo=255\nCalendarMonthStyleIndex=255\nCalendarDayStyleIndex=255\n", 0, 0, 0},
      {"WallpaperStyleNo=10\nCalendarMonthStyleIndex=4\nCalendarDayStyleIndex=3\n", 0, 0, 0},
      {"WallpaperStyleNo=-1\nCalendarMonthStyleIndex=-1\nCalendarDayStyleIndex=-1\n", 0, 0, 0},
      {"WallpaperStyleNo=9\nCalendarMonthStyleIndex=3\nCalendarDayStyleIndex=2\n", 9, 3, 2},
  };
  test::TempDir dir;
  for (const Case& c : cases) {
    // The same file is overwritten for each case, so no value carries over from the case before.
    WriteFile(dir.folder() + "t.ini", std::string("[Settings]\n") + c.text);
    const Loaded l = Read(dir.folder() + "t.ini");
    EXPECT_EQ(l.s.WallpaperStyleNo, c.wallpaper) << c.text;
    // WallPaperStyle is compared with WallPaperStyleFor of the number read, so the fallback to 0
    // must carry into it too.
    EXPECT_EQ(l.s.WallPaperStyle, WallPaperStyleFor(c.wallpaper)) << c.text;
    EXPECT_EQ(l.s.CalendarMonthStyleIndex, c.month) << c.text;
    EXPECT_EQ(l.s.CalendarDayStyleIndex, c.day) << c.text;
  }
}

TEST(ResizeModeNames, ExactNamesOnlyElseBilinear) {
  const std::pair<const char*, TResizeMode> cases[] = {
      {"Lanczos", TResizeMode::rmLanczos},   {"Nearest", TResizeMode::rmNearest},
      {"Lagrange", TResizeMode::rmLagrange}, {"BSpline", TResizeMode::rmBSpline},
      {"bilinear", TResizeMode::rmBilinear}, {"rmBilinear", TResizeMode::rmBilinear},
      {"lanczos", TResizeMode::rmBilinear},  {"", TResizeMode::rmBilinear}};
  // Lookup is exact and case-sensitive: lower case, a prefixed name or the empty name all give
  // rmBilinear instead of an error.
  for (const auto& [name, mode] : cases) EXPECT_EQ(ResizeModeFromName(name), mode) << name;
  EXPECT_STREQ(ResizeModeName(TResizeMode::rmHermite), "Hermite");
  // A value outside the enumeration is named as the fallback mode.
  EXPECT_STREQ(ResizeModeName(static_cast<TResizeMode>(42)), "Bilinear");
  // The exact form, which the compose tool's --filter uses, refuses instead of falling back.
  for (int i = 0; i < 9; ++i) {
    const auto mode = static_cast<TResizeMode>(i);
    // All nine modes, 0 to 8, must round-trip through their names, which keeps ResizeModeName and
    // the exact reader in step.
    EXPECT_EQ(ResizeModeFromExactName(ResizeModeName(mode)), mode) << i;
  }
  for (const char* name : {"bilinear", "rmBilinear", "Gaussian", ""}) {
    // Unlike ResizeModeFromName, the exact reader returns nullopt for an unknown or wrongly cased
    // name.
    EXPECT_EQ(ResizeModeFromExactName(name), std::nullopt) << name;
  }
}

TEST(PicturesSection, OnlyInRandomOrderWithoutShuffleAtStart) {
  struct Case {
    const char* auto_;
    // kept says whether the [Pictures] list survives the read and whether the writer keeps the
    // section.
    bool kept;
  } cases[] = {{"Sequential=1\nRandom=0\n", false},
               {"Sequential=0\nRandom=1\nShuffle=0\n", true},
               {"Sequential=0\nRandom=1\nShuffle=1\n", false}};
  for (const Case& c : cases) {
    // A new folder per case, so a section written in one case cannot be found by the next.
    test::TempDir dir;
    const std::string path = dir.folder() + "t.ini";
    WriteFile(path, std::string("[Auto]\n") + c.auto_ + "[Pictures]\n1=/b.jpg\n0=/a.jpg\n");
    Loaded l = Read(path);
    // The list comes back in the order of the lines, not of their keys 1 and 0.
    const std::vector<std::string> restored{"/b.jpg", "/a.jpg"};
    EXPECT_EQ(l.pictures, c.kept ? restored : std::vector<std::string>());

    IniFile ini(path);
    // When the list is not kept, the writer removes the section the file already had; when it is
    // kept, the keys are renumbered from 0 in list order.
    WritePicturesSection(ini, l.s, {"/x.jpg", "/y.jpg"});
    EXPECT_EQ(ini.hasSection("Pictures"), c.kept) << c.auto_;
    if (c.kept) {
      EXPECT_EQ(ini.readSection("Pictures"), (IniEntries{{"0", "/x.jpg"}, {"1", "/y.jpg"}}));
    }
  }
}

TEST(Writers, WriteTheirKeysInOrderAndReadBack) {
  test::TempDir dir;
  const std::string path = dir.folder() + "t.ini";
  // The file starts with a foreign section and a stale key. The check below shows that [Calendar]
  // stays in front, that [Main] is rewritten without Stale, and that AutoChange follows the menu
  // rather than the old 1.
  WriteFile(path, "[Calendar]\nLeft=5\n[Main]\nStale=1\nAutoChange=1\n");
  Settings s;
  s.CurrentPictureNo = 2;
  s.CurrentPicture = "/pics/b.jpg";
  s.AllCategories = true;
  // The second path holds the list separator '|', so the writer must quote it.
  s.CurrentPictures = {"/pics/b.jpg", "/pics/c|d.jpg"};
  s.RB_Rnd = true;
  s.RB_Seq = false;
  // 168 is past a day's hours; the read-back below shows it is stored without clamping.
  s.IntH = 168;
  s.PerMonitor = true;
  s.PauseOnBattery = true;
  s.ResizeMode = TResizeMode::rmMitchell;
  s.WallpaperStyleNo = 6;
  s.ClockFontName = "IPAGothic";
  MenuState menu;
  menu.PM_Show_Clock = true;
  IniFile ini(path);
  WriteMainSection(ini, s, menu);
  WriteAutoSection(ini, s);
  WriteSettingsSection(ini, s);
  ASSERT_TRUE(ini.save());

  const std::string text = ReadFile(path);
  // Only the text up to [Auto] is compared whole; the later sections are checked by fragments
  // because they hold many more keys.
  EXPECT_EQ(
      text.substr(0, text.find("[Auto]")),
      "[Calendar]\nLeft=5\n[Main]\nCurrentPictureNo=2\nCurrentPicture=/pics/b.jpg\nAutoChange=0\n"
      "ShowCalendar=0\nShowClock=1\nAllCategories=1\n"
      "CurrentPictures=/pics/b.jpg|\"/pics/c|d.jpg\"\nMonitorPositions=\n");
  EXPECT_NE(
      text.find("[Auto]\nCategory=\nSequential=0\nRandom=1\nShuffle=0\nChangeHr=0\nChangeOS=1\n"),
      std::string::npos);
  // Keys not set in this test are written with their defaults, in a fixed order that continues
  // straight into [Settings].
  EXPECT_NE(text.find("OmitToM=0\nPerMonitor=1\nPauseOnBattery=1\nLockScreen=0\n"
                      "PortraitToPortrait=0\nMonitorGroups=\nGroupChoice=0\n"
                      "TimeGroups=\nLightGroup=\nDarkGroup=\nLatitude=35.6581\n"
                      "Longitude=139.74136\n[Settings]\n"
                      "ResizeMode=Mitchell\n"
                      "WallpaperStyleNo=6\nBackgroundSingle=1\n"),
            std::string::npos);
  EXPECT_NE(text.find("ClockFontStrikeOut=0\nClockFontColor=0\n"), std::string::npos);

  const Loaded l = Read(path);
  EXPECT_EQ(l.s.CurrentPicture, "/pics/b.jpg");
  EXPECT_EQ(l.s.CurrentPictures, s.CurrentPictures);
  EXPECT_EQ(l.s.IntH, 168);
  EXPECT_TRUE(l.s.PerMonitor);
  EXPECT_TRUE(l.s.PauseOnBattery);
  EXPECT_FALSE(l.s.LockScreen);
  EXPECT_EQ(l.s.ResizeMode, TResizeMode::rmMitchell);
  // WallPaperStyle comes back as WallPaperStyleFor(6), which is 0.
  EXPECT_EQ(l.s.WallPaperStyle, 0);
  EXPECT_EQ(l.s.ClockFontName, "IPAGothic");
  EXPECT_TRUE(l.menu.PM_Show_Clock);
}

// Monitor and group names survive their one value whatever they hold: the INI's own '=' and
// ';', the list's '|' and quotes, blanks at the ends, Japanese; a file written before the
// keys existed keeps the program's group on every monitor.
TEST(Writers, MonitorGroupsAndPositionsReadBackAsWritten) {
  test::TempDir dir;
  const std::string path = dir.folder() + "t.ini";
  Settings s;
  s.PortraitToPortrait = true;
  s.MonitorGroups = {
      {"HDMI-1", "風景"}, {"odd=name;x", "a|b \"q\""}, {" DP-2 ", "'quoted'"}, {"\"DP-3\"", ""}};
  // A position of 0 is among the values, and it must come back as 0.
  s.MonitorPositions = {{"HDMI-1", "風景", 3}, {"odd=name;x", "a|b \"q\"", 0}};
  IniFile ini(path);
  WriteMainSection(ini, s, MenuState{});
  WriteAutoSection(ini, s);
  ASSERT_TRUE(ini.save());
  const Loaded l = Read(path);
  EXPECT_TRUE(l.s.PortraitToPortrait);
  EXPECT_EQ(l.s.MonitorGroups, s.MonitorGroups);
  EXPECT_EQ(l.s.MonitorPositions, s.MonitorPositions);

  // Hand edits: a name without a group, a position that is not a number.
  WriteFile(path, "[Main]\nMonitorPositions=A|g|x|B|g|2\n[Auto]\nMonitorGroups=A|g|B\n");
  const Loaded edited = Read(path);
  EXPECT_EQ(edited.s.MonitorGroups, (MonitorGroupList{{"A", "g"}}));
  EXPECT_EQ(edited.s.MonitorPositions, (std::vector<MonitorPosition>{{"B", "g", 2}}));
}

// Any path survives the one value: separators and quotes inside paths, empty entries (a
// monitor that showed nothing), Windows paths with their backslashes left alone.
TEST(PictureList, EveryListReadsBackAsWritten) {
  using List = std::vector<std::string>;
  // {} and {""} must stay apart: an empty list and a list holding one empty path join to different
  // text.
  const List lists[] = {{},
                        {"/a.jpg"},
                        {""},
                        {"/a.jpg", "", "/b.jpg"},
                        {"/x|y.jpg", "/say \"hi\".png", "\"", "|"},
                        {"C:\\Pics\\a b.jpg", "D:\\c.png"},
                        {"/x|y.jpg"},
                        {" /lead.jpg", "/trail.jpg "},
                        {"'/a.jpg'"}};
  // Through the file too: its reader trims a value and drops one pair of quotes around it.
  test::TempDir dir;
  const std::string path = dir.folder() + "t.ini";
  for (const List& list : lists) {
    // Each list is checked twice: directly through join and split, then through a saved file whose
    // reader trims and unquotes the value.
    EXPECT_EQ(SplitPictureList(JoinPictureList(list)), list) << JoinPictureList(list);
    Settings s;
    s.CurrentPictures = list;
    IniFile ini(path);
    WriteMainSection(ini, s, MenuState{});
    ASSERT_TRUE(ini.save());
    EXPECT_EQ(Read(path).s.CurrentPictures, list) << JoinPictureList(list);
  }
  // Entries without separators, quotes or edge blanks are joined bare.
  EXPECT_EQ(JoinPictureList({"/a.jpg", "/b.jpg"}), "/a.jpg|/b.jpg");
  // Hand edits: a missing closing quote takes the rest; text after a closing quote is dropped.
  EXPECT_EQ(SplitPictureList("\"/a|b"), List{"/a|b"});
  // In "/a"x|/b, the quote closes /a, x is dropped, and /b follows the separator.
  EXPECT_EQ(SplitPictureList("\"/a\"x|/b"), (List{"/a", "/b"}));
}

// The command after a change is the last key of section Settings and reads back exactly, also
// when it is quoted from end to end (the reader drops one pair of quotes around a value).
TEST(Writers, TheCommandAfterAChangeReadsBackAsWritten) {
  test::TempDir dir;
  const std::string path = dir.folder() + "t.ini";
  for (const std::string command : {"", "wal -i %f", R"("/opt/my tools/hook" "%f")", "'a' 'b'",
                                    R"("C:\hook.exe" %w)", "\"x\""}) {
    Settings s;
    s.AfterChangeCommand = command;
    IniFile ini(path);
    WriteSettingsSection(ini, s);
    ASSERT_TRUE(ini.save());
    const std::string text = ReadFile(path);
    // The command's key must come directly after ClockFontColor.
    EXPECT_NE(text.find("ClockFontColor=0\nAfterChangeCommand="), std::string::npos) << text;
    EXPECT_EQ(Read(path).s.AfterChangeCommand, command);
  }
  // A missing file gives an empty command.
  EXPECT_EQ(Read(dir.folder() + "missing.ini").s.AfterChangeCommand, "");
}

// The group of the time of day or of the desktop's mode: odd group names and places read
// back as written; an old file without the keys, or values no dialog writes, read as the
// user's own choice at Tokyo.
TEST(Writers, TheGroupsByTimeAndModeReadBackAsWritten) {
  test::TempDir dir;
  const std::string path = dir.folder() + "t.ini";
  GroupPlan plan;
  plan.by = GroupBy::TimeOfDay;
  // Clock starts are minutes after midnight: 390 is 6 × 60 + 30, which is 06:30.
  plan.timeGroups = {{{StartKind::Clock, 390}, "a=b;c,d"},
                     {{StartKind::Sunrise, 0}, "\"朝\""},
                     {{StartKind::Sunset, 0}, "x|y"}};
  plan.lightGroup = "\"ライト\"";
  plan.darkGroup = "夜=;,";
  // The place is far from the default one, so a read-back that fell back to the defaults would
  // fail here.
  plan.latitude = -33.8688;
  plan.longitude = 151.2093;
  Settings s;
  // ApplyGroupPlan stores the plan in Settings fields and GroupPlanOf rebuilds it, so the round
  // trip covers both functions and the file between them.
  ApplyGroupPlan(plan, s);
  IniFile ini(path);
  WriteAutoSection(ini, s);
  ASSERT_TRUE(ini.save());
  const GroupPlan back = GroupPlanOf(Read(path).s);
  EXPECT_EQ(back.by, plan.by);
  EXPECT_EQ(back.timeGroups, plan.timeGroups) << ReadFile(path);
  EXPECT_EQ(back.lightGroup, plan.lightGroup);
  EXPECT_EQ(back.darkGroup, plan.darkGroup);
  EXPECT_EQ(back.latitude, plan.latitude);
  EXPECT_EQ(back.longitude, plan.longitude);

  // Three files: no group keys at all; GroupChoice 3 with latitude 91; GroupChoice -1 with a
  // non-numeric latitude and an overflowing longitude. In each, GroupChoice reads 0 and both
  // coordinates fall back together, even Longitude=10 in the second file.
  for (const char* text :
       {"[Auto]\nCategory=x\nLockScreen=1\n", "[Auto]\nGroupChoice=3\nLatitude=91\nLongitude=10\n",
        "[Auto]\nGroupChoice=-1\nLatitude=north\nLongitude=1e999\n"}) {
    WriteFile(path, text);
    const Settings old = Read(path).s;
    EXPECT_EQ(old.GroupChoice, 0) << text;
    EXPECT_EQ(old.TimeGroups, "");
    EXPECT_EQ(old.Latitude, kTokyoLatitude) << text;
    EXPECT_EQ(old.Longitude, kTokyoLongitude) << text;
  }
}

TEST(SpecialDays, DatedEntriesBeforeThisMonthAreDroppedAndKeysKeepTheirIndex) {
  Settings s;
  // The date reads as the calendar reads it: year 0 is every year, four parts are no date at
  // all, and a signed year is still a year.
  s.SpecialDays = {"2019/5/1,X",  "5/1,Y",        "2099/1/1,Z", "2021/2/28", "2021/3/1,Now",
                   "weird,entry", "0/12/25,Xmas", "1/2/3/4",    "+2019/5/1"};
  // This path is never saved; the section is checked from the IniFile's memory.
  IniFile ini("/nonexistent/never-saved.ini");
  // With now at 15 March 2021, the dated entries before March 2021 go: index 0 (2019), 3 (February
  // 2021) and 8 (+2019). 2021/3/1 falls in this month and stays, as do entries without a year,
  // with year 0, or not read as a date. The survivors keep their original index as their key.
  WriteSpecialDaysSection(ini, s, At(2021, 3, 15, 9, 0));
  EXPECT_EQ(ini.readSection("SpecialDays"), (IniEntries{{"1", "5/1,Y"},
                                                        {"2", "2099/1/1,Z"},
                                                        {"4", "2021/3/1,Now"},
                                                        {"5", "weird,entry"},
                                                        {"6", "0/12/25,Xmas"},
                                                        {"7", "1/2/3/4"}}));
}

TEST(WriteConfiguration, FolderThatCannotBeCreatedShowsTheErrorAndWritesNothing) {
  test::TempDir dir;
  // A plain file where the last level of the data folder should be.
  WriteFile(dir.folder() + "ZENTRO/Tapestra", "not a folder");
  Settings s;
  s.INIPath = dir.folder() + "ZENTRO/Tapestra/";
  s.INIFile = "tapestra.ini";
  RecordingMessageBox box;
  // The callback is the only writer; WriteConfiguration returns false, and the message shows the
  // folder in angle brackets.
  EXPECT_FALSE(WriteConfiguration(s, box, [&](IniFile& ini) { WriteAutoSection(ini, s); }));
  ASSERT_EQ(box.errors.size(), 1u);
  EXPECT_EQ(box.errors[0], "<" + s.INIPath + "> creation error.\nConfigurations may not be saved.");
  // The file standing in the way is left untouched.
  EXPECT_EQ(ReadFile(dir.folder() + "ZENTRO/Tapestra"), "not a folder");

  // Only the last level is created: a missing parent fails the same way.
  s.INIPath = dir.folder() + "missing/Tapestra/";
  EXPECT_FALSE(WriteConfiguration(s, box, [&](IniFile& ini) { WriteAutoSection(ini, s); }));
  // The same box keeps recording, so the count rises to 2.
  EXPECT_EQ(box.errors.size(), 2u);

  s.INIPath = dir.folder() + "ZENTRO2/";
  // A missing last level under an existing parent is created, and then the file is written.
  EXPECT_TRUE(WriteConfiguration(s, box, [&](IniFile& ini) { WriteAutoSection(ini, s); }));
  EXPECT_TRUE(std::filesystem::exists(s.INIPath + s.INIFile));
}

}  // namespace
}  // namespace tapestra
