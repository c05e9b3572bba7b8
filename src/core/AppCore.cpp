#include "core/AppCore.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <map>
#include <utility>
#include <vector>

#include "core/Configuration.h"
#include "core/Scheduler.h"
#include "core/ScopeGuard.h"
#include "platform/system/DataFolder.h"
#include "platform/system/FileBytes.h"

namespace tapestra {

namespace {

// From one past the pictures that as many monitors show now, back to the pictures shown
// before them. Counted wide: a hand-edited position near the ends of the integer range must
// not overflow.
std::int32_t StepBack(std::int32_t current, int n, int monitors) {
  std::int64_t position = std::int64_t{current} - 2 * monitors;
  if (position < 0) position += n;
  // A one-entry list would land on -1 and show nothing; wrap it onto the list instead.
  if (position < 0) position = (position % n + n) % n;
  if (position > n - 1) position = 0;
  return static_cast<std::int32_t>(position);
}

const MonitorInfo* NthMonitor(const MonitorCount& monitors, int i) {
  return i >= 0 && i < static_cast<int>(monitors.list.size())
             ? &monitors.list[static_cast<std::size_t>(i)]
             : nullptr;
}

// Monitors left without a picture of their own this step (their lists ran out) repeat the
// others' in turn; with none at all, nothing is shown.
void RepeatOnMonitorsLeftWithout(std::vector<std::string>& files) {
  std::vector<std::string> taken;
  std::copy_if(files.begin(), files.end(), std::back_inserter(taken),
               [](const std::string& file) { return !file.empty(); });
  if (taken.empty()) {
    files.clear();
    return;
  }
  std::size_t next = 0;
  for (std::string& file : files) {
    if (file.empty()) file = taken[next++ % taken.size()];
  }
}

// What the tray's tooltip says after a step that passed over pictures: the first one by its
// path, the others counted.
std::string NoticeOfSkipped(const std::vector<std::pair<ChangeResult, std::string>>& skipped) {
  if (skipped.empty()) return {};
  const auto& [result, path] = skipped.front();
  std::string notice = (result == ChangeResult::Missing ? "見つからない画像を飛ばしました: "
                                                        : "読み込めない画像を飛ばしました: ") +
                       path;
  if (skipped.size() > 1) notice += "\nほか " + std::to_string(skipped.size() - 1) + " 件";
  return notice;
}

}  // namespace

AppCore::AppCore(const Clock& clock, Random& random, MessageBox& box, WallpaperChanger& changer,
                 DesktopWidgets& widgets)
    : clock_(clock), random_(random), box_(box), changer_(changer), widgets_(widgets) {}

void AppCore::LoadConfiguration(const std::string& appData, const std::string& configFileName) {
  menu_.TrayIconIndex = 0;
  settings_.INIFile = configFileName;
  settings_.INIPath = DataFolderIn(appData);
  settings_.OriginalFile = settings_.INIPath + "_WallPaper.bmp";
  pictures_.clear();
  // A save killed half-way leaves its temporary file; nothing else will ever remove it.
  RemoveStaleReplacements(settings_.INIPath + settings_.INIFile);
  ReadIni(IniFile(settings_.INIPath + settings_.INIFile), settings_, menu_, pictures_);
}

void AppCore::StartSchedule() {
  if (menu_.PM_Auto) {
    menu_.TrayIconIndex = 1;
    const FirstChange first = ComputeNextChangeTime(settings_, clock_.now());
    nextChangeTime_ = first.next;
    const TimingMode mode = DecidingMode(settings_);
    // Neither start-up change looks at the omit window; both are timed changes, for the battery.
    const bool startChange = (mode == TimingMode::Daily && first.dailyTimePassed) ||
                             (mode == TimingMode::None && settings_.RB_OS);
    TakeGroupOfTheMoment();
    if (startChange && !TimedChangesPaused()) SetWallpaper();
    PrepareNextChange();
  }
  flag1_ = true;
}

void AppCore::RestartSchedule() {
  nextChangeTime_ = ComputeNextChangeTime(settings_, clock_.now()).next;
}

void AppCore::Timer1Timer() {
  const TDateTime now = clock_.now();
  if (menu_.PM_Show_Calendar) {
    const TDateTime today = std::floor(now);
    if (flag1_) {
      // The first showing draws the month of today, which records CurrentDate.
      widgets_.ShowCalendar();
    } else if (today != settings_.CurrentDate) {
      // Compared on every tick, so a resume from sleep or a clock set by hand rebuilds too.
      widgets_.SetCalendar(today);
      if (settings_.CalendarTransparentValue < 100) widgets_.ShowCalendarBackdropBehindAll();
    }
  }
  if (menu_.PM_Show_Clock && flag1_) {
    if (settings_.ClockTransparentValue < 100) widgets_.ShowClockBackdrop();
    widgets_.ShowClock();
  }
  flag1_ = false;

  if (!menu_.PM_Auto) return;
  // A new group of the time of day or the desktop's mode shows at once, and the schedule starts
  // over from it, so that a change due in the same second does not pass its first picture
  // over. The battery holds the picture back, not the group.
  if (TakeGroupOfTheMoment() && !TimedChangesPaused()) {
    SetWallpaper();
    RestartSchedule();
  }
  const TimingMode mode = DecidingMode(settings_);
  if (mode == TimingMode::None || !(now > nextChangeTime_)) return;
  // The daily change ignores the omit window, not the battery; a skipped change still moves the
  // schedule on, so mains power brings no burst of the changes missed.
  if (!TimedChangesPaused() && (mode == TimingMode::Daily || !IsOmit(settings_, now))) {
    SetWallpaper();
  }
  // One period per tick, counted from the old value: after a sleep the missed changes come
  // one per tick until the schedule lies ahead again.
  nextChangeTime_ += ChangePeriod(settings_, mode);
}

bool AppCore::TimedChangesPaused() const {
  return settings_.PauseOnBattery && power_ != nullptr && power_->OnBattery();
}

std::optional<std::string> AppCore::ScheduledGroupNow() const {
  // Asked only when it matters: the first question starts following the desktop.
  const bool dark = settings_.GroupChoice == static_cast<std::int32_t>(GroupBy::LightDark) &&
                    colorScheme_ != nullptr && colorScheme_->Dark();
  return groupSchedule_.GroupAt(settings_, clock_.now(), dark);
}

ProgramGroupChoice AppCore::RotationSource() {
  listGroup_ = ScheduledGroupNow();
  return ProgramGroup();
}

bool AppCore::TakeGroupOfTheMoment() {
  if (library_ == nullptr || ScheduledGroupNow() == listGroup_) return false;
  settings_.CurrentPictureNo = 0;
  LoadPictures();
  return true;
}

int AppCore::NextTickDelay() const {
  constexpr int kTick = 500, kLongest = 60'000;
  if (flag1_ || menu_.PM_Auto) return kTick;
  if (!menu_.PM_Show_Calendar) return -1;
  const TDateTime now = clock_.now();
  const double toMidnight = (std::floor(now) + 1 - now) * 86'400'000.0;
  // A little past the day's end, so that the tick sees the new date.
  return static_cast<int>(
      std::lround(std::clamp(toMidnight + 10, double{kTick}, double{kLongest})));
}

void AppCore::PM_AutoClick() {
  menu_.PM_Auto = !menu_.PM_Auto;
  menu_.PM_Prev = menu_.PM_Next = menu_.PM_Auto;
  if (menu_.PM_Auto) {
    menu_.TrayIconIndex = 1;
    TakeGroupOfTheMoment();
    SetWallpaper();
    RestartSchedule();
  } else {
    menu_.TrayIconIndex = 0;
  }
}

ProgramGroupChoice AppCore::ProgramGroup() const {
  if (listGroup_) return {false, *listGroup_};
  return {settings_.AllCategories, settings_.Category};
}

void AppCore::LoadPictures() {
  const ProgramGroupChoice group = RotationSource();
  pictures_ = library_ != nullptr ? library_->RotationPaths(group.allCategories, group.category)
                                  : std::vector<std::string>();
  if (settings_.RB_Rnd) RandomizeList(pictures_);
  if (settings_.CurrentPictureNo >= static_cast<int>(pictures_.size()))
    settings_.CurrentPictureNo = 0;
  KeepMonitorPositions();
  LoadMonitorRotations();
  RefreshPreparedChange();
}

void AppCore::KeepMonitorPositions() {
  if (rotations_.Loaded()) settings_.MonitorPositions = rotations_.Positions();
}

void AppCore::LoadMonitorRotations() {
  if (library_ == nullptr) return;
  ListShuffle shuffle;
  if (settings_.RB_Rnd) shuffle = [this](std::vector<std::string>& list) { RandomizeList(list); };
  rotations_.Load(settings_.MonitorGroups, *library_, settings_.MonitorPositions, shuffle);
}

void AppCore::DropPicturesTheLibraryLacks() {
  if (library_ == nullptr) return;
  LoadMonitorRotations();
  // Counted, since a picture may stand in the list as often as it belongs to groups.
  std::map<std::string, int> available;
  // A list saved under another group of the moment keeps nothing and is built anew.
  const ProgramGroupChoice group = RotationSource();
  for (auto& path : library_->RotationPaths(group.allCategories, group.category)) {
    ++available[path];
  }
  std::vector<std::string> kept;
  int position = 0;
  for (std::size_t i = 0; i < pictures_.size(); ++i) {
    const auto it = available.find(pictures_[i]);
    if (it == available.end() || it->second == 0) continue;
    --it->second;
    if (static_cast<int>(i) < settings_.CurrentPictureNo) ++position;
    kept.push_back(std::move(pictures_[i]));
  }
  pictures_ = std::move(kept);
  if (pictures_.empty()) {
    LoadPictures();
    return;
  }
  settings_.CurrentPictureNo = position < static_cast<int>(pictures_.size()) ? position : 0;
  RefreshPreparedChange();
}

void AppCore::TurnAutoChangeOff() {
  menu_.PM_Auto = false;
  menu_.PM_Prev = menu_.PM_Next = false;
  menu_.TrayIconIndex = 0;
}

void AppCore::ForgetActiveGroup() {
  settings_.Category.clear();
  EmptyRotation();
}

void AppCore::EmptyRotation() {
  pictures_.clear();
  settings_.CurrentPictureNo = 0;
  TurnAutoChangeOff();
  RefreshPreparedChange();
}

void AppCore::RenameActiveGroup(const std::string& name) {
  settings_.Category = name;
  WriteAutoIni();
}

void AppCore::GroupRenamed(const std::string& from, const std::string& to) {
  KeepMonitorPositions();
  if (!RenameMonitorGroup(settings_, from, to)) return;
  LoadMonitorRotations();
  WriteAutoIni();
}

void AppCore::GroupDeleted(const std::string& name) {
  KeepMonitorPositions();
  if (!DropMonitorGroup(settings_, name)) return;
  LoadMonitorRotations();
  WriteAutoIni();
}

void AppCore::RenameScheduledGroup(const std::string& from, const std::string& to) {
  if (!RenameInGroupPlan(settings_, from, to)) return;
  // The list drawn from it is still right; only its name changed.
  if (listGroup_ == from) listGroup_ = to;
  WriteAutoIni();
}

void AppCore::ChooseGroup(const std::string& name) {
  settings_.AllCategories = false;
  SetActiveGroup(name);
}

void AppCore::SetActiveGroup(const std::string& name) {
  settings_.Category = name;
  settings_.CurrentPictureNo = 0;
  LoadPictures();
}

void AppCore::SetAllCategories(bool allCategories) {
  settings_.AllCategories = allCategories;
  settings_.CurrentPictureNo = 0;
  LoadPictures();
}

void AppCore::ApplyOrderAndTiming(const OrderAndTiming& chosen) {
  Settings& s = settings_;
  s.RB_Seq = chosen.RB_Seq;
  s.RB_Rnd = chosen.RB_Rnd;
  s.Shuffle = chosen.Shuffle;
  s.RB_Hr = chosen.RB_Hr;
  s.RB_10 = chosen.RB_10;
  s.RB_30 = chosen.RB_30;
  s.RB_OS = chosen.RB_OS;
  s.RB_Int = chosen.RB_Int;
  s.IntH = chosen.IntH;
  s.IntM = chosen.IntM;
  s.RB_Day = chosen.RB_Day;
  s.DayH = chosen.DayH;
  s.DayM = chosen.DayM;
  s.CB_Omit = chosen.CB_Omit;
  s.FM_H = chosen.FM_H;
  s.FM_M = chosen.FM_M;
  s.TO_H = chosen.TO_H;
  s.TO_M = chosen.TO_M;
  s.PerMonitor = chosen.PerMonitor;
  s.PauseOnBattery = chosen.PauseOnBattery;
  s.LockScreen = chosen.LockScreen;
  s.PortraitToPortrait = chosen.PortraitToPortrait;
  if (s.MonitorGroups != chosen.MonitorGroups) {
    KeepMonitorPositions();
    s.MonitorGroups = chosen.MonitorGroups;
    LoadMonitorRotations();
  }
}

void AppCore::WriteAutoIni() {
  WriteConfiguration(settings_, box_, [&](IniFile& ini) { WriteAutoSection(ini, settings_); });
}

void AppCore::LoadWallpaperByHand(const std::string& fileName) {
  settings_.CurrentPicture = fileName;
  settings_.CurrentPictures.clear();
  skipNotice_.clear();
  NoteChange(changer_.ChangeWallpaper(fileName));
  TurnAutoChangeOff();
}

void AppCore::PM_Show_CalendarClick() {
  menu_.PM_Show_Calendar = !menu_.PM_Show_Calendar;
  menu_.PM_Move_Calendar = false;
  menu_.PM_Move_Calendar_Enabled = menu_.PM_Show_Calendar;
  if (menu_.PM_Show_Calendar) {
    widgets_.ShowCalendar();  // with its backdrop when in use
  } else {
    widgets_.CloseCalendar();
  }
}

void AppCore::PM_Move_CalendarClick() {
  if (!menu_.PM_Move_Calendar_Enabled) return;
  menu_.PM_Move_Calendar = !menu_.PM_Move_Calendar;
  widgets_.SetCalendarMoveMode(menu_.PM_Move_Calendar);
}

void AppCore::PM_Show_ClockClick() {
  menu_.PM_Show_Clock = !menu_.PM_Show_Clock;
  menu_.PM_Move_Clock = false;
  menu_.PM_Move_Clock_Enabled = menu_.PM_Show_Clock;
  if (menu_.PM_Show_Clock) {
    if (settings_.ClockTransparentValue < 100) widgets_.ShowClockBackdrop();
    widgets_.ShowClock();
  } else {
    widgets_.CloseClock();
  }
}

void AppCore::PM_Move_ClockClick() {
  if (!menu_.PM_Move_Clock_Enabled) return;
  menu_.PM_Move_Clock = !menu_.PM_Move_Clock;
  widgets_.SetClockMoveMode(menu_.PM_Move_Clock);
}

void AppCore::CalendarClosed() {
  menu_.PM_Show_Calendar = false;
  menu_.PM_Move_Calendar = false;
  menu_.PM_Move_Calendar_Enabled = false;
}

void AppCore::ClockMoveModeLeft() {
  menu_.PM_Move_Clock = false;
}

void AppCore::ClockClosed() {
  menu_.PM_Show_Clock = false;
  menu_.PM_Move_Clock = false;
  menu_.PM_Move_Clock_Enabled = false;
}

void AppCore::PM_ExitClick() {
  if (menu_.PM_Show_Calendar) widgets_.SaveCalendar();
  if (menu_.PM_Show_Clock) widgets_.SaveClock();
}

void AppCore::WriteIni() {
  KeepMonitorPositions();
  WriteConfiguration(settings_, box_, [&](IniFile& ini) {
    WriteMainSection(ini, settings_, menu_);
    WritePicturesSection(ini, settings_, pictures_);
  });
}

void AppCore::RandomizeList(std::vector<std::string>& list) {
  ShuffleList(list, random_);
}

ListShuffle AppCore::Reshuffler() {
  if (!settings_.RB_Rnd || noRndFlag_) return {};
  if (dryRunShuffle_) return dryRunShuffle_;
  return [this](std::vector<std::string>& list) { RandomizeList(list); };
}

// Steps 1 and 2 of a rotation step: CurrentPicture takes the entry at CurrentPictureNo, and
// the position moves one on.
void AppCore::TakePictureAtPosition() {
  settings_.CurrentPicture = TakeAt(pictures_, settings_.CurrentPictureNo, Reshuffler());
}

void AppCore::FitForMonitor(std::vector<std::string>& list, std::int32_t& position,
                            const MonitorInfo* monitor) {
  if (!settings_.PortraitToPortrait || monitor == nullptr || monitor->width <= 0 ||
      monitor->height <= 0) {
    return;
  }
  position = BringFittingForward(
      list, position, OrientationOf(monitor->width, monitor->height),
      [this](const std::string& path) { return changer_.PictureOrientation(path); });
}

std::string AppCore::TakeShowable(std::vector<std::string>& list, std::int32_t& position,
                                  const MonitorInfo* monitor, int& takes, Skipped& skipped) {
  while (takes > 0) {
    --takes;
    FitForMonitor(list, position, monitor);
    std::string file = TakeAt(list, position, Reshuffler());
    if (file.empty()) {
      takes = 0;  // a position outside the list: nothing this step, the first one at the next
      break;
    }
    if (const auto why = changer_.WhyNotShowable(file)) {
      skipped.emplace_back(*why, std::move(file));
      continue;
    }
    return file;
  }
  return {};
}

std::string AppCore::TakeForMonitor(const MonitorCount& monitors, int i, int& programTakes,
                                    Skipped& skipped) {
  const MonitorInfo* monitor = NthMonitor(monitors, i);
  if (auto* own = monitor != nullptr ? rotations_.Of(monitor->name) : nullptr) {
    int takes = static_cast<int>(own->pictures.size());
    std::string file = TakeShowable(own->pictures, own->position, monitor, takes, skipped);
    // A group with nothing showable left: the monitor is not left without a picture.
    if (!file.empty()) return file;
  }
  return TakeShowable(pictures_, settings_.CurrentPictureNo, monitor, programTakes, skipped);
}

bool AppCore::PicturePerMonitor(MonitorCount& monitors) {
  if (!settings_.PerMonitor || !changer_.ShowsPicturePerMonitor()) return false;
  monitors = changer_.Monitors();
  return monitors.count > 1;
}

int AppCore::MonitorsTakingPictures() {
  MonitorCount monitors;
  return PicturePerMonitor(monitors) ? monitors.count : 1;
}

void AppCore::NoteChange(ChangeResult result) {
  // Taken also after a change that went through, so that a refusal recorded on the way (one
  // of several settings) is not told later as the reason for another one.
  DesktopRefusal why = changer_.TakeRefusal();
  if (result != ChangeResult::Refused) {
    refusalNotice_.clear();
    return;
  }
  DesktopRefused(std::move(why));
}

void AppCore::DesktopRefused(DesktopRefusal why) {
  if (why.kind.empty()) why.kind = "refused";
  if (why.message.empty()) why.message = "デスクトップが壁紙の変更を受け付けませんでした";
  refusalNotice_ = why.message;
  if (std::find(notifiedKinds_.begin(), notifiedKinds_.end(), why.kind) == notifiedKinds_.end()) {
    notifiedKinds_.push_back(why.kind);
    notification_ = why.message;
  }
}

std::optional<std::string> AppCore::TakeNotification() {
  return std::exchange(notification_, std::nullopt);
}

std::string AppCore::EmptyRotationNotice() const {
  const ProgramGroupChoice group = ProgramGroup();
  if (group.allCategories) return "どの壁紙グループにも有効な画像がありません";
  if (group.category.empty()) return "壁紙グループが選ばれていません";
  return "壁紙グループ「" + group.category + "」に有効な画像がありません";
}

std::string AppCore::TrayNotice() const {
  std::string notice;
  const auto add = [&notice](const std::string& line) {
    if (line.empty()) return;
    if (!notice.empty()) notice += '\n';
    notice += line;
  };
  add(refusalNotice_);
  add(skipNotice_);
  // Only while the rotation is meant to run: without auto-change an empty group is no fault.
  if (menu_.PM_Auto && pictures_.empty()) add(EmptyRotationNotice());
  return notice;
}

std::string AppCore::NothingShownNotice() const {
  return pictures_.empty() ? EmptyRotationNotice() : "表示中の画像はありません";
}

void AppCore::ShowOnEveryMonitor(const MonitorCount& monitors) {
  Skipped skipped;
  // What the monitors show now, kept when the desktop refuses the new pictures.
  const std::string shown = settings_.CurrentPicture;
  // One picture per monitor, unusable ones passed over, at most once round each list: a
  // program's list shorter than its monitors repeats on the rest.
  int programTakes = static_cast<int>(pictures_.size());
  std::vector<std::string> files;
  for (int i = 0; i < monitors.count; ++i) {
    files.push_back(TakeForMonitor(monitors, i, programTakes, skipped));
  }
  RepeatOnMonitorsLeftWithout(files);
  if (files.empty()) {
    settings_.CurrentPicture.clear();
    settings_.CurrentPictures.clear();
  } else {
    const ChangeResult result = changer_.ChangeWallpapers(files);
    NoteChange(result);
    if (result != ChangeResult::Changed) {
      // The desktop still shows the pictures it showed; they stay the current ones.
      settings_.CurrentPicture = shown;
    } else {
      settings_.CurrentPicture = files[static_cast<std::size_t>(monitors.primary) % files.size()];
      settings_.CurrentPictures = std::move(files);
    }
  }
  skipNotice_ = NoticeOfSkipped(skipped);
  noRndFlag_ = false;
  WriteIni();
  PrepareNextChange();
}

void AppCore::TakePicturesForNewMonitors(const MonitorCount& monitors) {
  std::vector<std::string>& shown = settings_.CurrentPictures;
  int programTakes = static_cast<int>(pictures_.size());
  Skipped skipped;
  for (int i = static_cast<int>(shown.size()); i < monitors.count; ++i) {
    shown.push_back(TakeForMonitor(monitors, i, programTakes, skipped));
  }
  RepeatOnMonitorsLeftWithout(shown);
  WriteIni();
}

void AppCore::MonitorsChanged() {
  // The pictures of the last step are fewer than the monitors now: without new ones the
  // composer would give a new monitor the first one's picture again.
  MonitorCount monitors;
  if (!settings_.CurrentPicture.empty() && PicturePerMonitor(monitors) &&
      !settings_.CurrentPictures.empty() &&
      static_cast<int>(settings_.CurrentPictures.size()) < monitors.count) {
    TakePicturesForNewMonitors(monitors);
  }
  ShowCurrentAgain();
}

void AppCore::ShowCurrentAgain() {
  // The look or the layout changed: after the change, the next one is made for them.
  const ScopeGuard refresh([this] { RefreshPreparedChange(); });
  if (settings_.CurrentPicture.empty()) return;
  MonitorCount monitors;
  if (PicturePerMonitor(monitors) && !settings_.CurrentPictures.empty()) {
    NoteChange(changer_.ChangeWallpapers(settings_.CurrentPictures));
  } else {
    NoteChange(changer_.ChangeWallpaper(settings_.CurrentPicture));
  }
}

NextChange AppCore::NextStep() {
  // A dry run of the step on copies of the lists, so that it takes what the step will take:
  // pictures passed over, monitors with groups of their own, shapes that must fit. A list
  // passing its end in random order is shuffled then; what the step takes from it after that
  // is not known yet, so the dry run fills it with a mark instead.
  static const std::string kAfterShuffle = std::string("\x01") + "shuffled";
  const std::vector<std::string> pictures = pictures_;
  const std::int32_t position = settings_.CurrentPictureNo;
  const MonitorRotations rotations = rotations_;
  const std::string current = settings_.CurrentPicture;
  dryRunShuffle_ = [](std::vector<std::string>& list) {
    std::fill(list.begin(), list.end(), kAfterShuffle);
  };
  Skipped skipped;
  NextChange next = TakeNextStep(skipped);
  dryRunShuffle_ = nullptr;
  pictures_ = pictures;
  settings_.CurrentPictureNo = position;
  rotations_ = rotations;
  settings_.CurrentPicture = current;
  const auto marked = [](const std::string& file) { return file == kAfterShuffle; };
  if (std::any_of(next.files.begin(), next.files.end(), marked) ||
      std::any_of(skipped.begin(), skipped.end(),
                  [&](const auto& passed) { return marked(passed.second); })) {
    return {};
  }
  return next;
}

NextChange AppCore::TakeNextStep(Skipped& skipped) {
  NextChange next;
  if (MonitorCount monitors; PicturePerMonitor(monitors)) {
    next.perMonitor = true;
    int programTakes = static_cast<int>(pictures_.size());
    for (int i = 0; i < monitors.count; ++i) {
      next.files.push_back(TakeForMonitor(monitors, i, programTakes, skipped));
    }
    RepeatOnMonitorsLeftWithout(next.files);
    return next;
  }
  const MonitorCount monitors = settings_.PortraitToPortrait ? changer_.Monitors() : MonitorCount{};
  int takes = static_cast<int>(pictures_.size());
  std::string file = TakeShowable(pictures_, settings_.CurrentPictureNo,
                                  NthMonitor(monitors, monitors.primary), takes, skipped);
  if (!file.empty()) next.files.push_back(std::move(file));
  return next;
}

void AppCore::PrepareNextChange() {
  changer_.PrepareChange(NextStep());
}

void AppCore::RefreshPreparedChange() {
  if (menu_.PM_Auto) {
    PrepareNextChange();
  } else {
    changer_.PrepareChange({});
  }
}

void AppCore::ShowFromPosition(Direction direction) {
  if (MonitorCount monitors; PicturePerMonitor(monitors)) return ShowOnEveryMonitor(monitors);
  settings_.CurrentPictures.clear();
  const int n = static_cast<int>(pictures_.size());
  Skipped skipped;
  // One picture for the whole desktop: the primary monitor's is the shape that counts.
  const MonitorCount monitors = settings_.PortraitToPortrait ? changer_.Monitors() : MonitorCount{};
  const MonitorInfo* primary = NthMonitor(monitors, monitors.primary);
  // A picture that cannot be shown gives way to its neighbour in the direction of travel, at
  // most once round the list, so that a list of nothing but moved-away files still ends.
  for (int attempt = 0; attempt < std::max(n, 1); ++attempt) {
    FitForMonitor(pictures_, settings_.CurrentPictureNo, primary);
    const int at = settings_.CurrentPictureNo;
    TakePictureAtPosition();
    if (settings_.CurrentPicture.empty()) break;
    const ChangeResult result = changer_.ChangeWallpaper(settings_.CurrentPicture);
    if (result != ChangeResult::Missing && result != ChangeResult::Unreadable) {
      NoteChange(result);
      break;
    }
    skipped.emplace_back(result, settings_.CurrentPicture);
    settings_.CurrentPicture.clear();
    if (direction == Direction::Backward) settings_.CurrentPictureNo = (at - 1 + n) % n;
  }
  skipNotice_ = NoticeOfSkipped(skipped);
  noRndFlag_ = false;
  WriteIni();
  PrepareNextChange();
}

void AppCore::SetWallpaper() {
  ShowFromPosition(Direction::Forward);
}

void AppCore::PM_PrevClick() {
  TakeGroupOfTheMoment();
  // Back over the pictures shown now and the ones before them: one per monitor taking one,
  // in each list the monitors take from.
  int programMonitors = MonitorsTakingPictures();
  bool ownRotations = false;
  if (MonitorCount monitors; PicturePerMonitor(monitors)) {
    for (int i = 0; i < monitors.count; ++i) {
      const MonitorInfo* monitor = NthMonitor(monitors, i);
      auto* own = monitor != nullptr ? rotations_.Of(monitor->name) : nullptr;
      if (own == nullptr) continue;
      own->position = StepBack(own->position, static_cast<int>(own->pictures.size()), 1);
      ownRotations = true;
      --programMonitors;
    }
  }
  const int n = static_cast<int>(pictures_.size());
  if (n == 0 && !ownRotations) return;
  if (n > 0 && programMonitors > 0) {
    settings_.CurrentPictureNo = StepBack(settings_.CurrentPictureNo, n, programMonitors);
  }
  noRndFlag_ = true;
  // Skipping forward here would land on the picture already shown, again at every press.
  ShowFromPosition(Direction::Backward);
}

void AppCore::PM_NextClick() {
  // With auto-change off no tick follows the group; a step by hand draws from the one in force.
  TakeGroupOfTheMoment();
  noRndFlag_ = true;
  SetWallpaper();
}

}  // namespace tapestra
