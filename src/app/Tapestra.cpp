// The program entry: single instance, the windows in their creation order, the message loop.
#include <QApplication>
#include <QLoggingCategory>
#include <QTimer>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/RemoteControl.h"
#include "app/UnitMain.h"
#include "calendar/UnitCalendar.h"
#include "calendar/UnitCalendarTransparent.h"
#include "clock/UnitClock.h"
#include "clock/UnitClockTransparent.h"
#include "core/ChangeHook.h"
#include "core/DesktopWidgetsHub.h"
#include "core/MonitorRotations.h"
#include "exif/UnitInfo.h"
#include "imaging/ChangePreparer.h"
#include "imaging/ColorAnalysis.h"
#include "imaging/Composer.h"
#include "library/LibraryOpen.h"
#include "library/LibraryRotation.h"
#include "library/PlatformPictureDatabase.h"
#include "library/UnitAuto.h"
#include "library/UnitPics.h"
#include "platform/desktop/Desktop.h"
#include "platform/desktop/MonitorEvents.h"
#include "platform/picture/PictureDecoder.h"
#include "platform/picture/PictureSizeCache.h"
#include "platform/qt/MonitorWatch.h"
#include "platform/qt/QtPlatformChoice.h"
#include "platform/qt/QtTranslations.h"
#include "platform/system/CallerConsole.h"
#include "platform/system/ChildProcess.h"
#include "platform/system/Clock.h"
#include "platform/system/ColorScheme.h"
#include "platform/system/CommandLine.h"
#include "platform/system/PowerSource.h"
#include "platform/system/Random.h"
#include "platform/system/SingleInstance.h"
#include "platform/system/TerminationSignals.h"
#include "platform/widget/WidgetScreens.h"
#include "settings/UnitSettings.h"

namespace tapestra {
namespace {

constexpr char kMutexName[] = "8E3F1C2A-5B7D-4E9A-9C61-2F4B8D0A7E35";

// The composer works on the settings model, which exists only once the main window does.
class ComposerChanger final : public WallpaperChanger {
 public:
  explicit ComposerChanger(Desktop& desktop) : desktop_(desktop) {}
  void bind(Settings& settings) {
    settings_ = &settings;
    composer_ = std::make_unique<WallpaperComposer>(settings, desktop_);
    composer_->SweepLeftovers();
    preparer_ = std::make_unique<ChangePreparer>(settings.INIPath + "_Prepared");
  }
  ChangeResult ChangeWallpaper(const std::string& fileName) override {
    if (composer_ == nullptr) return ChangeResult::Refused;
    ChangeResult result;
    if (const auto shown = ShowPrepared({fileName}, false)) {
      result = *shown;
    } else {
      result = composer_->ChangeWallpaperIfReadable(fileName);
    }
    if (result == ChangeResult::Changed) took(fileName);
    return result;
  }
  MonitorCount Monitors() override {
    const std::vector<Monitor> monitors = InReadingOrder(desktop_.monitors());
    const Monitor* primary = PrimaryMonitor(monitors);
    if (primary == nullptr) return {};
    MonitorCount count{
        static_cast<int>(monitors.size()), static_cast<int>(primary - monitors.data()), {}};
    for (const Monitor& m : monitors) {
      count.list.push_back({m.name, m.pixels.width, m.pixels.height, m.rotation});
    }
    return count;
  }
  std::optional<Orientation> PictureOrientation(const std::string& fileName) override {
    int width = 0, height = 0;
    if (!sizes_.Read(fileName, width, height)) return std::nullopt;
    return OrientationOf(width, height);
  }
  bool ShowsPicturePerMonitor() override { return desktop_.showsPicturePerMonitor(); }
  bool SetsLockScreen() override { return desktop_.setsLockScreen(); }
  std::optional<ChangeResult> WhyNotShowable(const std::string& fileName) override {
    return WallpaperComposer::WhyNotShowable(fileName);
  }
  ChangeResult ChangeWallpapers(const std::vector<std::string>& files) override {
    if (composer_ == nullptr) return ChangeResult::Refused;
    const std::optional<ChangeResult> shown = ShowPrepared(files, true);
    if (shown && *shown != ChangeResult::Changed) return *shown;
    if (!shown && !composer_->ChangeWallpapers(files)) {
      return composer_->LastPictureUndecodable() ? ChangeResult::Unreadable : ChangeResult::Refused;
    }
    took(files[static_cast<std::size_t>(Monitors().primary) % files.size()]);
    return ChangeResult::Changed;
  }
  DesktopRefusal TakeRefusal() override { return desktop_.takeRefusal(); }
  void PrepareChange(const NextChange& next) override {
    if (preparer_ == nullptr) return;
    if (next.files.empty()) {
      preparer_->Drop();
    } else {
      preparer_->Prepare(composer_->KeyFor(next.files, next.perMonitor), *settings_);
    }
  }
  void ChangeBackground(TColor colour) {
    if (composer_ != nullptr) composer_->ChangeBackground(colour);
  }
  // Told of every change the desktop took: a new picture, a new style, a monitor change.
  std::function<void(const TakenChange&)> onTaken;

