#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <utility>

#include "Fakes.h"
#include "core/AppCore.h"
#include "core/DesktopWidgetsStub.h"
#include "core/Scheduler.h"
#include "platform/system/DataFolder.h"
#include "platform/system/IniFile.h"
#include "support/TempDir.h"

namespace tapestra {
namespace {

using testing::At;

// Records at which clock time each change happened.
class TimedChanger final : public WallpaperChanger {
 public:
  explicit TimedChanger(const testing::FakeClock& clock) : clock_(clock) {}
  ChangeResult ChangeWallpaper(const std::string& fileName) override {
    tried.push_back(fileName);
    const auto outcome = outcomes.find(fileName);
    if (outcome != outcomes.end()) {
      if (outcome->second == ChangeResult::Refused) lastRefusal = refusing;
      return outcome->second;
    }
    shown.push_back(fileName);
    times.push_back(clock_.now());
    return ChangeResult::Changed;
  }
  MonitorCount Monitors() override { return monitors; }
  std::optional<Orientation> PictureOrientation(const std::string& fileName) override {
    const auto it = orientations.find(fileName);
    if (it == orientations.end()) return std::nullopt;
    return it->second;
  }
  std::optional<ChangeResult> WhyNotShowable(const std::string& fileName) override {
    const auto outcome = outcomes.find(fileName);
    if (outcome == outcomes.end() || outcome->second == ChangeResult::Refused) return std::nullopt;
    return outcome->second;
  }
  ChangeResult ChangeWallpapers(const std::vector<std::string>& files) override {
    perMonitor.push_back(files);
    lastRefusal = refusing;
    return refusing.kind.empty() ? ChangeResult::Changed : ChangeResult::Refused;
  }
  bool ShowsPicturePerMonitor() override { return picturePerMonitor; }
  DesktopRefusal TakeRefusal() override { return std::exchange(lastRefusal, {}); }
  void PrepareChange(const NextChange& next) override { prepared.push_back(next); }
  // The desktop refuses every change for this reason while its kind is not empty.
  void refuse(DesktopRefusal why) {
    refusing = std::move(why);
    for (const char* file : {"A", "B", "C", "D", "E"}) {
      outcomes[file] = refusing.kind.empty() ? ChangeResult::Changed : ChangeResult::Refused;
    }
    if (refusing.kind.empty()) outcomes.clear();
  }
  // Pictures that are not shown, and why; every other one is.
  std::map<std::string, ChangeResult> outcomes;
  MonitorCount monitors;
  std::map<std::string, Orientation> orientations;
  bool picturePerMonitor = true;
  DesktopRefusal refusing, lastRefusal;
  std::vector<std::vector<std::string>> perMonitor;
  std::vector<NextChange> prepared;  // every change asked to be made ready, in turn
  std::vector<std::string> tried, shown;
  std::vector<TDateTime> times;

 private:
  const testing::FakeClock& clock_;
};

class AppCoreTest : public ::testing::Test {
 protected:
  AppCoreTest() : changer(clock), core(clock, random, box, changer, widgets) {
    PrepareDataFolder(DataFolderIn(dir.folder()));
    core.LoadConfiguration(dir.folder(), "tapestra.ini");
  }

  // Auto-change on with the given mode, started at the given moment, one picture in the list.
  void startAuto(TimingMode mode, TDateTime start) {
    Settings& s = core.settings();
    s.RB_OS = mode == TimingMode::None;
    s.RB_Hr = mode == TimingMode::Hourly;
    s.RB_10 = mode == TimingMode::Every10;
    s.RB_30 = mode == TimingMode::Every30;
    s.RB_Day = mode == TimingMode::Daily;
    core.Pictures() = {"/p.jpg"};
    core.menu().PM_Auto = true;
    clock.set(start);
    core.StartSchedule();
  }

  // Ticks every 500 ms until the clock reaches end.
  void runUntil(TDateTime end) {
    while (clock.now() < end) {
      clock.advanceSeconds(0.5);
      core.Timer1Timer();
    }
  }

  std::vector<std::pair<int, int>> changeMinutes() const {
    std::vector<std::pair<int, int>> result;
    for (TDateTime t : changer.times) {
      const DateTimeParts p = DecodeDateTime(t);
      result.emplace_back(p.hour, p.minute);
    }
    return result;
  }

  std::string savedMain(const char* key) const {
    return IniFile(core.settings().INIPath + "tapestra.ini").readString("Main", key, "?");
  }

