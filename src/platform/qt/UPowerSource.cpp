// The power source on Linux: UPower's OnBattery on the system bus. No system bus, no UPower, or
// an UPower that leaves the bus: never on battery, so nothing waits for a power source that
// cannot be told.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <memory>

#include "platform/system/PowerSource.h"

namespace tapestra {
namespace {

const QString kService = QStringLiteral("org.freedesktop.UPower");
const QString kPath = QStringLiteral("/org/freedesktop/UPower");
const QString kProperty = QStringLiteral("OnBattery");
// Long enough for UPower to be started by the bus on the first question.
constexpr int kAnswerMs = 2000;

class UPowerSource final : public QObject, public PowerSource {
  Q_OBJECT
 public:
  UPowerSource() : bus_(QDBusConnection::systemBus()) {
    if (!bus_.isConnected()) return;
    auto* services = new QDBusServiceWatcher(
        kService, bus_,
        QDBusServiceWatcher::WatchForRegistration | QDBusServiceWatcher::WatchForUnregistration,
        this);
    connect(services, &QDBusServiceWatcher::serviceRegistered, this, [this] { ask(); });
    connect(services, &QDBusServiceWatcher::serviceUnregistered, this,
            [this] { onBattery_ = false; });
    bus_.connect(kService, kPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                 QStringLiteral("PropertiesChanged"), this,
                 SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
    // The first answer is awaited: a change at start must already know it.
    QDBusPendingCall first = get();
    first.waitForFinished();
    take(first);
  }

  bool OnBattery() const override { return onBattery_; }

 public slots:
  void propertiesChanged(const QString& interface, const QVariantMap& changed,
                         const QStringList& invalidated) {
    if (interface != kService) return;
    if (const auto it = changed.constFind(kProperty); it != changed.constEnd()) {
      onBattery_ = it->toBool();
    } else if (invalidated.contains(kProperty)) {
      ask();
    }
  }

 private:
  QDBusPendingCall get() {
    QDBusMessage call = QDBusMessage::createMethodCall(
        kService, kPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    call << kService << kProperty;
    return bus_.asyncCall(call, kAnswerMs);
  }

  void ask() {
    auto* watcher = new QDBusPendingCallWatcher(get(), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* answered) {
              take(*answered);
              answered->deleteLater();
            });
  }

  void take(const QDBusPendingCall& call) {
    const QDBusPendingReply<QDBusVariant> reply = call;
    onBattery_ = reply.isValid() && reply.value().variant().toBool();
  }

  QDBusConnection bus_;
  bool onBattery_ = false;
};

}  // namespace

std::unique_ptr<PowerSource> CreateSystemPowerSource() {
  return std::make_unique<UPowerSource>();
}

}  // namespace tapestra

#include "UPowerSource.moc"
