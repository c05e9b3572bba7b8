#include "app/UnitMain.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QMenu>

#include "app/TrayIcons.h"
#include "app/UnitCommands.h"
#include "core/Configuration.h"
#include "platform/qt/PictureFileDialog.h"
#include "platform/qt/TrayWatch.h"
#include "platform/system/DataFolder.h"

namespace tapestra {

TFormMain::TFormMain(WallpaperChanger& changer, DesktopWidgets& widgets, const Clock& clock,
                     Random& random)
    : core_(clock, random, messageBox_, changer, widgets) {
  setObjectName(QStringLiteral("FormMain"));
  ImageList1[0] = MakeTrayIcon(0);
  ImageList1[1] = MakeTrayIcon(1);
  buildMenu();
  FormCommands = std::make_unique<TFormCommands>(*PM);

  // Shown whichever tray the session has, also one that starts later.
  TrayIcon1 = std::make_unique<TrayWatch>(TrayToolTip(), PM, [this] { TrayIcon1DblClick(); });
  TrayIcon1->setIcon(ImageList1[0]);
  TrayIcon1->setMenuWindow([this] { FormCommands->ShowCommands(); });
  TrayIcon1->start();

  const QString exe = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
  const std::string appData = GetAppDataPath();
  // An installer would have made our folder; later writers only recreate its last level.
  PrepareDataFolder(DataFolderIn(appData));
  core_.LoadConfiguration(appData, (exe + QStringLiteral(".ini")).toStdString());
  // Said now rather than at the first write: without the folder there is no library either.
  if (!EnsureFolder(core_.settings().INIPath))
    messageBox_.error(FolderErrorMessage(core_.settings().INIPath));
  showMenuState();

  Timer1.setInterval(500);
  connect(&Timer1, &QTimer::timeout, this, &TFormMain::Timer1Timer);
}

TFormMain::~TFormMain() = default;

void TFormMain::StartSchedule() {
  core_.StartSchedule();
  scheduleRunning_ = true;
  showMenuState();
}

// An idle tray program should not wake up twice a second for ticks that do nothing: the timer
// runs only when a tick has work, and as often as that work needs.
void TFormMain::followTimerWork() {
  const int delay = scheduleRunning_ ? core_.NextTickDelay() : -1;
  if (delay < 0) {
    Timer1.stop();
  } else if (!Timer1.isActive() || Timer1.interval() != delay) {
    Timer1.start(delay);
  }
}

void TFormMain::FormDestroy() {
  core_.WriteIni();
}

void TFormMain::SaveSettings() {
  core_.PM_ExitClick();
  core_.WriteIni();
}

QAction* TFormMain::addItem(const char* name, const QString& caption, void (TFormMain::*handler)(),
                            bool checkable) {
  QAction* action = PM->addAction(caption);
  action->setObjectName(QString::fromLatin1(name));
  action->setCheckable(checkable);
  connect(action, &QAction::triggered, this, handler);
  return action;
}

void TFormMain::buildMenu() {
  PM = new QMenu(this);
  PM->setObjectName(QStringLiteral("PM"));
  PM_Auto =
      addItem("PM_Auto", QStringLiteral("オートチェンジ On/Off"), &TFormMain::PM_AutoClick, true);
  PM_Prev = addItem("PM_Prev", QStringLiteral("前画像"), &TFormMain::PM_PrevClick);
  PM_Next = addItem("PM_Next", QStringLiteral("次画像"), &TFormMain::PM_NextClick);
  PM->addSeparator()->setObjectName(QStringLiteral("N3"));
  addItem("PM_WPR", QStringLiteral("壁紙読込"), &TFormMain::PM_WPRClick);
  PM->addSeparator()->setObjectName(QStringLiteral("N4"));
  addItem("PM_Group", QStringLiteral("壁紙グループ設定"), &TFormMain::PM_GroupClick);
  addItem("PM_Change", QStringLiteral("オートチェンジ設定"), &TFormMain::PM_ChangeClick);
  addItem("PM_Set", QStringLiteral("表示設定"), &TFormMain::PM_SetClick);
  PM->addSeparator()->setObjectName(QStringLiteral("N2"));
  PM_Show_Calendar = addItem("PM_Show_Calendar", QStringLiteral("カレンダー"),
                             &TFormMain::PM_Show_CalendarClick, true);
  PM_Move_Calendar = addItem("PM_Move_Calendar", QStringLiteral("カレンダー移動"),
                             &TFormMain::PM_Move_CalendarClick, true);
  PM->addSeparator()->setObjectName(QStringLiteral("N1"));
  PM_Show_Clock =
      addItem("PM_Show_Clock", QStringLiteral("クロック"), &TFormMain::PM_Show_ClockClick, true);
  PM_Move_Clock = addItem("PM_Move_Clock", QStringLiteral("クロック移動"),
                          &TFormMain::PM_Move_ClockClick, true);
  PM->addSeparator()->setObjectName(QStringLiteral("N5"));
  // The double click's command, for trays that send no double click.
  addItem("PM_Info", QStringLiteral("画像情報"), &TFormMain::TrayIcon1DblClick);
  addItem("PM_Version", QStringLiteral("バージョン"), &TFormMain::PM_VersionClick);
  addItem("PM_Exit", QStringLiteral("終了"), &TFormMain::PM_ExitClick);
}

// The menu shows the core's states; a click never toggles a check mark by itself.
void TFormMain::showMenuState() {
  const MenuState& m = core_.menu();
  PM_Auto->setChecked(m.PM_Auto);
  PM_Prev->setEnabled(m.PM_Prev);
  PM_Next->setEnabled(m.PM_Next);
  PM_Show_Calendar->setChecked(m.PM_Show_Calendar);
  PM_Move_Calendar->setEnabled(m.PM_Move_Calendar_Enabled);
  PM_Move_Calendar->setChecked(m.PM_Move_Calendar);
  PM_Show_Clock->setChecked(m.PM_Show_Clock);
  PM_Move_Clock->setEnabled(m.PM_Move_Clock_Enabled);
  PM_Move_Clock->setChecked(m.PM_Move_Clock);
  // Every tick comes here; setting the same icon again would repaint it in the tray each time.
  const int icon = m.TrayIconIndex == 1 ? 1 : 0;
  if (icon != shownIcon_) {
    shownIcon_ = icon;
    TrayIcon1->setIcon(ImageList1[icon]);
  }
  TrayIcon1->setToolTip(TrayToolTip());
  // A refused change is told at once, once per kind of refusal: the tooltip is only read by
  // someone who wonders why the wallpaper stays.
  if (const auto notice = core_.TakeNotification()) {
    TrayIcon1->showMessage(QStringLiteral("Tapestra"), QString::fromStdString(*notice));
  }
  followTimerWork();
}

void TFormMain::Timer1Timer() {
  core_.Timer1Timer();
  showMenuState();
}

void TFormMain::PM_AutoClick() {
  Timer1.stop();
  core_.PM_AutoClick();
  showMenuState();
}

void TFormMain::PM_PrevClick() {
  core_.PM_PrevClick();
  showMenuState();
}

void TFormMain::PM_NextClick() {
  core_.PM_NextClick();
  showMenuState();
}

void TFormMain::PM_WPRClick() {
  const QString file =
      ChoosePictureFile(nullptr, QString::fromStdString(core_.settings().CurrentPicture));
  if (file.isEmpty()) return;
  core_.LoadWallpaperByHand(file.toStdString());
  showMenuState();
}
void TFormMain::PM_GroupClick() {
  if (FormPics != nullptr) FormPics->exec();
  showMenuState();
}

void TFormMain::PM_ChangeClick() {
  if (FormAuto != nullptr) FormAuto->exec();
  showMenuState();
}

void TFormMain::PM_SetClick() {
  if (FormSettings != nullptr) FormSettings->exec();
  showMenuState();
}
void TFormMain::PM_Show_CalendarClick() {
  core_.PM_Show_CalendarClick();
  showMenuState();
}

void TFormMain::PM_Move_CalendarClick() {
  core_.PM_Move_CalendarClick();
  showMenuState();
}

void TFormMain::PM_Show_ClockClick() {
  core_.PM_Show_ClockClick();
  showMenuState();
}

void TFormMain::PM_Move_ClockClick() {
  core_.PM_Move_ClockClick();
  showMenuState();
}

void TFormMain::CalendarClosed() {
  core_.CalendarClosed();
  showMenuState();
}

void TFormMain::ClockMoveModeLeft() {
  core_.ClockMoveModeLeft();
  showMenuState();
}

void TFormMain::ClockClosed() {
  core_.ClockClosed();
  showMenuState();
}

// The program's name, and below it why the last change showed nothing or not all it should,
// and what became of the command after a change.
QString TFormMain::TrayToolTip() const {
  QString tip = QStringLiteral("Tapestra");
  for (const std::string& notice : {core_.TrayNotice(), hookFailure_}) {
    if (!notice.empty()) tip += QLatin1Char('\n') + QString::fromStdString(notice);
  }
  return tip;
}

void TFormMain::ShowHookFailure(const std::string& failure,
                                const std::optional<std::string>& notice) {
  hookFailure_ = failure;
  TrayIcon1->setToolTip(TrayToolTip());
  if (notice) TrayIcon1->showMessage(QStringLiteral("Tapestra"), QString::fromStdString(*notice));
}

void TFormMain::SecondStart() {
  if (!TrayIcon1->shown()) FormCommands->ShowCommands();
}

void TFormMain::TrayIcon1DblClick() {
  // With nothing shown there is no file to tell about, only why.
  if (core_.settings().CurrentPicture.empty()) {
    messageBox_.information(core_.NothingShownNotice());
    return;
  }
  if (showInfo_) showInfo_(core_.settings().CurrentPicture, core_.settings().CurrentPictures);
}

void TFormMain::PM_VersionClick() {
  messageBox_.information(std::string("<Tapestra>") + "(64bit) " + "ver. 0.2.6 (January 2021)" +
                          "\n" + "デスクトップの壁紙・カレンダー・時計");
}

void TFormMain::ExitFromSignal() {
  messageBox_.toStandardError();
  PM_ExitClick();
}

void TFormMain::PM_ExitClick() {
  core_.PM_ExitClick();
  scheduleRunning_ = false;
  Timer1.stop();
  close();
  QCoreApplication::quit();
}

}  // namespace tapestra
