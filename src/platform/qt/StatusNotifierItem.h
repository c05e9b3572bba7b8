#pragma once

#include <QDBusConnection>
#include <QIcon>
#include <QPoint>
#include <QString>
#include <functional>
#include <memory>

class QDBusServiceWatcher;

namespace tapestra {

class StatusNotifierObject;

// A tray icon over the StatusNotifierItem D-Bus protocol, without a D-Bus menu: hosts ask for
// the context menu with ContextMenu(x, y) and the program pops up its own. Used where Qt's
// tray icon is bound to XEmbed and only a StatusNotifier host is left.
class StatusNotifierItem {
 public:
  struct Handlers {
    std::function<void(QPoint)> contextMenu;  // right click, at screen position
    std::function<void()> activate;           // left click
  };

  StatusNotifierItem(QString id, QString title, Handlers handlers);
  ~StatusNotifierItem();
  StatusNotifierItem(const StatusNotifierItem&) = delete;
  StatusNotifierItem& operator=(const StatusNotifierItem&) = delete;

  // Publishes the item on its own bus connection and tells the watcher; again whenever the
  // watcher restarts. False when the session bus cannot be reached.
  bool show();
  // Drops the connection: the watcher forgets the item when its bus name goes.
  void hide();
  bool visible() const { return watcher_ != nullptr; }

  void setIcon(const QIcon& icon);
  void setToolTip(const QString& text);

 private:
  void registerWithWatcher();

  QString connectionName_;
  std::unique_ptr<StatusNotifierObject> object_;
  std::unique_ptr<QDBusServiceWatcher> watcher_;
};

}  // namespace tapestra