 private:
  // The change made ahead of time, when nothing that shapes it has changed since.
  std::optional<ChangeResult> ShowPrepared(const std::vector<std::string>& files, bool perMonitor) {
    const std::optional<PreparedChange> prepared =
        preparer_->Take(composer_->KeyFor(files, perMonitor));
    if (!prepared) return std::nullopt;
    const std::optional<bool> accepted = composer_->ShowPrepared(*prepared);
    DiscardPrepared(*prepared);
    if (!accepted) return std::nullopt;
    return *accepted ? ChangeResult::Changed : ChangeResult::Refused;
  }

  void took(const std::string& picture) {
    if (!onTaken) return;
    const Monitor* primary = PrimaryMonitor(desktop_.monitors());
    onTaken({picture, composer_->HandedFile(), primary != nullptr ? primary->name : ""});
  }

  Desktop& desktop_;
  Settings* settings_ = nullptr;
  std::unique_ptr<WallpaperComposer> composer_;
  std::unique_ptr<ChangePreparer> preparer_;
  PictureSizeCache sizes_;
};

// The clock window and its backdrop as the main timer, the tray and the exit command see them.
class ClockWindowAdapter final : public ClockWindow {
 public:
  ClockWindowAdapter(TFormClock& clock, TFormClockTransparent& backdrop)
      : clock_(clock), backdrop_(backdrop) {}
  void ShowBackdrop() override { backdrop_.Show(); }
  void Show() override { clock_.Show(); }
  void Hide() override { clock_.Hide(); }
  void SetMoveMode(bool on) override { clock_.SetMoveMode(on); }
  void WriteIni() override { clock_.SaveOnExit(); }
  void ChangeSize() override { clock_.ChangeSize(); }
  void Redraw() override { clock_.Redraw(); }
  void ApplyBackdrop() override { clock_.ApplyBackdrop(); }
  void KeepOnScreens() override { clock_.KeepOnScreens(); }

 private:
  TFormClock& clock_;
  TFormClockTransparent& backdrop_;
};

// What the display settings dialog changes outside the settings model.
class ProgramSettingsEffects final : public SettingsEffects {
 public:
  ProgramSettingsEffects(AppCore& core, ComposerChanger& changer, Desktop& desktop,
                         DesktopWidgets& widgets, const MenuState& menu, TFormCalendar& calendar,
                         TFormClock& clock)
      : core_(core),
        changer_(changer),
        desktop_(desktop),
        widgets_(widgets),
        menu_(menu),
        calendar_(calendar),
        clock_(clock) {}

  // The dialog makes the current picture again in a new style: each monitor's own where each
  // has one, and a refusal told as for any change.
  void ChangeWallpaper(const std::string& fileName) override {
    if (fileName == core_.settings().CurrentPicture) {
      core_.ShowCurrentAgain();
    } else {
      changer_.ChangeWallpaper(fileName);
    }
  }
  void ChangeBackground(TColor color) override { changer_.ChangeBackground(color); }
  TColor GetBackground() override { return desktop_.backgroundColor(); }
  std::optional<TColor> GetPictureColor(const std::string& fileName, PictureColor which) override {
    Bitmap24 bmp;
    LoadPicture(fileName, bmp);
    if (bmp.empty()) return std::nullopt;
    switch (which) {
      case PictureColor::Bright:
        return GetBrightColor(bmp);
      case PictureColor::Dark:
        return GetDarkColor(bmp);
      case PictureColor::Average:
        break;
    }
    return GetAverageColor(bmp);
  }
  bool CalendarShown() override { return menu_.PM_Show_Calendar; }
  void RedrawCalendar() override { widgets_.RedrawCalendar(); }
  void ApplyCalendarBackdrop() override { widgets_.ApplyCalendarBackdrop(); }
  TColor GetCalendarColor(CalendarColor which) override {
    return calendar_.look().*LookColor(which);
  }
  void SetCalendarColor(CalendarColor which, TColor color) override {
    calendar_.SetColor(LookColor(which), color);
  }
  void SaveCalendar() override { widgets_.SaveCalendar(); }
  bool ClockShown() override { return menu_.PM_Show_Clock; }
  std::int32_t CountHands() override { return clock_.CountHands(); }
  void ChangeClockSize() override { clock_.ChangeSize(); }
  void GetFrame() override { clock_.GetFrame(); }
  void RedrawHands() override { clock_.RedrawHands(); }
  void ApplyDigit() override { clock_.ApplyDigit(); }
  void ApplyClockBackdrop() override { clock_.ApplyBackdrop(); }

