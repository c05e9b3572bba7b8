#pragma once
// The settings portal's colour scheme as a stand-in service: the portal's Settings interface
// as far as org.freedesktop.appearance color-scheme goes, and the signal of a switch.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QString>
#include <atomic>

namespace tapestra::test {

inline const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
inline const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
inline const QString kPortalSettings = QStringLiteral("org.freedesktop.portal.Settings");
inline const QString kAppearance = QStringLiteral("org.freedesktop.appearance");

// Answers ReadOne and Read with the scheme (1 dark, 2 light, 0 no preference); an old portal
// knows Read only, which wraps the value in one more variant.
class PortalSettings : public QDBusVirtualObject {
 public:
  QString introspect(const QString&) const override { return {}; }
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.interface() != kPortalSettings) return false;
    const QVariant value = QVariant::fromValue(QDBusVariant(scheme.load()));
    if (message.member() == QLatin1String("ReadOne") && !old) {
      connection.send(message.createReply(value));
    } else if (message.member() == QLatin1String("Read")) {
      connection.send(message.createReply(QVariant::fromValue(QDBusVariant(value))));
    } else {
      connection.send(message.createErrorReply(QDBusError::UnknownMethod, message.member()));
    }
    return true;
  }
  std::atomic<uint> scheme = 0;
  std::atomic<bool> old = false;
};

// What the portal signals when the desktop switches: the new value of a key of a namespace.
inline QDBusMessage SettingChanged(uint scheme, const QString& group = kAppearance) {
  QDBusMessage signal =
      QDBusMessage::createSignal(kPortalPath, kPortalSettings, QStringLiteral("SettingChanged"));
  signal << group << QStringLiteral("color-scheme")
         << QVariant::fromValue(QDBusVariant(QVariant(scheme)));
  return signal;
}

}  // namespace tapestra::test
