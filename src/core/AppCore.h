#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/GroupSchedule.h"
#include "core/Interfaces.h"
#include "core/MenuState.h"
#include "core/MonitorRotations.h"
#include "core/Settings.h"
#include "platform/system/Clock.h"
#include "platform/system/ColorScheme.h"
#include "platform/system/MessageBox.h"
#include "platform/system/PowerSource.h"
#include "platform/system/Random.h"

namespace tapestra {

// The order and timing controls of the auto-change dialog, applied together by its close
// button.
struct OrderAndTiming {
  bool RB_Seq = true;
  bool RB_Rnd = false;
  bool Shuffle = false;
  bool RB_Hr = false;
  bool RB_10 = false;
  bool RB_30 = false;
  bool RB_OS = false;
  bool RB_Int = false;
  std::int32_t IntH = 0;
  std::int32_t IntM = 0;
  bool RB_Day = false;
  std::int32_t DayH = 0;
  std::int32_t DayM = 0;
  bool CB_Omit = false;
  std::int32_t FM_H = 0;
  std::int32_t FM_M = 0;
  std::int32_t TO_H = 0;
  std::int32_t TO_M = 0;
  bool PerMonitor = false;
  bool PauseOnBattery = false;
  bool LockScreen = false;
  bool PortraitToPortrait = false;
  MonitorGroupList MonitorGroups;
};

// What the program's rotation draws from: every group, or the one of that name.
struct ProgramGroupChoice {
  bool allCategories = false;
  std::string category;
};

// The main window's logic without any window: the settings model, the tray menu states, the
// rotation list, the scheduler and the commands that do not need a dialog.
class AppCore {
 public:
  AppCore(const Clock& clock, Random& random, MessageBox& box, WallpaperChanger& changer,
          DesktopWidgets& widgets);

  // Finds the data folder under appData and reads the configuration; configFileName is
  // the executable's name with ".ini".
  void LoadConfiguration(const std::string& appData, const std::string& configFileName);
  // The auto-change part of start-up: icon, first change time and the start-up change.
  void StartSchedule();

  void Timer1Timer();
  void PM_AutoClick();
  void PM_PrevClick();
  void PM_NextClick();
  // The load-wallpaper command after the file dialog: shows the file, turns auto-change off.
  void LoadWallpaperByHand(const std::string& fileName);
  // The widget commands: show or hide, move mode on or off; the check marks are state.
  void PM_Show_CalendarClick();
  void PM_Move_CalendarClick();
  void PM_Show_ClockClick();
  void PM_Move_ClockClick();
  // A widget window closed (by the command above or by its own frame in move mode): its tray
  // items follow.
  void CalendarClosed();
  void ClockClosed();
  // A size change took the clock out of move mode.
  void ClockMoveModeLeft();
  // Saves the shown widgets' sections; the window then closes.
  void PM_ExitClick();
  // Writes sections Main and Pictures (at shutdown and after every rotation step).
  void WriteIni();

  // The library the rotation draws from; set once the library is open.
  void SetLibrary(PictureLibrary* library) { library_ = library; }
  // Whether the machine runs on battery, for PauseOnBattery; without one, never.
  void SetPowerSource(const PowerSource* power) { power_ = power; }
  // The group the program's rotation draws from now: the one the time of day or the desktop's
  // mode put in force when the list was built, else the user's own choice.
  ProgramGroupChoice ProgramGroup() const;
  // Whether the desktop is in its dark mode, for the light and dark groups; without one, light.
  void SetColorScheme(const ColorScheme* scheme) { colorScheme_ = scheme; }
  // The offset from UTC the sun's times are reckoned with; the machine's by default.
  void SetUtcOffset(GroupSchedule::UtcOffset offset) { groupSchedule_ = GroupSchedule(offset); }
  // The group the time of day or the desktop's mode puts in force now; nothing while the
  // user's own choice (Category or all groups) stands.
  std::optional<std::string> ScheduledGroupNow() const;
  // Whether the rotation's list is drawn from this group (the scheduled one, or the user's).
  bool DrawsFromGroup(const std::string& name) const {
    return listGroup_ ? *listGroup_ == name : settings_.Category == name;
  }
  // Rebuilds Pictures from the library (shuffled in random order); keeps the position when
  // it still lies inside the list. The monitors with a group of their own rebuild theirs too.
  void LoadPictures();
  // For a list restored from the configuration: keeps its order and the picture the position
  // points at, but drops the entries the library no longer shows (switched off or deleted
  // since the list was saved). Rebuilds when nothing of it is left.
  void DropPicturesTheLibraryLacks();
  // Auto-change off: menu unchecked, back and forth disabled, the off icon.
  void TurnAutoChangeOff();

