#pragma once

#include <QIcon>
#include <QPoint>
#include <QString>
#include <QSystemTrayIcon>
#include <QTimer>
#include <functional>
#include <memory>

#include "platform/qt/TrayChoice.h"

class QMenu;

namespace tapestra {

#ifndef _WIN32
class StatusNotifierItem;
#endif

// The program's tray icon, kept shown whichever tray the session has, whenever it appears:
// an XEmbed tray or a StatusNotifier host that starts after the program (login race, panel
// restarted), or a StatusNotifier host that replaces an XEmbed tray. With no tray at all it
// says so once on standard error and waits.
class TrayWatch {
 public:
  // The menu opens on a right click. open runs on a double click on an XEmbed icon, and on a
  // StatusNotifier host's Activate call (a left click there): those hosts send no double click.
  TrayWatch(QString toolTip, QMenu* menu, std::function<void()> open);
  ~TrayWatch();
  TrayWatch(const TrayWatch&) = delete;
  TrayWatch& operator=(const TrayWatch&) = delete;

  // Takes the first look at the session; then follows the StatusNotifier watcher's signals
  // and looks for an XEmbed tray every second while no tray shows the icon, every few
  // seconds while one does (an idle program should hardly ever wake up).
  void start();
  void setIcon(const QIcon& icon);
  // Runs where the menu cannot pop up at the icon (on Wayland) when a StatusNotifier host asks
  // for it by ContextMenu: the same commands in a window of their own.
  void setMenuWindow(std::function<void()> show) { menuWindow_ = std::move(show); }
  // The icon's tooltip from now on; the StatusNotifier title stays the first one.
  void setToolTip(const QString& toolTip);
  // A notification at the icon (Qt's balloon, or the desktop's notification service where the
  // icon is a StatusNotifier item); on standard error while no tray shows the icon.
  void showMessage(const QString& title, const QString& text);
  // True while some tray shows the icon, and with it the menu.
  bool shown() const { return shown_; }

 private:
  void look(bool statusNotifierHost);
  void askStatusNotifierHost();
  void apply(const TrayPlan& plan);
  void showMenu(QPoint at);

  QString title_;  // the first tooltip, the program's name
  QString toolTip_;
  QMenu* menu_;
  std::function<void()> open_;
  std::function<void()> menuWindow_;
  QIcon icon_;
  std::unique_ptr<QSystemTrayIcon> qtIcon_;
  TrayKind qtKind_ = TrayKind::None;
#ifndef _WIN32
  // Where Qt's icon is bound to XEmbed and only a StatusNotifier host is left; Windows has one
  // tray, Qt's.
  std::unique_ptr<StatusNotifierItem> ownItem_;
#endif
  bool shown_ = false;
  bool toldNoTray_ = false;
  bool asking_ = false;
  bool askAgain_ = false;
  bool statusNotifierHost_ = false;  // the watcher's last answer
  QTimer timer_;
  std::unique_ptr<QObject> busListener_;
};

}  // namespace tapestra
