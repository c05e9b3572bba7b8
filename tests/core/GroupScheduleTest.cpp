// Which group the time of day or the desktop's mode puts in force.

#include <gtest/gtest.h>

#include "Fakes.h"
#include "core/AppCore.h"
#include "core/DesktopWidgetsStub.h"
#include "core/GroupSchedule.h"
#include "platform/system/DataFolder.h"
#include "platform/system/IniFile.h"
#include "platform/system/PowerSource.h"
#include "support/TempDir.h"

namespace tapestra {
namespace {

using testing::At;

GroupStart Clock(int hour, int minute) {
  return {StartKind::Clock, hour * 60 + minute};
}
const GroupStart kSunrise{StartKind::Sunrise, 0};
const GroupStart kSunset{StartKind::Sunset, 0};

// Boundaries of the choice: at and around each start, past midnight, equal starts, one entry,
// and the sun's entries on a day with sunrise 06:42.6 and sunset 17:05.2 (and on a day without).
TEST(TimeGroupInForce, TheLatestStartAtOrBeforeNowElseTheDaysLast) {
  const std::vector<TimeGroup> day{{Clock(6, 0), "朝"}, {Clock(18, 0), "夜"}};
  const std::vector<TimeGroup> same{{Clock(8, 0), "a"}, {Clock(8, 0), "b"}, {Clock(20, 0), "c"}};
  const std::vector<TimeGroup> one{{Clock(12, 0), "only"}};
  const std::vector<TimeGroup> sun{{kSunset, "夕"}, {kSunrise, "日中"}, {Clock(22, 0), "深夜"}};
  const SunTimes tokyo{6 * 60 + 42.6, 17 * 60 + 5.2};
  const SunTimes polarNight{std::nullopt, std::nullopt};
  struct Case {
    const char* name;
    const std::vector<TimeGroup>& entries;
    double minute;
    SunTimes sun;
    std::optional<std::size_t> expected;
  };
  const Case cases[] = {
      {"23:59 is the evening's", day, 23 * 60 + 59, tokyo, 1},
      {"00:00 wraps to yesterday's last", day, 0, tokyo, 1},
      {"05:59:59 still the night's", day, 6 * 60 - 1.0 / 60, tokyo, 1},
      {"06:00 exactly starts the morning", day, 6 * 60, tokyo, 0},
      {"17:59 the morning's", day, 18 * 60 - 1, tokyo, 0},
      {"equal starts: the later entry", same, 8 * 60, tokyo, 1},
      {"equal starts, past midnight: the day's last", same, 60, tokyo, 2},
      {"one entry before its start", one, 0, tokyo, 0},
      {"one entry after its start", one, 23 * 60, tokyo, 0},
      {"before sunrise: the night's", sun, 6 * 60 + 42, tokyo, 2},
      {"sunrise rounded to 06:43", sun, 6 * 60 + 43, tokyo, 1},
      {"sunset at 17:05", sun, 17 * 60 + 5, tokyo, 0},
      {"no sun: only the clock's entry", sun, 12 * 60, polarNight, 2},
      {"no entry at all", {}, 12 * 60, tokyo, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TimeGroupInForce(c.entries, c.minute, c.sun), c.expected) << c.name;
  }
}

// The configuration's text: any group name comes back; lines that do not read are dropped.
TEST(TimeGroups, EveryListReadsBackAndHandEditsAreDropped) {
  const std::vector<TimeGroup> entries{{Clock(0, 0), "a=b;c,d"},
                                       {kSunrise, "朝の \"光\""},
                                       {kSunset, "x|y"},
                                       {Clock(23, 59), ""},
                                       {Clock(7, 5), " blank ends "}};
  EXPECT_EQ(SplitTimeGroups(JoinTimeGroups(entries)), entries);
  EXPECT_EQ(JoinTimeGroups({{Clock(6, 30), "Day"}, {kSunset, "夜"}}), "06:30,Day|sunset,夜");
  EXPECT_EQ(SplitTimeGroups("24:00,a|6:5,b|noon,c|sunrise|12:60,d|07:00,e"),
            (std::vector<TimeGroup>{{Clock(6, 5), "b"}, {Clock(7, 0), "e"}}));
}

// The group at a moment: nothing while the user's choice stands; the sun reckoned for the
// settings' place on the clock the offset gives (Tokyo's sunrise at 06:51 on 1 January in
// JST, an hour later on a clock at UTC+10).
TEST(GroupSchedule, TheGroupOfTheMomentByChoice) {
  Settings s;
  s.TimeGroups = JoinTimeGroups({{kSunrise, "昼"}, {kSunset, "夜"}});
  s.LightGroup = "light";
  s.DarkGroup = "dark";
  const GroupSchedule jst([](int, int, int) { return 540; });
  const GroupSchedule utc10([](int, int, int) { return 600; });
  EXPECT_EQ(jst.GroupAt(s, At(2021, 1, 1, 12, 0), true), std::nullopt);
  s.GroupChoice = static_cast<int>(GroupBy::TimeOfDay);
  EXPECT_EQ(jst.GroupAt(s, At(2021, 1, 1, 6, 45), false), "夜");
  EXPECT_EQ(jst.GroupAt(s, At(2021, 1, 1, 6, 55), false), "昼");
  EXPECT_EQ(utc10.GroupAt(s, At(2021, 1, 1, 7, 45), false), "夜");
  EXPECT_EQ(utc10.GroupAt(s, At(2021, 1, 1, 7, 55), false), "昼");
  s.GroupChoice = static_cast<int>(GroupBy::LightDark);
  EXPECT_EQ(jst.GroupAt(s, At(2021, 1, 1, 6, 45), false), "light");
  EXPECT_EQ(jst.GroupAt(s, At(2021, 1, 1, 6, 45), true), "dark");
  // A mode without a group: the user's choice.
  s.DarkGroup.clear();
  EXPECT_EQ(jst.GroupAt(s, At(2021, 1, 1, 6, 45), true), std::nullopt);
}

class SwitchedScheme final : public ColorScheme {
 public:
  bool Dark() const override {
    ++asked;
    return dark;
  }
  bool dark = false;
  mutable int asked = 0;
};

class SwitchedPower final : public PowerSource {
 public:
  bool OnBattery() const override { return onBattery; }
  bool onBattery = false;
};

// The program's core with a library of three groups, the user's own choice "mine", hourly
// changes, on a clock at JST.
class GroupOfTheMoment : public ::testing::Test {
 protected:
  GroupOfTheMoment() : core(clock, random, box, changer, widgets) {
    PrepareDataFolder(DataFolderIn(dir.folder()));
    core.LoadConfiguration(dir.folder(), "tapestra.ini");
    core.SetUtcOffset([](int, int, int) { return 540; });
    core.SetLibrary(&library);
    core.SetColorScheme(&scheme);
    core.SetPowerSource(&power);
    Settings& s = core.settings();
    s.Category = "mine";
    s.RB_OS = false;
    s.RB_Hr = true;
    s.PauseOnBattery = true;
    s.TimeGroups = JoinTimeGroups({{Clock(7, 0), "day"}, {Clock(19, 0), "night"}});
    s.LightGroup = "day";
    s.DarkGroup = "night";
  }