  // --- What the library's dialogs change in the model -----------------------------------
  // The active group was deleted: no active group, an empty rotation, auto-change off.
  void ForgetActiveGroup();
  // The active group lost all its pictures: an empty rotation, auto-change off; the group
  // stays active.
  void EmptyRotation();
  // The active group was renamed: the rotation keeps drawing from it under its new name, and
  // section Auto says so at once, so that the next start finds it.
  void RenameActiveGroup(const std::string& name);
  // A group renamed or deleted in the library: the monitors on it follow the new name, or go
  // back to the program's group; section Auto says so at once.
  void GroupRenamed(const std::string& from, const std::string& to);
  void GroupDeleted(const std::string& name);
  // A group was renamed (the first of its name, the one the rotation finds): the time-of-day
  // entries and the light and dark groups naming it follow, and section Auto says so at once.
  void RenameScheduledGroup(const std::string& from, const std::string& to);
  // A group picked in the auto-change dialog: all-groups off, then SetActiveGroup.
  void ChooseGroup(const std::string& name);
  // The rotation draws from this group, from its first picture.
  void SetActiveGroup(const std::string& name);
  // All groups on or off; the rotation starts again at its first picture.
  void SetAllCategories(bool allCategories);
  void ApplyOrderAndTiming(const OrderAndTiming& chosen);
  // How the group is found; the rotation follows at the next tick.
  void ApplyGroupPlan(const GroupPlan& plan) { tapestra::ApplyGroupPlan(plan, settings_); }
  // Writes section Auto.
  void WriteAutoIni();
  // Shows a picture at once, as a double click in the library dialog does; auto-change off.
  void ShowPictureNow(const std::string& fileName) { LoadWallpaperByHand(fileName); }
  WallpaperChanger& changer() { return changer_; }
  DesktopWidgets& widgets() { return widgets_; }

  // One rotation step: shows the picture at CurrentPictureNo and moves on; a missing or
  // unreadable picture gives way to the next one. With PerMonitor and several monitors, the
  // next showable picture for each monitor in turn.
  void SetWallpaper();
  // The monitors changed: the pictures shown now are made again for the new layout, without a
  // step of the rotation; a monitor plugged in takes the next picture of the rotation.
  void MonitorsChanged();
  // The pictures shown now made again (a new layout, a new style), each monitor's own where
  // each has one.
  void ShowCurrentAgain();
  void RandomizeList(std::vector<std::string>& list);
  void RestartSchedule();
  // What the next rotation step (a timed change or the next command) will show when its
  // pictures can be shown; no files where that depends on a shuffle still to come.
  NextChange NextStep();

  Settings& settings() { return settings_; }
  const Settings& settings() const { return settings_; }
  MenuState& menu() { return menu_; }
  const MenuState& menu() const { return menu_; }
  std::vector<std::string>& Pictures() { return pictures_; }
  TDateTime NextChangeTime() const { return nextChangeTime_; }
  bool Flag1() const { return flag1_; }
  // What each monitor shows after a change with PerMonitor, in reading order; empty when they
  // all show CurrentPicture.
  const std::vector<std::string>& CurrentPictures() const { return settings_.CurrentPictures; }
  // Which picture the last rotation step passed over because it was missing or unreadable;
  // empty when it passed over none.
  const std::string& SkipNotice() const { return skipNotice_; }
  // Why the desktop refused the last change, in the user's words; empty after one it took.
  const std::string& RefusalNotice() const { return refusalNotice_; }
  // What the tray's tooltip says below the program's name: a refused change, pictures passed
  // over, a rotation with nothing to show while auto-change is on; one per line.
  std::string TrayNotice() const;
  // The refusal to put in a tray notification: one per kind of refusal and run, taken once.
  std::optional<std::string> TakeNotification();
  // A refusal the desktop told after the change had returned (sway's answer or the portal's
  // Response, read later): told as one of the change itself.
  void DesktopRefused(DesktopRefusal why);
  // What the information dialog says when no picture is shown: the rotation has nothing to
  // show, or nothing was shown yet.
  std::string NothingShownNotice() const;
  // How long the main timer may sleep before its next tick, in milliseconds: the usual 500
  // while a first showing is pending or auto-change is on; with only the calendar's date to
  // watch, until just past midnight but at most a minute (so that a resume from sleep or a
  // clock set by hand is noticed soon); nothing (-1) when no tick has work.
  int NextTickDelay() const;