  test::TempDir dir;
  testing::FakeClock clock;
  testing::ScriptedRandom random;
  testing::RecordingMessageBox box;
  DesktopWidgetsStub widgets;
  TimedChanger changer;
  AppCore core;
};

TEST_F(AppCoreTest, OmitWindowSkipsThirtyMinuteChangesButKeepsTheSchedule) {
  Settings& s = core.settings();
  s.CB_Omit = true;
  std::tie(s.FM_H, s.FM_M, s.TO_H, s.TO_M) = std::make_tuple(22, 0, 6, 0);
  startAuto(TimingMode::Every30, At(2021, 1, 4, 21, 0));
  runUntil(At(2021, 1, 5, 6, 40));
  EXPECT_EQ(changeMinutes(),
            (std::vector<std::pair<int, int>>{{21, 30}, {22, 0}, {6, 0}, {6, 30}}));
  EXPECT_NEAR(core.NextChangeTime(), At(2021, 1, 5, 7, 0), 1e-6);
}

TEST_F(AppCoreTest, TenMinuteModeWalksTheLibraryOnTheClock) {
  startAuto(TimingMode::Every10, At(2021, 1, 4, 12, 50));
  core.Pictures() = {"A", "B", "C"};
  runUntil(At(2021, 1, 4, 13, 35));
  EXPECT_EQ(changeMinutes(),
            (std::vector<std::pair<int, int>>{{13, 0}, {13, 10}, {13, 20}, {13, 30}}));
  EXPECT_EQ(changer.shown, (std::vector<std::string>{"A", "B", "C", "A"}));
  EXPECT_EQ(savedMain("CurrentPictureNo"), "1");
}

TEST_F(AppCoreTest, AfterSleepOneMissedChangePerTick) {
  startAuto(TimingMode::Hourly, At(2021, 1, 4, 10, 20));
  runUntil(At(2021, 1, 4, 10, 59));
  EXPECT_TRUE(changer.times.empty());
  clock.set(At(2021, 1, 4, 13, 59, 30));  // three hours asleep
  std::vector<std::size_t> perTick;
  for (int i = 0; i < 5; ++i) {
    core.Timer1Timer();
    perTick.push_back(changer.times.size());
  }
  EXPECT_EQ(perTick, (std::vector<std::size_t>{1, 2, 3, 3, 3}));
  EXPECT_NEAR(core.NextChangeTime(), At(2021, 1, 4, 14, 0), 1e-6);
}

TEST_F(AppCoreTest, DailyModeIgnoresTheOmitWindowAtStartAndOnTicks) {
  Settings& s = core.settings();
  s.CB_Omit = true;
  std::tie(s.FM_H, s.FM_M, s.TO_H, s.TO_M) = std::make_tuple(11, 0, 14, 0);
  startAuto(TimingMode::Daily, At(2021, 1, 4, 13, 0));  // 12:00 already passed: change now
  ASSERT_EQ(changer.times.size(), 1u);
  EXPECT_NEAR(core.NextChangeTime(), At(2021, 1, 5, 12, 0), 1e-9);
  runUntil(At(2021, 1, 5, 12, 1));
  EXPECT_EQ(changeMinutes(), (std::vector<std::pair<int, int>>{{13, 0}, {12, 0}}));
}

TEST_F(AppCoreTest, DailyModeStartedBeforeItsTimeWaits) {
  startAuto(TimingMode::Daily, At(2021, 1, 4, 11, 0));
  EXPECT_TRUE(changer.times.empty());
  runUntil(At(2021, 1, 4, 12, 0, 1));
  EXPECT_EQ(changeMinutes(), (std::vector<std::pair<int, int>>{{12, 0}}));
}

TEST_F(AppCoreTest, AtStartModeChangesOnceAndTicksDoNothing) {
  startAuto(TimingMode::None, At(2021, 1, 4, 8, 0));
  runUntil(At(2021, 1, 4, 10, 0));
  EXPECT_EQ(changer.times.size(), 1u);
}

// A power source the test plugs in and out.
class SwitchedPower final : public PowerSource {
 public:
  bool OnBattery() const override { return onBattery; }
  bool onBattery = false;
};

// With PauseOnBattery, hourly from 09:30, on battery until 11:30 with 次画像 at 10:30: the
// timed changes of 10:00 and 11:00 do not come, nor later as a burst (the schedule moved on
// meanwhile); the one asked for by hand does. Without the option or a power source, as ever.
TEST_F(AppCoreTest, OnBatteryTheTimedChangesWaitAndTheManualOnesCome) {
  using Minutes = std::vector<std::pair<int, int>>;
  struct Case {
    const char* name;
    bool option;
    bool source;
    Minutes changes;
  };
  const Minutes paused{{10, 30}, {12, 0}}, asEver{{10, 0}, {10, 30}, {11, 0}, {12, 0}};
  const Case cases[] = {
      {"on battery", true, true, paused},
      {"option off", false, true, asEver},
      {"no power source", true, false, asEver},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    changer.times.clear();
    SwitchedPower power;
    power.onBattery = true;
    AppCore fresh(clock, random, box, changer, widgets);
    fresh.LoadConfiguration(dir.folder(), "tapestra.ini");
    if (c.source) fresh.SetPowerSource(&power);
    fresh.settings().PauseOnBattery = c.option;
    fresh.settings().RB_OS = false;
    fresh.settings().RB_Hr = true;
    fresh.Pictures() = {"A", "B"};
    fresh.menu().PM_Auto = true;
    clock.set(At(2021, 1, 4, 9, 30));
    fresh.StartSchedule();
    const auto tickUntil = [&](TDateTime end) {
      while (clock.now() < end) {
        clock.advanceSeconds(0.5);
        fresh.Timer1Timer();
      }
    };
    tickUntil(At(2021, 1, 4, 10, 30));
    fresh.PM_NextClick();
    tickUntil(At(2021, 1, 4, 11, 30));
    power.onBattery = false;
    tickUntil(At(2021, 1, 4, 12, 30));
    EXPECT_EQ(changeMinutes(), c.changes);
    EXPECT_NEAR(fresh.NextChangeTime(), At(2021, 1, 4, 13, 0), 1e-6);
  }
}

// The start-up changes (at start; a daily time already passed) are timed changes too.
TEST_F(AppCoreTest, OnBatteryTheStartUpChangeWaits) {
  SwitchedPower power;
  core.SetPowerSource(&power);
  core.settings().PauseOnBattery = true;
  for (const TimingMode mode : {TimingMode::None, TimingMode::Daily}) {
    for (const bool onBattery : {true, false}) {
      SCOPED_TRACE(std::string(mode == TimingMode::None ? "at start" : "daily") +
                   (onBattery ? ", on battery" : ", on mains"));
      changer.times.clear();
      power.onBattery = onBattery;
      startAuto(mode, At(2021, 1, 4, 13, 0));  // the daily 12:00 has passed
      EXPECT_EQ(changer.times.size(), onBattery ? 0u : 1u);
    }
  }
}

TEST_F(AppCoreTest, AutoChangeOffNeverChanges) {
  core.settings().RB_Hr = true;
  core.Pictures() = {"/p.jpg"};
  clock.set(At(2021, 1, 4, 8, 0));
  core.StartSchedule();
  runUntil(At(2021, 1, 4, 10, 30));
  EXPECT_TRUE(changer.times.empty());
  EXPECT_EQ(core.menu().TrayIconIndex, 0);
}

TEST_F(AppCoreTest, SwitchingAutoChangeOnChangesAtOnceAndRestartsTheSchedule) {
  core.settings().RB_OS = false;
  core.settings().RB_Hr = true;
  core.Pictures() = {"/p.jpg"};
  clock.set(At(2021, 1, 4, 10, 20));
  core.PM_AutoClick();
  EXPECT_TRUE(core.menu().PM_Auto && core.menu().PM_Prev && core.menu().PM_Next);
  EXPECT_EQ(core.menu().TrayIconIndex, 1);
  EXPECT_EQ(changer.times.size(), 1u);
  EXPECT_NEAR(core.NextChangeTime(), At(2021, 1, 4, 11, 0), 1e-9);
  EXPECT_EQ(savedMain("AutoChange"), "1");  // the step's write carries the on state

  core.PM_AutoClick();
  EXPECT_FALSE(core.menu().PM_Auto || core.menu().PM_Prev || core.menu().PM_Next);
  EXPECT_EQ(core.menu().TrayIconIndex, 0);
}

TEST_F(AppCoreTest, LoadingAWallpaperByHandTurnsAutoChangeOff) {
  core.menu().PM_Auto = core.menu().PM_Prev = core.menu().PM_Next = true;
  core.settings().CurrentPictureNo = 3;
  core.LoadWallpaperByHand("/hand.png");
  EXPECT_EQ(changer.shown, std::vector<std::string>{"/hand.png"});
  EXPECT_EQ(core.settings().CurrentPicture, "/hand.png");
  EXPECT_FALSE(core.menu().PM_Auto || core.menu().PM_Prev || core.menu().PM_Next);
  EXPECT_EQ(core.settings().CurrentPictureNo, 3);
  EXPECT_EQ(savedMain("CurrentPicture"), "?");  // nothing written
}

TEST_F(AppCoreTest, SequentialStepsWrapAndSaveThePosition) {
  core.Pictures() = {"A", "B", "C"};
  std::vector<std::string> saved;
  for (int i = 0; i < 4; ++i) {
    core.SetWallpaper();
    saved.push_back(savedMain("CurrentPictureNo"));
  }
  EXPECT_EQ(changer.shown, (std::vector<std::string>{"A", "B", "C", "A"}));
  EXPECT_EQ(saved, (std::vector<std::string>{"1", "2", "0", "1"}));
  EXPECT_EQ(savedMain("CurrentPicture"), "A");
}

TEST_F(AppCoreTest, RandomOrderReshufflesAtTheEndButNotOnNext) {
  core.settings().RB_Seq = false;
  core.settings().RB_Rnd = true;
  core.Pictures() = {"A", "B", "C"};
  core.PM_NextClick();
  core.PM_NextClick();
  core.PM_NextClick();  // passes the end by hand: no reshuffle
  EXPECT_EQ(random.seeds, 0);
  EXPECT_EQ(core.settings().CurrentPictureNo, 0);
  core.SetWallpaper();
  core.SetWallpaper();
  core.SetWallpaper();  // a scheduled step passes the end: reshuffle
  EXPECT_EQ(random.seeds, 1);
  EXPECT_EQ(core.settings().CurrentPictureNo, 0);
  // The shuffled order is what the configuration keeps.
  const IniEntries saved =
      IniFile(core.settings().INIPath + "tapestra.ini").readSection("Pictures");
  ASSERT_EQ(saved.size(), 3u);
  EXPECT_EQ(saved[0].second, core.Pictures()[0]);
}

TEST_F(AppCoreTest, ShuffleSwapsEveryPositionWithAnyPosition) {
  testing::ScriptedRandom draws({2, 2, 0});  // i=0↔2, i=1↔2, i=2↔0
  AppCore other(clock, draws, box, changer, widgets);
  std::vector<std::string> list{"A", "B", "C"};
  other.RandomizeList(list);
  // A B C → C B A → C A B → B A C
  EXPECT_EQ(list, (std::vector<std::string>{"B", "A", "C"}));
}

TEST_F(AppCoreTest, APositionOutsideTheListShowsNothingThenStartsOver) {
  // Past the end (a restored list that shrank), and hand-edited values: negative, and the top
  // of the integer range, where counting on would overflow.
  for (const std::int32_t saved : {7, -3, INT32_MAX}) {
    changer.shown.clear();
    core.Pictures() = {"A", "B", "C", "D", "E"};
    core.settings().CurrentPictureNo = saved;
    core.SetWallpaper();
    EXPECT_TRUE(changer.shown.empty()) << saved;
    EXPECT_EQ(core.settings().CurrentPicture, "") << saved;
    EXPECT_EQ(core.settings().CurrentPictureNo, 0) << saved;
    core.SetWallpaper();
    EXPECT_EQ(changer.shown, std::vector<std::string>{"A"}) << saved;
  }
}

TEST_F(AppCoreTest, PreviousFromAHandEditedPositionStaysInTheList) {
  for (const std::int32_t saved : {INT32_MIN, INT32_MIN + 1, INT32_MAX}) {
    changer.shown.clear();
    core.Pictures() = {"A", "B", "C", "D"};
    core.settings().CurrentPictureNo = saved;
    core.PM_PrevClick();
    ASSERT_EQ(changer.shown.size(), 1u) << saved;
    EXPECT_GE(core.settings().CurrentPictureNo, 0) << saved;
    EXPECT_LT(core.settings().CurrentPictureNo, 4) << saved;
  }
}

TEST_F(AppCoreTest, PreviousStepsBackAndWrapsWithoutReshuffle) {
  core.settings().RB_Rnd = true;
  core.Pictures() = {"A", "B", "C", "D"};
  core.settings().CurrentPictureNo = 2;  // B on the desktop
  core.PM_PrevClick();
  core.PM_PrevClick();
  EXPECT_EQ(changer.shown, (std::vector<std::string>{"A", "D"}));
  EXPECT_EQ(core.settings().CurrentPictureNo, 0);
  EXPECT_EQ(random.seeds, 0);
}

// After every step the next one is made ready; whenever that is known, the next forward step
// (timed or by hand) shows exactly it, in any order and with a picture per monitor.
TEST_F(AppCoreTest, TheChangeMadeReadyIsTheOneTheNextStepShows) {
  struct Case {
    const char* name;
    bool random;
    int monitors;
  };
  for (const Case& c : {Case{"in order", false, 1}, Case{"shuffled", true, 1},
                        Case{"two monitors", false, 2}, Case{"two monitors shuffled", true, 2}}) {
    SCOPED_TRACE(c.name);
    TimedChanger ch(clock);
    ch.monitors = {c.monitors, 0, {}};
    AppCore app(clock, random, box, ch, widgets);
    app.LoadConfiguration(dir.folder(), "tapestra.ini");
    app.settings().RB_Rnd = c.random;
    app.settings().PerMonitor = c.monitors > 1;
    app.Pictures() = {"A", "B", "C", "D", "E"};
    int checked = 0, unknown = 0;
    // Forward steps compare what they show with what the step before made ready.
    const auto forward = [&](bool byHand) {
      const NextChange ready = ch.prepared.empty() ? NextChange{} : ch.prepared.back();
      byHand ? app.PM_NextClick() : app.SetWallpaper();
      if (ready.files.empty()) {
        ++unknown;
        return;
      }
      ++checked;
      if (ready.perMonitor) {
        EXPECT_EQ(ch.perMonitor.back(), ready.files);
      } else {
        EXPECT_EQ(ch.shown.back(), ready.files.front());
      }
    };
    for (int i = 0; i < 7; ++i) forward(i % 2 == 0);
    app.PM_PrevClick();
    forward(true);
    forward(false);
    // Only the first step had nothing made ready before it, unless a shuffle still to come
    // inside a step leaves what the monitors get unknown.
    if (c.random && c.monitors > 1) {
      EXPECT_GE(checked, 4);
      EXPECT_GT(unknown, 1);
    } else {
      EXPECT_EQ(checked, 8);
    }
  }
}

// A new list or group, a new look or layout, keeps the change made ready in step while
// auto-change is on; without auto-change it is dropped until the next change.
TEST_F(AppCoreTest, TheChangeMadeReadyFollowsTheListAndTheLook) {
  struct Library final : PictureLibrary {
    std::vector<std::string> RotationPaths(bool, const std::string& category) override {
      return category == "sea" ? std::vector<std::string>{"S1", "S2"}
                               : std::vector<std::string>{"M1"};
    }
  } library;
  core.SetLibrary(&library);
  core.menu().PM_Auto = true;
  core.SetActiveGroup("sea");
  EXPECT_EQ(changer.prepared.back(), (NextChange{{"S1"}, false}));
  core.SetWallpaper();
  EXPECT_EQ(changer.prepared.back(), (NextChange{{"S2"}, false}));
  core.ChooseGroup("mountain");
  EXPECT_EQ(changer.prepared.back(), (NextChange{{"M1"}, false}));
  const std::size_t asked = changer.prepared.size();
  core.ShowCurrentAgain();  // the display settings or the monitors changed
  EXPECT_EQ(changer.prepared.size(), asked + 1);
  EXPECT_EQ(changer.prepared.back(), (NextChange{{"M1"}, false}));

  core.TurnAutoChangeOff();
  core.SetActiveGroup("sea");
  EXPECT_EQ(changer.prepared.back(), NextChange{});
  core.PM_NextClick();  // a change by hand: the one after it is made ready again
  EXPECT_EQ(changer.prepared.back(), (NextChange{{"S2"}, false}));
  core.ForgetActiveGroup();
  EXPECT_EQ(changer.prepared.back(), NextChange{});
}

TEST_F(AppCoreTest, OneEntryListShowsTheSamePictureBothWays) {
  core.Pictures() = {"A"};
  core.SetWallpaper();
  core.PM_PrevClick();
  core.PM_NextClick();
  EXPECT_EQ(changer.shown, (std::vector<std::string>{"A", "A", "A"}));
}

// A picture that cannot be shown gives way to the next one of the list in the direction of
// travel, and the tray says which it was.
TEST_F(AppCoreTest, UnusablePicturesGiveWayToTheNextUsableOne) {
  struct Case {
    const char* name;
    bool previous;  // 前画像 instead of a scheduled step
    std::int32_t position;
    std::vector<std::string> shown;
    std::int32_t positionAfter;
    std::string notice;
  };
  const Case cases[] = {
      {"forward", false, 1, {"C"}, 3, "見つからない画像を飛ばしました: B"},
      {"forward, wrapping", false, 3, {"A"}, 1, "読み込めない画像を飛ばしました: D"},
      {"backward", true, 3, {"A"}, 1, "見つからない画像を飛ばしました: B"},
      {"backward, wrapping", true, 1, {"C"}, 3, "読み込めない画像を飛ばしました: D"},
      {"nothing to pass over", false, 0, {"A"}, 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    changer.outcomes = {{"B", ChangeResult::Missing}, {"D", ChangeResult::Unreadable}};
    changer.shown.clear();
    core.Pictures() = {"A", "B", "C", "D"};
    core.settings().CurrentPictureNo = c.position;
    if (c.previous) {
      core.PM_PrevClick();
    } else {
      core.SetWallpaper();
    }
    EXPECT_EQ(changer.shown, c.shown);
    EXPECT_EQ(core.settings().CurrentPicture, c.shown.front());
    EXPECT_EQ(core.settings().CurrentPictureNo, c.positionAfter);
    EXPECT_EQ(core.SkipNotice(), c.notice);
  }
}

// Each monitor its own picture: a step takes the next picture for each monitor in reading
// order, the primary monitor's is the current picture, and 前画像 goes back a whole step.
TEST_F(AppCoreTest, EachMonitorTakesTheNextPictureInTurn) {
  using Set = std::vector<std::string>;
  changer.monitors = {2, 1, {}};  // the primary monitor is the right one
  core.settings().PerMonitor = true;
  core.Pictures() = {"A", "B", "C", "D", "E"};
  core.SetWallpaper();
  core.PM_NextClick();
  core.PM_NextClick();  // wraps: E, then A
  EXPECT_EQ(changer.perMonitor, (std::vector<Set>{{"A", "B"}, {"C", "D"}, {"E", "A"}}));
  EXPECT_EQ(core.settings().CurrentPicture, "A");
  EXPECT_EQ(core.settings().CurrentPictureNo, 1);
  EXPECT_EQ(savedMain("CurrentPictureNo"), "1");
  core.PM_PrevClick();
  EXPECT_EQ(changer.perMonitor.back(), (Set{"C", "D"}));
  EXPECT_EQ(core.settings().CurrentPicture, "D");
  EXPECT_TRUE(changer.shown.empty());

  // A picture that cannot be shown gives way to the next one.
  changer.outcomes = {{"E", ChangeResult::Missing}};
  core.SetWallpaper();
  EXPECT_EQ(changer.perMonitor.back(), (Set{"A", "B"}));
  EXPECT_EQ(core.SkipNotice(), "見つからない画像を飛ばしました: E");

  // The monitors changed: the same pictures again, the rotation where it was.
  const auto position = core.settings().CurrentPictureNo;
  core.MonitorsChanged();
  EXPECT_EQ(changer.perMonitor.back(), (Set{"A", "B"}));
  EXPECT_EQ(core.settings().CurrentPictureNo, position);

  // One monitor left, or the option off: one picture for the desktop, as without monitors.
  changer.monitors = {1, 0, {}};
  core.MonitorsChanged();
  core.SetWallpaper();
  changer.monitors = {2, 1, {}};
  core.settings().PerMonitor = false;
  core.SetWallpaper();
  EXPECT_EQ(changer.shown, (Set{"B", "C", "D"}));
  EXPECT_EQ(changer.perMonitor.size(), 6u);
}

// A monitor plugged in takes the next picture of the rotation; the others keep theirs.
TEST_F(AppCoreTest, AMonitorPluggedInTakesTheNextPictureNotTheFirstOnesAgain) {
  using Set = std::vector<std::string>;
  changer.monitors = {2, 0, {}};
  core.settings().PerMonitor = true;
  core.Pictures() = {"A", "B", "C", "D", "E"};
  core.SetWallpaper();
  changer.outcomes = {{"C", ChangeResult::Missing}};
  changer.monitors = {3, 0, {}};
  core.MonitorsChanged();
  EXPECT_EQ(changer.perMonitor.back(), (Set{"A", "B", "D"}));
  EXPECT_EQ(core.settings().CurrentPicture, "A");
  EXPECT_EQ(core.settings().CurrentPictureNo, 4);
  EXPECT_EQ(savedMain("CurrentPictureNo"), "4");
  // Unplugged again: the two left keep theirs, the rotation stays.
  changer.monitors = {2, 0, {}};
  core.MonitorsChanged();
  EXPECT_EQ(changer.perMonitor.back(), (Set{"A", "B", "D"}));
  EXPECT_EQ(core.settings().CurrentPictureNo, 4);
  core.PM_NextClick();
  EXPECT_EQ(changer.perMonitor.back(), (Set{"E", "A"}));
}

// The desktop's answer read after the change returned: told as a refusal of the change, the
// notification once per kind.
TEST_F(AppCoreTest, ARefusalToldLateReachesTheTooltipAndOneNotification) {
  core.Pictures() = {"A", "B"};
  core.SetWallpaper();
  const DesktopRefusal silent{"sway-silent",
                              "sway が時間内に応答しません。壁紙を設定できませんでした"};
  core.DesktopRefused(silent);
  EXPECT_EQ(core.TrayNotice(), silent.message);
  EXPECT_EQ(core.TakeNotification(), silent.message);
  core.DesktopRefused(silent);
  EXPECT_EQ(core.TakeNotification(), std::nullopt);
  core.SetWallpaper();
  EXPECT_EQ(core.TrayNotice(), "");
}

// Monitors with a group of their own step through it, each at its own position, back and
// forth and across a restart; a monitor the settings do not name, and one whose group has no
// pictures, take the program's rotation.
TEST_F(AppCoreTest, EachMonitorStepsThroughItsOwnGroup) {
  using Set = std::vector<std::string>;
  testing::GroupLibrary library;
  library.groups = {{"P", {"P1", "P2", "P3", "P4"}},
                    {"Cats", {"C1", "C2", "C3"}},
                    {"Dogs", {"D1", "D2"}},
                    {"Empty", {}}};
  changer.monitors = {4,
                      0,
                      {{"DP-1", 1920, 1080, 0},
                       {"HDMI-1", 1920, 1080, 0},
                       {"VGA-1", 1024, 768, 0},
                       {"DP-2", 1920, 1080, 0}}};
  Settings& s = core.settings();
  s.Category = "P";
  s.PerMonitor = true;
  s.MonitorGroups = {{"DP-1", "Cats"}, {"HDMI-1", "Dogs"}, {"DP-2", "Empty"}};
  core.SetLibrary(&library);
  core.LoadPictures();
  core.SetWallpaper();
  core.PM_NextClick();
  core.SetWallpaper();
  EXPECT_EQ(changer.perMonitor,
            (std::vector<Set>{
                {"C1", "D1", "P1", "P2"}, {"C2", "D2", "P3", "P4"}, {"C3", "D1", "P1", "P2"}}));
  core.PM_PrevClick();
  EXPECT_EQ(changer.perMonitor.back(), (Set{"C2", "D2", "P3", "P4"}));
  EXPECT_EQ(s.CurrentPicture, "C2");

  core.WriteAutoIni();
  AppCore restarted(clock, random, box, changer, widgets);
  restarted.LoadConfiguration(dir.folder(), "tapestra.ini");
  restarted.SetLibrary(&library);
  restarted.LoadPictures();
  restarted.SetWallpaper();
  EXPECT_EQ(changer.perMonitor.back(), (Set{"C3", "D1", "P1", "P2"}));
}

// A group renamed in the library keeps its monitors and their places; a group deleted sends
// its monitors back to the program's rotation; both reach section Auto at once.
TEST_F(AppCoreTest, MonitorsFollowTheirGroupRenamedOrDeleted) {
  using Set = std::vector<std::string>;
  testing::GroupLibrary library;
  library.groups = {{"P", {"P1", "P2"}}, {"Cats", {"C1", "C2", "C3"}}, {"Dogs", {"D1", "D2"}}};
  changer.monitors = {2, 0, {{"DP-1", 1920, 1080, 0}, {"HDMI-1", 1920, 1080, 0}}};
  Settings& s = core.settings();
  s.Category = "P";
  s.PerMonitor = true;
  s.MonitorGroups = {{"DP-1", "Cats"}, {"HDMI-1", "Dogs"}};
  core.SetLibrary(&library);
  core.LoadPictures();
  core.SetWallpaper();

  library.groups["Kittens"] = library.groups["Cats"];
  library.groups.erase("Cats");
  core.GroupRenamed("Cats", "Kittens");
  library.groups.erase("Dogs");
  core.GroupDeleted("Dogs");
  core.SetWallpaper();
  EXPECT_EQ(changer.perMonitor.back(), (Set{"C2", "P1"}));
  EXPECT_EQ(s.MonitorGroups, (MonitorGroupList{{"DP-1", "Kittens"}}));
  const IniFile saved(s.INIPath + "tapestra.ini");
  EXPECT_EQ(saved.readString("Auto", "MonitorGroups", "?"), "DP-1|Kittens");
  EXPECT_EQ(saved.readString("Main", "MonitorPositions", "?"), "DP-1|Kittens|2");
}

// With the option on, a monitor is given the next picture of its shape; the ones passed over
// come at the following steps to a monitor they fit, and a list without one of its shape is
// shown as it comes. Square pictures and monitors fit both ways; an unknown size fits too.
TEST_F(AppCoreTest, PicturesGoToMonitorsOfTheirShape) {
  using Set = std::vector<std::string>;
  changer.orientations = {{"L1", Orientation::Landscape},
                          {"L2", Orientation::Landscape},
                          {"P1", Orientation::Portrait},
                          {"P2", Orientation::Portrait},
                          {"S1", Orientation::Square}};
  const MonitorInfo landscape{"A", 1920, 1080, 0}, portrait{"B", 800, 1280, 0},
      square{"C", 1000, 1000, 0};
  struct Case {
    const char* name;
    std::vector<MonitorInfo> monitors;
    Set pictures;
    std::vector<Set> shown;  // step by step, the monitors' pictures in reading order
  };
  const Case cases[] = {
      {"portrait monitor",
       {portrait},
       {"L1", "P1", "L2", "S1", "P2"},
       {{"P1"}, {"S1"}, {"P2"}, {"P1"}}},
      {"landscape monitor", {landscape}, {"P1", "L1", "P2", "L2"}, {{"L1"}, {"L2"}, {"L1"}}},
      {"square monitor", {square}, {"P1", "L1"}, {{"P1"}, {"L1"}}},
      {"no picture of its shape", {portrait}, {"L1", "L2"}, {{"L1"}, {"L2"}, {"L1"}}},
      {"unknown size", {portrait}, {"L1", "X", "P1"}, {{"X"}, {"P1"}}},
      {"one of each",
       {landscape, portrait},
       {"P1", "P2", "L1", "L2"},
       {{"L1", "P1"}, {"L2", "P2"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    changer.monitors = {static_cast<int>(c.monitors.size()), 0, c.monitors};
    changer.perMonitor.clear();
    changer.shown.clear();
    core.settings().PortraitToPortrait = true;
    core.settings().PerMonitor = c.monitors.size() > 1;
    core.settings().CurrentPictureNo = 0;
    core.Pictures() = c.pictures;
    std::vector<Set> shown;
    std::vector<Set> madeReady;
    for (std::size_t step = 0; step < c.shown.size(); ++step) {
      core.SetWallpaper();
      shown.push_back(c.monitors.size() > 1 ? changer.perMonitor.back()
                                            : Set{changer.shown.back()});
      madeReady.push_back(changer.prepared.back().files);
    }
    EXPECT_EQ(shown, c.shown);
    // The change made ready after each step is what the next step shows, shapes matched.
    madeReady.pop_back();
    EXPECT_EQ(madeReady, std::vector<Set>(c.shown.begin() + 1, c.shown.end()));
  }
  // Off: the list as it comes.
  core.settings().PortraitToPortrait = false;
  core.settings().PerMonitor = false;
  changer.monitors = {1, 0, {portrait}};
  core.Pictures() = {"L1", "P1"};
  core.settings().CurrentPictureNo = 0;
  core.SetWallpaper();
  EXPECT_EQ(changer.shown.back(), "L1");
}

// A refused change keeps the pictures the desktop still shows, with the option on as off, in
// memory and in the file; the tooltip says why, and a notification says it once per kind.
TEST_F(AppCoreTest, ARefusedChangeKeepsThePicturesShownAndTellsTheUserOnce) {
  using Set = std::vector<std::string>;
  const DesktopRefusal missing{"swaybg-missing", "swaybg が見つかりません。壁紙を設定できません"};
  for (const bool perMonitor : {true, false}) {
    SCOPED_TRACE(perMonitor ? "each monitor its own picture" : "one picture");
    AppCore fresh(clock, random, box, changer, widgets);
    fresh.LoadConfiguration(dir.folder(), "tapestra.ini");
    changer.refuse({});
    changer.monitors = {2, 1, {}};
    fresh.settings().PerMonitor = perMonitor;
    fresh.Pictures() = {"A", "B", "C", "D", "E"};
    fresh.SetWallpaper();
    const std::string shown = fresh.settings().CurrentPicture;
    EXPECT_EQ(shown, perMonitor ? "B" : "A");
    EXPECT_EQ(fresh.TrayNotice(), "");

    changer.refuse(missing);
    fresh.SetWallpaper();
    if (perMonitor) {
      EXPECT_EQ(fresh.settings().CurrentPicture, shown);
      EXPECT_EQ(fresh.settings().CurrentPictures, (Set{"A", "B"}));
      EXPECT_EQ(savedMain("CurrentPicture"), shown);
      EXPECT_EQ(savedMain("CurrentPictures"), "A|B");
    }
    EXPECT_EQ(fresh.TrayNotice(), missing.message);
    EXPECT_EQ(fresh.TakeNotification(), missing.message);
    EXPECT_EQ(fresh.TakeNotification(), std::nullopt);

    // The same refusal again: the tooltip still says it, no second notification; another
    // kind is told once too, and one without words in the program's own.
    fresh.SetWallpaper();
    EXPECT_EQ(fresh.TrayNotice(), missing.message);
    EXPECT_EQ(fresh.TakeNotification(), std::nullopt);
    changer.refuse({"portal-denied", ""});
    fresh.PM_NextClick();
    EXPECT_EQ(fresh.TakeNotification(), "デスクトップが壁紙の変更を受け付けませんでした");
    changer.refuse(missing);
    fresh.MonitorsChanged();
    EXPECT_EQ(fresh.TrayNotice(), missing.message);
    EXPECT_EQ(fresh.TakeNotification(), std::nullopt);

    // A change the desktop takes clears the tooltip.
    changer.refuse({});
    fresh.SetWallpaper();
    EXPECT_EQ(fresh.TrayNotice(), "");
  }
}

// The pictures each monitor shows survive a restart: a monitor change then makes each
// monitor's own picture again, not the primary one's everywhere.
TEST_F(AppCoreTest, TheMonitorsPicturesAreRememberedAcrossARestart) {
  using Set = std::vector<std::string>;
  changer.monitors = {2, 0, {}};
  core.settings().PerMonitor = true;
  core.Pictures() = {"A", "B", "C"};
  core.PM_NextClick();
  core.WriteAutoIni();

  AppCore restarted(clock, random, box, changer, widgets);
  restarted.LoadConfiguration(dir.folder(), "tapestra.ini");
  EXPECT_EQ(restarted.settings().CurrentPicture, "A");
  restarted.MonitorsChanged();
  EXPECT_EQ(changer.perMonitor.back(), (Set{"A", "B"}));

  // By hand: one picture, nothing per monitor to remember.
  restarted.LoadWallpaperByHand("/hand.png");
  restarted.WriteIni();
  EXPECT_EQ(savedMain("CurrentPictures"), "");
}

// Where the desktop shows one picture on every monitor, the option would only pass over
// pictures nobody sees: the rotation steps by one, back and forth.
TEST_F(AppCoreTest, ADesktopWithOnePictureStepsByOne) {
  changer.monitors = {2, 0, {}};
  changer.picturePerMonitor = false;
  core.settings().PerMonitor = true;
  core.Pictures() = {"A", "B", "C", "D"};
  core.SetWallpaper();
  core.SetWallpaper();
  core.PM_PrevClick();
  EXPECT_EQ(changer.shown, (std::vector<std::string>{"A", "B", "A"}));
  EXPECT_TRUE(changer.perMonitor.empty());
  EXPECT_EQ(core.settings().CurrentPictureNo, 1);
}

// Every picture of the group switched off: the tooltip and the information dialog say so.
TEST_F(AppCoreTest, AnEmptyRotationIsToldInTheTooltipWhileAutoChangeIsOn) {
  struct Case {
    const char* category;
    bool all;
    std::string notice;
  };
  const Case cases[] = {
      {"風景", false, "壁紙グループ「風景」に有効な画像がありません"},
      {"", false, "壁紙グループが選ばれていません"},
      {"風景", true, "どの壁紙グループにも有効な画像がありません"},
  };
  for (const Case& c : cases) {
    core.settings().Category = c.category;
    core.settings().AllCategories = c.all;
    core.Pictures().clear();
    core.menu().PM_Auto = false;
    EXPECT_EQ(core.TrayNotice(), "");
    EXPECT_EQ(core.NothingShownNotice(), c.notice);
    core.menu().PM_Auto = true;
    core.PM_NextClick();
    EXPECT_TRUE(changer.tried.empty());
    EXPECT_EQ(core.TrayNotice(), c.notice);
  }
  core.Pictures() = {"A"};
  EXPECT_EQ(core.TrayNotice(), "");
  EXPECT_EQ(core.NothingShownNotice(), "表示中の画像はありません");
}

TEST_F(AppCoreTest, AListOfUnusablePicturesIsTriedOnceAndShowsNothing) {
  changer.outcomes = {{"A", ChangeResult::Missing}, {"B", ChangeResult::Unreadable}};
  core.Pictures() = {"A", "B"};
  core.settings().CurrentPictureNo = 1;
  core.SetWallpaper();
  EXPECT_EQ(changer.tried, (std::vector<std::string>{"B", "A"}));
  EXPECT_EQ(core.settings().CurrentPicture, "");
  EXPECT_EQ(core.settings().CurrentPictureNo, 1);
  EXPECT_EQ(savedMain("CurrentPicture"), "");
  EXPECT_EQ(core.SkipNotice(), "読み込めない画像を飛ばしました: B\nほか 1 件");
}

// A desktop that refuses refuses every picture: the step ends there, as without the check.
TEST_F(AppCoreTest, ARefusedPictureIsNotPassedOver) {
  changer.outcomes = {{"A", ChangeResult::Refused}};
  core.Pictures() = {"A", "B"};
  core.SetWallpaper();
  EXPECT_EQ(changer.tried, std::vector<std::string>{"A"});
  EXPECT_EQ(core.settings().CurrentPictureNo, 1);
  EXPECT_EQ(core.SkipNotice(), "");
}

TEST_F(AppCoreTest, TheNoticeLastsUntilTheNextChange) {
  changer.outcomes = {{"A", ChangeResult::Missing}};
  core.Pictures() = {"A", "B", "C"};
  core.SetWallpaper();
  EXPECT_NE(core.SkipNotice(), "");
  core.SetWallpaper();
  EXPECT_EQ(core.SkipNotice(), "");
  core.SetWallpaper();  // wraps onto A again
  EXPECT_NE(core.SkipNotice(), "");
  core.LoadWallpaperByHand("/by/hand.png");
  EXPECT_EQ(core.SkipNotice(), "");
}

TEST_F(AppCoreTest, EmptyListStepChangesNothingButStillWrites) {
  core.settings().CurrentPictureNo = 4;
  core.SetWallpaper();
  EXPECT_TRUE(changer.shown.empty());
  EXPECT_EQ(savedMain("CurrentPictureNo"), "0");
  core.PM_PrevClick();  // nothing to step back to
  EXPECT_TRUE(changer.shown.empty());
}

}  // namespace
}  // namespace tapestra