 private:
  AppCore& core_;
  ComposerChanger& changer_;
  Desktop& desktop_;
  DesktopWidgets& widgets_;
  const MenuState& menu_;
  TFormCalendar& calendar_;
  TFormClock& clock_;

  static TColor CalendarLook::*LookColor(CalendarColor which) {
    switch (which) {
      case CalendarColor::Month:
        return &CalendarLook::MonthColor;
      case CalendarColor::Day:
        return &CalendarLook::DayColor;
      case CalendarColor::Sunday:
        return &CalendarLook::SundayColor;
      case CalendarColor::Saturday:
        return &CalendarLook::SaturdayColor;
      case CalendarColor::Holiday:
        return &CalendarLook::HolidayColor;
      case CalendarColor::Special:
        return &CalendarLook::SpecialColor;
      case CalendarColor::Today:
        return &CalendarLook::TodayColor;
      case CalendarColor::Weekday:
        break;
    }
    return &CalendarLook::WeekdayColor;
  }
};

}  // namespace
}  // namespace tapestra

int main(int argc, char* argv[]) {
  using namespace tapestra;
  // A command goes to the running copy, before any display is opened.
  const CommandLine line = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (line.kind != CommandLine::Kind::Start) UseCallersConsole();
  switch (line.kind) {
    case CommandLine::Kind::Help:
      std::cout << UsageText();
      return 0;
    case CommandLine::Kind::Version:
      std::cout << "Tapestra " << TAPESTRA_VERSION << "\n";
      return 0;
    case CommandLine::Kind::Bad:
      std::cerr << "tapestra: " << line.error << "\n" << UsageText();
      return 2;
    case CommandLine::Kind::Request: {
      const std::string self = OwnExecutable();
      return AskRunningProgram(kMutexName, self.empty() ? argv[0] : self, line.request);
    }
    case CommandLine::Kind::Start:
      break;
  }
  // A plain second start only asks the running copy to show its commands, and ends at once.
  SingleInstance instance(kMutexName);
  if (!instance.acquire()) {
    const char* token = std::getenv("XDG_ACTIVATION_TOKEN");
    RemoteRequest showCommands;
    showCommands.token = token != nullptr ? token : "";
    instance.ask(showCommands);
    return 0;
  }

  ChooseQtPlatform();
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  // Qt's own texts (file dialogs, message box buttons) in the program's language.
  InstallQtJapanese(app);
  // A damaged picture is simply skipped; the image plugins need not say so on every change.
  QLoggingCategory::setFilterRules(QStringLiteral("qt.gui.imageio*=false"));

  SystemClock clock;
  SystemRandom random;
  const std::unique_ptr<Desktop> desktop = CreateDesktopForSession();
  // The widgets stand on the monitors the desktop knows, in its coordinates.
  SetWidgetMonitors([&desktop] { return desktop->monitors(); });
  ComposerChanger changer(*desktop);
  // The picture library and the rotation's reading of it outlive every window that uses them.
  PictureDatabase library(PlatformPictureDatabaseOptions());
  LibraryRotation rotation(library);
  // The main timer, the tray and the exit command reach the widget windows through this.
  DesktopWidgetsHub widgets;
  // Whether the machine runs on battery, for the timed changes.
  const std::unique_ptr<PowerSource> power = CreateSystemPowerSource();
  // Whether the desktop is dark, for the light and dark groups.
  const std::unique_ptr<ColorScheme> colorScheme = CreateDesktopColorScheme();

  // Each window is complete before the next is made: the main window reads the
  // configuration that the others rely on.
  auto FormMain = std::make_unique<TFormMain>(changer, widgets, clock, random);
  changer.bind(FormMain->core().settings());
  // sway's answer and the portal's come after the change returned; the tray tells them at its
  // next tick, as any refusal.
  desktop->onLateRefusal(
      [&FormMain](const DesktopRefusal& why) { FormMain->core().DesktopRefused(why); });
  // The lock screen follows the setting as it stands at each change.
  desktop->setLockScreenWanted([&FormMain] { return FormMain->core().settings().LockScreen; });
  FormMain->core().SetPowerSource(power.get());
  FormMain->core().SetColorScheme(colorScheme.get());
  // The user's command after each change the desktop took, looked at while it runs.
  ChangeHook hook([](const std::vector<std::string>& args,
                     std::string* why) { return StartProgram(args, false, why); },
                  clock);
  QTimer hookWatch;
  hookWatch.setSingleShot(true);
  const auto followHook = [&] {
    FormMain->ShowHookFailure(hook.Failure(), hook.TakeNotice());
    if (const int delay = hook.NextPollDelay(); delay >= 0) hookWatch.start(delay);
  };
  QObject::connect(&hookWatch, &QTimer::timeout, [&] {
    hook.Poll();
    followHook();
  });
  changer.onTaken = [&](const TakenChange& change) {
    hook.Changed(FormMain->core().settings().AfterChangeCommand, change);
    followHook();
  };
  instance.listen([&FormMain, &desktop](const RemoteRequest& request) {
    return CarryOut(*FormMain, *desktop, request);
  });
  auto FormCalendar =
      std::make_unique<TFormCalendar>(FormMain->core().settings(), clock, FormMain->messageBox());
  auto FormCalendarTransparent = std::make_unique<TFormCalendarTransparent>();
  FormCalendar->SetBackdrop(FormCalendarTransparent.get());
  FormCalendar->onClosed = [&FormMain] { FormMain->CalendarClosed(); };
  widgets.AttachCalendar(FormCalendar.get());
  auto FormClock =
      std::make_unique<TFormClock>(FormMain->core().settings(), clock, FormMain->messageBox());
  auto FormClockTransparent =
      std::make_unique<TFormClockTransparent>(*FormClock, FormMain->core().settings());
  FormClock->onClosed = [&FormMain] { FormMain->ClockClosed(); };
  FormClock->onMoveModeLeft = [&FormMain] { FormMain->ClockMoveModeLeft(); };
  ClockWindowAdapter clockWindow(*FormClock, *FormClockTransparent);
  widgets.AttachClock(&clockWindow);

  // The library is opened where the group dialog is made: it needs the data folder that the
  // main window has found. One that cannot be opened ends the program through the exit
  // command; the message loop has not started yet, so remember it and skip the loop.
  bool exitRequested = false;
  switch (
      OpenPictureLibrary(library, FormMain->core().settings().INIPath, FormMain->messageBox())) {
    case LibraryOpenResult::Opened:
      FormMain->core().SetLibrary(&rotation);
      break;
    case LibraryOpenResult::NoDataFolder:
      break;
    case LibraryOpenResult::Failed:
      exitRequested = true;
      FormMain->PM_ExitClick();
      break;
  }
  auto FormPics = std::make_unique<TFormPics>(FormMain->core(), FormMain->messageBox(), library,
                                              rotation, [&] { FormMain->showMenuState(); });
  auto FormAuto = std::make_unique<TFormAuto>(FormMain->core(), FormMain->messageBox(), library);
  ProgramSettingsEffects settingsEffects(FormMain->core(), changer, *desktop, widgets,
                                         FormMain->core().menu(), *FormCalendar, *FormClock);
  auto FormSettings = std::make_unique<TFormSettings>(FormMain->core().settings(), settingsEffects,
                                                      clock, FormMain->messageBox());
  auto FormInfo = std::make_unique<TFormInfo>(
      FormMain->messageBox(),
      PictureFacts{[&](const std::string& path) { return library.GetCategoryName(path); },
                   [&](const std::string& path) { return library.GetPictureInfo(path); }});
  FormMain->setDialogs(FormPics.get(), FormAuto.get());
  FormMain->setSettingsDialog(FormSettings.get());
  FormMain->setInfoDialog(
      [&](const std::string& current, const std::vector<std::string>& perMonitor) {
        FormInfo->TrayIcon1DblClick(current, MonitorPictures(desktop->monitors(), perMonitor));
      });

  int status = 0;
  if (!exitRequested) {
    // The start-up change comes after the library is loaded, so "at start" shows a picture.
    FormMain->StartSchedule();
    // On X11 RandR itself is heard too, so a monitor removed and set again while the program
    // was busy is not lost. Made before the watch, so its connection outlives the watch's notifier.
    const std::unique_ptr<MonitorEvents> randrEvents =
        QGuiApplication::platformName() == QLatin1String("xcb") ? OpenX11MonitorEvents() : nullptr;
    // A monitor plugged in, unplugged, turned or rescaled: the pictures shown are made again
    // for the new layout, once the burst of changes has settled.
    // Qt also signals what is no change of ours (sway's screens report a new orientation at
    // every background set): only a list that differs from the one held is a monitor change.
    desktop->monitors();
    MonitorWatch monitorWatch([&FormMain, &widgets, &desktop] {
      if (!desktop->refreshMonitors()) return;
      FormMain->core().MonitorsChanged();
      WidgetMonitorsChanged();
      widgets.KeepOnScreens();
    });
    if (randrEvents) {
      monitorWatch.follow(randrEvents->descriptor(),
                          [&randrEvents] { return randrEvents->takeChanges(); });
    }
    InstallTerminationHandler([&FormMain] { FormMain->ExitFromSignal(); },
                              [&FormMain] { FormMain->SaveSettings(); });
    status = QApplication::exec();
  }
  FormMain->FormDestroy();
  SetWidgetMonitors(nullptr);
  return status;
}
