#pragma once
// A D-Bus of the test's own and stand-in services on it, for the backends that talk to a
// desktop service (the Wallpaper portal, the Plasma shell, UPower).

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QThread>
#include <utility>

namespace tapestra::test {

// dbus-daemon started with the arguments (--session, or --config-file=… for one made like the
// system bus), ended with the object.
class PrivateBus {
 public:
  explicit PrivateBus(const QStringList& args) {
    daemon_.start(
        QStringLiteral("dbus-daemon"),
        args + QStringList{QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (!daemon_.waitForStarted(5000)) return;
    for (int i = 0; i < 100 && !daemon_.canReadLine(); ++i) daemon_.waitForReadyRead(100);
    address_ = daemon_.readLine().trimmed();
  }
  ~PrivateBus() {
    if (daemon_.state() == QProcess::NotRunning) return;
    daemon_.kill();
    daemon_.waitForFinished(5000);
  }
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;

  // Empty when dbus-daemon could not be started (not installed).
  const QByteArray& address() const { return address_; }

 private:
  QProcess daemon_;
  QByteArray address_;
};

// A service's object on the bus, answering from a thread of its own, as the service's process
// would while the code under test waits for it on the main thread. The object must outlive the
// stand-in.
class StandInService {
 public:
  StandInService(const QByteArray& address, QString name, QString path, QDBusVirtualObject* object)
      : connectionName_(QStringLiteral("stand-in ") + name),
        name_(std::move(name)),
        path_(std::move(path)),
        object_(object) {
    thread_.start();
    object_->moveToThread(&thread_);
    QDBusConnection::connectToBus(QString::fromLatin1(address), connectionName_);
  }
  ~StandInService() {
    leave();
    QDBusConnection::disconnectFromBus(connectionName_);
    thread_.quit();
    thread_.wait();
  }
  StandInService(const StandInService&) = delete;
  StandInService& operator=(const StandInService&) = delete;

  // Comes on the bus under its name; false when it could not.
  bool join() {
    QDBusConnection bus = connection();
    return bus.registerVirtualObject(path_, object_) && bus.registerService(name_);
  }
  // Leaves the bus: its name goes, as when the service ends.
  void leave() {
    QDBusConnection bus = connection();
    bus.unregisterService(name_);
    bus.unregisterObject(path_);
  }
  // The service's own connection, for the signals it sends.
  QDBusConnection connection() const { return QDBusConnection(connectionName_); }

 private:
  QString connectionName_;
  QString name_;
  QString path_;
  QDBusVirtualObject* object_;
  QThread thread_;
};

}  // namespace tapestra::test
