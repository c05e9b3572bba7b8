// The desktop widgets as the main timer, the tray commands and the exit command drive them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Fakes.h"
#include "core/AppCore.h"
#include "platform/system/DataFolder.h"
#include "support/TempDir.h"

namespace tapestra {
namespace {

using testing::At;

// Records every request; rebuilding records CurrentDate as the real calendar does.
class RecordingWidgets final : public DesktopWidgets {
 public:
  Settings* settings = nullptr;
  std::vector<std::string> calls;

  void SetCalendar(TDateTime today) override {
    const DateTimeParts p = DecodeDateTime(today);
    calls.push_back("SetCalendar " + std::to_string(p.year) + "-" + std::to_string(p.month) + "-" +
                    std::to_string(p.day));
    settings->CurrentDate = today;
  }
  void ShowCalendarBackdropBehindAll() override { calls.push_back("CalendarBackdropBehindAll"); }
  void ShowCalendar() override { calls.push_back("ShowCalendar"); }
  void CloseCalendar() override { calls.push_back("CloseCalendar"); }
  void SetCalendarMoveMode(bool on) override {
    calls.push_back(on ? "CalendarMove on" : "CalendarMove off");
  }
  void SaveCalendar() override { calls.push_back("SaveCalendar"); }
  void RedrawCalendar() override { calls.push_back("RedrawCalendar"); }
  void ApplyCalendarBackdrop() override { calls.push_back("ApplyCalendarBackdrop"); }
  void ShowClockBackdrop() override { calls.push_back("ShowClockBackdrop"); }
  void ShowClock() override { calls.push_back("ShowClock"); }
  void CloseClock() override { calls.push_back("CloseClock"); }
  void SetClockMoveMode(bool on) override {
    calls.push_back(on ? "ClockMove on" : "ClockMove off");
  }
  void SaveClock() override { calls.push_back("SaveClock"); }
  void ChangeClockSize() override { calls.push_back("ChangeClockSize"); }
  void RedrawClock() override { calls.push_back("RedrawClock"); }
  void ApplyClockBackdrop() override { calls.push_back("ApplyClockBackdrop"); }
  void KeepOnScreens() override { calls.push_back("KeepOnScreens"); }

  // The calls since the last look.
  std::vector<std::string> take() { return std::exchange(calls, {}); }
};

using Calls = std::vector<std::string>;

class WidgetCommandsTest : public ::testing::Test {
 protected:
  WidgetCommandsTest() : core(clock, random, box, changer, widgets) {
    PrepareDataFolder(DataFolderIn(dir.folder()));
    core.LoadConfiguration(dir.folder(), "tapestra.ini");
    widgets.settings = &core.settings();
  }

  void tick(double seconds = 0.5) {
    clock.advanceSeconds(seconds);
    core.Timer1Timer();
  }