  // Starts as the program does: the list built when the library opens, then the schedule.
  void start(GroupBy by, TDateTime at) {
    core.settings().GroupChoice = static_cast<int>(by);
    clock.set(at);
    core.LoadPictures();
    core.menu().PM_Auto = true;
    core.StartSchedule();
  }
  void tickUntil(TDateTime end) {
    while (clock.now() < end) {
      clock.advanceSeconds(0.5);
      core.Timer1Timer();
    }
  }
  std::string savedCategory() const {
    return IniFile(core.settings().INIPath + "tapestra.ini").readString("Auto", "Category", "?");
  }

  test::TempDir dir;
  testing::FakeClock clock;
  testing::ScriptedRandom random;
  testing::RecordingMessageBox box;
  testing::RecordingChanger changer;
  DesktopWidgetsStub widgets;
  testing::GroupLibrary library{
      {{"mine", {"M1", "M2"}}, {"day", {"D1", "D2", "D3"}}, {"night", {"N1", "N2"}}}};
  SwitchedScheme scheme;
  SwitchedPower power;
  AppCore core;
};

using Shown = std::vector<std::string>;

// Started at 06:30 in the night's group; at 07:00:00 the day's first picture at once, and the
// hour's change that was due then is not a second one; at 08:00 the next. The user's choice
// stays "mine", in the model and in the file.
TEST_F(GroupOfTheMoment, TheEntrysGroupTakesOverAtItsMinute) {
  start(GroupBy::TimeOfDay, At(2021, 1, 4, 6, 30));
  EXPECT_EQ(core.Pictures(), (Shown{"N1", "N2"}));
  tickUntil(At(2021, 1, 4, 6, 59, 59, 500));
  EXPECT_EQ(changer.shown, Shown{});
  tickUntil(At(2021, 1, 4, 7, 0, 0, 500));
  EXPECT_EQ(changer.shown, Shown{"D1"});
  tickUntil(At(2021, 1, 4, 8, 0, 1));
  EXPECT_EQ(changer.shown, (Shown{"D1", "D2"}));
  EXPECT_EQ(core.settings().Category, "mine");
  core.WriteAutoIni();
  EXPECT_EQ(savedCategory(), "mine");
  // Back to the user's own choice: its group at the next tick.
  core.settings().GroupChoice = static_cast<int>(GroupBy::Chosen);
  tickUntil(At(2021, 1, 4, 8, 0, 2));
  EXPECT_EQ(changer.shown, (Shown{"D1", "D2", "M1"}));
  // The desktop's mode is not asked for (it would start following the desktop).
  EXPECT_EQ(scheme.asked, 0);
}

// On battery the group still switches at 07:00, but its picture waits; 次画像 shows the new
// group's first. With auto-change off nothing shows, and 次画像 still draws from the group in
// force.
TEST_F(GroupOfTheMoment, OnBatteryOrWithAutoChangeOffTheGroupSwitchesWithoutAChange) {
  power.onBattery = true;
  start(GroupBy::TimeOfDay, At(2021, 1, 4, 6, 30));
  tickUntil(At(2021, 1, 4, 7, 0, 30));
  EXPECT_EQ(changer.shown, Shown{});
  core.PM_NextClick();
  EXPECT_EQ(changer.shown, Shown{"D1"});

  power.onBattery = false;
  core.PM_AutoClick();  // off
  clock.set(At(2021, 1, 4, 19, 30));
  core.Timer1Timer();
  EXPECT_EQ(changer.shown, Shown{"D1"});
  core.PM_NextClick();
  EXPECT_EQ(changer.shown, (Shown{"D1", "N1"}));
}

// The desktop's mode: the group of the mode at start, the other one's first picture at the
// first tick after a switch.
TEST_F(GroupOfTheMoment, TheDesktopsModeChoosesTheGroup) {
  scheme.dark = true;
  start(GroupBy::LightDark, At(2021, 1, 4, 12, 10));
  EXPECT_EQ(core.Pictures(), (Shown{"N1", "N2"}));
  tickUntil(At(2021, 1, 4, 12, 20));
  EXPECT_EQ(changer.shown, Shown{});
  scheme.dark = false;
  tickUntil(At(2021, 1, 4, 12, 20, 1));
  EXPECT_EQ(changer.shown, Shown{"D1"});
  EXPECT_EQ(core.TrayNotice(), "");
}

}  // namespace
}  // namespace tapestra