 private:
  enum class Direction { Forward, Backward };
  using Skipped = std::vector<std::pair<ChangeResult, std::string>>;
  // The shuffle for the end of a round: in random order, unless a previous or next command
  // passes the end.
  ListShuffle Reshuffler();
  // The step NextStep looks at, taken for real on the lists it gives it.
  NextChange TakeNextStep(Skipped& skipped);
  // With PortraitToPortrait: the picture at position made one that fits the monitor.
  void FitForMonitor(std::vector<std::string>& list, std::int32_t& position,
                     const MonitorInfo* monitor);
  // The next showable picture of a list for a monitor, unusable ones passed over (at most
  // takes of them, counted down); empty when there is none.
  std::string TakeShowable(std::vector<std::string>& list, std::int32_t& position,
                           const MonitorInfo* monitor, int& takes, Skipped& skipped);
  // The i-th monitor's next picture: from its own group's rotation where it has one, else
  // from the program's (programTakes counted down across the monitors).
  std::string TakeForMonitor(const MonitorCount& monitors, int i, int& programTakes,
                             Skipped& skipped);
  // Rebuilds the monitors' own rotations from section Auto's groups and the saved positions.
  void LoadMonitorRotations();
  // The monitors' positions into the model, for section Main.
  void KeepMonitorPositions();
  void TakePictureAtPosition();
  void ShowFromPosition(Direction direction);
  // PerMonitor with several monitors: takes the next showable picture for each monitor.
  void ShowOnEveryMonitor(const MonitorCount& monitors);
  // Monitors plugged in since the last step take the next pictures of the rotation.
  void TakePicturesForNewMonitors(const MonitorCount& monitors);
  // Each monitor its own picture: the option on, a desktop that can show them, several monitors.
  bool PicturePerMonitor(MonitorCount& monitors);
  int MonitorsTakingPictures();
  // PauseOnBattery while the machine runs on battery: the schedule goes on without changing.
  bool TimedChangesPaused() const;
  // Rebuilds the rotation from its first picture when the group in force differs from the one
  // the list was built from; says whether it did.
  bool TakeGroupOfTheMoment();
  // Records the group in force and says where the rotation draws from: all groups, and which.
  ProgramGroupChoice RotationSource();
  // After a change the desktop was asked to make: a refusal is kept for the tooltip and, the
  // first of its kind, for a notification; any other outcome forgets the last refusal.
  void NoteChange(ChangeResult result);
  // After a change: the next one is made ready.
  void PrepareNextChange();
  // The list, the group, the monitors or the look changed: what was made ready may be another
  // change now. Kept ready while auto-change is on, otherwise dropped until the next change.
  void RefreshPreparedChange();
  std::string EmptyRotationNotice() const;

  const Clock& clock_;
  Random& random_;
  MessageBox& box_;
  WallpaperChanger& changer_;
  DesktopWidgets& widgets_;
  PictureLibrary* library_ = nullptr;
  const PowerSource* power_ = nullptr;
  const ColorScheme* colorScheme_ = nullptr;
  GroupSchedule groupSchedule_{UtcOffsetMinutesOn};
  // The scheduled group the list was last built from; nothing when from the user's choice.
  std::optional<std::string> listGroup_;

  Settings settings_;
  MenuState menu_;
  std::vector<std::string> pictures_;
  MonitorRotations rotations_;
  // While NextStep runs: notes a reshuffle instead of making one.
  ListShuffle dryRunShuffle_;
  TDateTime nextChangeTime_ = 0;
  bool flag1_ = false;
  bool noRndFlag_ = false;
  std::string skipNotice_;
  std::string refusalNotice_;
  std::vector<std::string> notifiedKinds_;
  std::optional<std::string> notification_;
};

}  // namespace tapestra
