#pragma once

#include <QObject>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/AppCore.h"
#include "platform/qt/MessageBoxQt.h"

class QAction;
class QDialog;
class QMenu;

namespace tapestra {

class TFormCommands;
class TrayWatch;

// The hidden main window: owns the tray icon, its menu, the main timer and the logic core.
class TFormMain : public QWidget {
 public:
  // Runs the creation steps: tray icon, data folder, configuration, menu states. The widgets'
  // windows are made after this one and join widgets then.
  TFormMain(WallpaperChanger& changer, DesktopWidgets& widgets, const Clock& clock, Random& random);
  ~TFormMain() override;

  // The auto-change part of start-up, once the library is loaded; then the timer runs.
  void StartSchedule();
  // Writes Main and Pictures; the program entry calls it while the windows are destroyed.
  void FormDestroy();
  // Saves what the exit command and FormDestroy save, without ending anything: for a session
  // whose end may still be cancelled.
  void SaveSettings();

  AppCore& core() { return core_; }
  MessageBox& messageBox() { return messageBox_; }
  QMenu* menu() const { return PM; }
  // The dialogs the tray opens modally; made after the main window.
  // The information dialog, shown by a double click on the icon for the current picture and,
  // where each monitor shows its own, the pictures of all (reading order).
  using ShowInfo =
      std::function<void(const std::string& current, const std::vector<std::string>& perMonitor)>;
  void setInfoDialog(ShowInfo show) { showInfo_ = std::move(show); }
  void setSettingsDialog(QDialog* settings) { FormSettings = settings; }
  void setDialogs(QDialog* pics, QDialog* autoChange) {
    FormPics = pics;
    FormAuto = autoChange;
  }
  // Shows the core's check marks, enabled states and tray image.
  void showMenuState();

  void PM_AutoClick();
  void PM_PrevClick();
  void PM_NextClick();
  void PM_WPRClick();
  void PM_GroupClick();
  void PM_ChangeClick();
  void PM_SetClick();
  void PM_Show_CalendarClick();
  void PM_Move_CalendarClick();
  void PM_Show_ClockClick();
  void PM_Move_ClockClick();
  void PM_VersionClick();
  void PM_ExitClick();
  // The exit sequence for SIGTERM and SIGINT: failures are reported on standard error, since
  // a logging-out session cannot wait for a box to be clicked.
  void ExitFromSignal();
  void Timer1Timer();
  // The double click on the icon, the StatusNotifier host's Activate call and the menu entry
  // 画像情報: the information dialog for the current picture.
  void TrayIcon1DblClick();
  // A widget window closed itself (or was closed): its tray items follow.
  void CalendarClosed();
  void ClockClosed();
  void ClockMoveModeLeft();
  // The command after a change: its latest failure stands in the tooltip (empty: none), and
  // notice, the first one of the run, comes up as a notification.
  void ShowHookFailure(const std::string& failure, const std::optional<std::string>& notice);
  // The program was started again. Where no tray shows the menu, its commands come up as a
  // window, so they are never out of reach; a tray's menu needs no second way in.
  void SecondStart();

 private:
  void buildMenu();
  QString TrayToolTip() const;
  void followTimerWork();
  QAction* addItem(const char* name, const QString& caption, void (TFormMain::*handler)(),
                   bool checkable = false);

  QtMessageBox messageBox_;
  AppCore core_;

  std::unique_ptr<TrayWatch> TrayIcon1;
  QIcon ImageList1[2];
  QMenu* PM = nullptr;
  QAction* PM_Auto = nullptr;
  QAction* PM_Prev = nullptr;
  QAction* PM_Next = nullptr;
  QAction* PM_Show_Calendar = nullptr;
  QAction* PM_Move_Calendar = nullptr;
  QAction* PM_Show_Clock = nullptr;
  QAction* PM_Move_Clock = nullptr;
  QDialog* FormPics = nullptr;
  QDialog* FormAuto = nullptr;
  QDialog* FormSettings = nullptr;
  ShowInfo showInfo_;
  std::unique_ptr<TFormCommands> FormCommands;
  QTimer Timer1;
  bool scheduleRunning_ = false;  // from StartSchedule until the exit command
  int shownIcon_ = 0;             // the image the tray shows now
  std::string hookFailure_;
};

}  // namespace tapestra