  test::TempDir dir;
  testing::FakeClock clock;
  testing::ScriptedRandom random;
  testing::RecordingMessageBox box;
  testing::RecordingChanger changer;
  RecordingWidgets widgets;
  AppCore core;
};

// The first tick shows the calendar; afterwards only a new date rebuilds it — also one set by
// hand into the past and one reached by a resume from sleep, since every tick compares dates.
TEST_F(WidgetCommandsTest, CalendarShownOnTheFirstTickAndRebuiltWhenTheDateChanges) {
  core.menu().PM_Show_Calendar = true;
  core.settings().CalendarTransparentValue = 60;
  clock.set(At(2021, 1, 4, 23, 59, 58));
  core.StartSchedule();
  tick();
  EXPECT_EQ(widgets.take(), Calls{"ShowCalendar"});
  // The real showing draws today and records it.
  core.settings().CurrentDate = std::floor(clock.now());
  tick();
  EXPECT_EQ(widgets.take(), Calls{});
  tick(2);  // past midnight
  EXPECT_EQ(widgets.take(), (Calls{"SetCalendar 2021-1-5", "CalendarBackdropBehindAll"}));
  tick();
  EXPECT_EQ(widgets.take(), Calls{});

  core.settings().CalendarTransparentValue = 100;  // no backdrop in use
  clock.set(At(2020, 12, 31, 12, 0));              // set back by hand
  tick();
  EXPECT_EQ(widgets.take(), Calls{"SetCalendar 2020-12-31"});
  clock.set(At(2021, 1, 3, 8, 0));  // three days asleep
  tick();
  EXPECT_EQ(widgets.take(), Calls{"SetCalendar 2021-1-3"});
}

// The tray program lets its timer sleep while a tick could do nothing, and as long as the
// calendar's date allows while that is all there is to watch.
TEST_F(WidgetCommandsTest, TheTimerSleepsAsLongAsNothingWaitsForIt) {
  clock.set(At(2021, 1, 4, 12, 0));
  core.StartSchedule();
  EXPECT_EQ(core.NextTickDelay(), 500);  // the first tick's showing
  tick();
  EXPECT_EQ(core.NextTickDelay(), -1);
  core.PM_AutoClick();
  EXPECT_EQ(core.NextTickDelay(), 500);
  core.PM_AutoClick();
  core.PM_Show_ClockClick();
  EXPECT_EQ(core.NextTickDelay(), -1) << "the clock keeps its own time";
  core.PM_Show_ClockClick();
  core.PM_Show_CalendarClick();
  EXPECT_EQ(core.NextTickDelay(), 60'000);  // the date check, at least once a minute
  clock.set(At(2021, 1, 4, 23, 59, 30));
  EXPECT_EQ(core.NextTickDelay(), 30'010);  // just past midnight
  clock.set(At(2021, 1, 4, 23, 59, 59, 900));
  EXPECT_EQ(core.NextTickDelay(), 500);
  core.PM_Show_CalendarClick();
  EXPECT_EQ(core.NextTickDelay(), -1);
}

TEST_F(WidgetCommandsTest, HiddenWidgetsAreLeftAloneByTheTimer) {
  clock.set(At(2021, 1, 4, 12, 0));
  core.StartSchedule();
  tick();
  tick(86400);
  EXPECT_EQ(widgets.take(), Calls{});
}

TEST_F(WidgetCommandsTest, ClockShownOnTheFirstTickWithItsBackdropFirst) {
  core.menu().PM_Show_Clock = true;
  core.settings().ClockTransparentValue = 70;
  core.StartSchedule();
  tick();
  tick();
  EXPECT_EQ(widgets.take(), (Calls{"ShowClockBackdrop", "ShowClock"}));
}

// The show and move commands of both widgets: the check marks are state the handlers keep,
// the move item works only while its widget is shown.
struct WidgetCase {
  const char* name;
  void (AppCore::*show)();
  void (AppCore::*move)();
  void (AppCore::*closed)();
  bool MenuState::*shown;
  bool MenuState::*moving;
  bool MenuState::*moveEnabled;
  std::uint8_t Settings::*transparentValue;
  Calls showCalls;  // with the backdrop in use
  Calls moveOn, moveOff, close;
};

class WidgetMenuTest : public WidgetCommandsTest,
                       public ::testing::WithParamInterface<WidgetCase> {};

TEST_P(WidgetMenuTest, ShowMoveAndHide) {
  const WidgetCase& c = GetParam();
  MenuState& m = core.menu();
  core.settings().*c.transparentValue = 50;

  (core.*c.move)();  // hidden: the item is disabled and does nothing
  EXPECT_EQ(widgets.take(), Calls{});
  EXPECT_FALSE(m.*c.moving);

  (core.*c.show)();
  EXPECT_EQ(widgets.take(), c.showCalls);
  EXPECT_TRUE(m.*c.shown && m.*c.moveEnabled);
  EXPECT_FALSE(m.*c.moving);

  (core.*c.move)();
  EXPECT_EQ(widgets.take(), c.moveOn);
  EXPECT_TRUE(m.*c.moving);
  (core.*c.move)();
  EXPECT_EQ(widgets.take(), c.moveOff);
  EXPECT_FALSE(m.*c.moving);

  (core.*c.move)();  // hidden while moving: the move item is cleared and disabled
  (core.*c.show)();
  EXPECT_EQ(widgets.take(), (Calls{c.moveOn[0], c.close[0]}));
  EXPECT_FALSE(m.*c.shown || m.*c.moving || m.*c.moveEnabled);

  // The window closed by its own frame in move mode reports back.
  (core.*c.show)();
  (core.*c.move)();
  (core.*c.closed)();
  EXPECT_FALSE(m.*c.shown || m.*c.moving || m.*c.moveEnabled);
}

INSTANTIATE_TEST_SUITE_P(
    Widgets, WidgetMenuTest,
    ::testing::Values(
        WidgetCase{"Calendar", &AppCore::PM_Show_CalendarClick, &AppCore::PM_Move_CalendarClick,
                   &AppCore::CalendarClosed, &MenuState::PM_Show_Calendar,
                   &MenuState::PM_Move_Calendar, &MenuState::PM_Move_Calendar_Enabled,
                   &Settings::CalendarTransparentValue, Calls{"ShowCalendar"},
                   Calls{"CalendarMove on"}, Calls{"CalendarMove off"}, Calls{"CloseCalendar"}},
        WidgetCase{"Clock", &AppCore::PM_Show_ClockClick, &AppCore::PM_Move_ClockClick,
                   &AppCore::ClockClosed, &MenuState::PM_Show_Clock, &MenuState::PM_Move_Clock,
                   &MenuState::PM_Move_Clock_Enabled, &Settings::ClockTransparentValue,
                   Calls{"ShowClockBackdrop", "ShowClock"}, Calls{"ClockMove on"},
                   Calls{"ClockMove off"}, Calls{"CloseClock"}}),
    [](const ::testing::TestParamInfo<WidgetCase>& info) { return std::string(info.param.name); });

TEST_F(WidgetCommandsTest, ExitSavesTheShownWidgetsOnly) {
  core.PM_ExitClick();
  EXPECT_EQ(widgets.take(), Calls{});
  core.menu().PM_Show_Calendar = core.menu().PM_Show_Clock = true;
  core.PM_ExitClick();
  EXPECT_EQ(widgets.take(), (Calls{"SaveCalendar", "SaveClock"}));
}

}  // namespace
}  // namespace tapestra
