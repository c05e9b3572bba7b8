// A StatusNotifierWatcher with a host, for the tray tests: owns org.kde.StatusNotifierWatcher
// on the session bus, reports a registered host, and prints one line per event on stdout:
//   registered SERVICE PATH
//   item id=ID menu=MENU icon=16x16,32x32 opaque=N   (N: pixels with alpha > 0)
//   unregistered SERVICE
// Runs until killed; exits 1 when the name is taken or there is no session bus.
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QStringList>
#include <cstdio>

namespace {

const QString kWatcher = QStringLiteral("org.kde.StatusNotifierWatcher");

void Say(const QString& line) {
  std::printf("%s\n", line.toUtf8().constData());
  std::fflush(stdout);
}

// "16x16,32x32 opaque=N" from an a(iiay) value.
QString DescribePixmaps(const QVariant& value) {
  QStringList sizes;
  long opaque = 0;
  const auto arg = value.value<QDBusArgument>();
  arg.beginArray();
  while (!arg.atEnd()) {
    int width = 0;
    int height = 0;
    QByteArray argb;
    arg.beginStructure();
    arg >> width >> height >> argb;
    arg.endStructure();
    sizes << QStringLiteral("%1x%2").arg(width).arg(height);
    for (qsizetype i = 0; i + 3 < argb.size(); i += 4) opaque += argb[i] != 0 ? 1 : 0;
  }
  arg.endArray();
  return QStringLiteral("%1 opaque=%2").arg(sizes.join(QLatin1Char(',')), QString::number(opaque));
}

class Watcher final : public QDBusVirtualObject {
 public:
  explicit Watcher(QDBusConnection bus)
      : bus_(bus), gone_(QString(), bus, QDBusServiceWatcher::WatchForUnregistration) {
    QObject::connect(&gone_, &QDBusServiceWatcher::serviceUnregistered, &gone_,
                     [this](const QString& service) {
                       gone_.removeWatchedService(service);
                       items_.removeAll(service + QStringLiteral("/StatusNotifierItem"));
                       Say(QStringLiteral("unregistered ") + service);
                     });
  }

  QString introspect(const QString&) const override {
    return QStringLiteral(
        "<interface name=\"org.kde.StatusNotifierWatcher\">"
        "<method name=\"RegisterStatusNotifierItem\"><arg type=\"s\" direction=\"in\"/></method>"
        "<method name=\"RegisterStatusNotifierHost\"><arg type=\"s\" direction=\"in\"/></method>"
        "<property name=\"RegisteredStatusNotifierItems\" type=\"as\" access=\"read\"/>"
        "<property name=\"IsStatusNotifierHostRegistered\" type=\"b\" access=\"read\"/>"
        "<property name=\"ProtocolVersion\" type=\"i\" access=\"read\"/>"
        "</interface>");
  }

  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    const QString member = message.member();
    const QVariantList args = message.arguments();
    if (member == QLatin1String("Get") && args.size() == 2) {
      connection.send(
          message.createReply(QVariant::fromValue(QDBusVariant(property(args[1].toString())))));
      return true;
    }
    if (member == QLatin1String("GetAll")) {
      QVariantMap all;
      for (const char* name :
           {"RegisteredStatusNotifierItems", "IsStatusNotifierHostRegistered", "ProtocolVersion"}) {
        all.insert(QLatin1String(name), property(QLatin1String(name)));
      }
      connection.send(message.createReply(QVariant::fromValue(all)));
      return true;
    }
    if (member == QLatin1String("RegisterStatusNotifierHost")) {
      connection.send(message.createReply());
      return true;
    }
    if (member == QLatin1String("RegisterStatusNotifierItem") && args.size() == 1) {
      connection.send(message.createReply());
      // An item names its bus name (path /StatusNotifierItem) or, from its own name, a path.
      const QString arg = args[0].toString();
      const bool isPath = arg.startsWith(QLatin1Char('/'));
      const QString service = isPath ? message.service() : arg;
      const QString path = isPath ? arg : QStringLiteral("/StatusNotifierItem");
      items_ << service + path;
      gone_.addWatchedService(service);
      Say(QStringLiteral("registered %1 %2").arg(service, path));
      describe(service, path);
      bus_.send(QDBusMessage::createSignal(QStringLiteral("/StatusNotifierWatcher"), kWatcher,
                                           QStringLiteral("StatusNotifierItemRegistered"))
                << service + path);
      return true;
    }
    return false;
  }

 private:
  QVariant property(const QString& name) const {
    if (name == QLatin1String("IsStatusNotifierHostRegistered")) return true;
    if (name == QLatin1String("ProtocolVersion")) return 0;
    if (name == QLatin1String("RegisteredStatusNotifierItems")) return items_;
    return {};
  }

  // Reads the item's properties as a host would before it draws the icon.
  void describe(const QString& service, const QString& path) {
    QDBusMessage getAll = QDBusMessage::createMethodCall(
        service, path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("GetAll"));
    getAll << QStringLiteral("org.kde.StatusNotifierItem");
    auto* call = new QDBusPendingCallWatcher(bus_.asyncCall(getAll), &gone_);
    QObject::connect(
        call, &QDBusPendingCallWatcher::finished, call, [](QDBusPendingCallWatcher* w) {
          w->deleteLater();
          const QDBusPendingReply<QVariantMap> reply = *w;
          if (!reply.isValid()) {
            Say(QStringLiteral("item unreadable: ") + reply.error().message());
            return;
          }
          const QVariantMap all = reply.value();
          Say(QStringLiteral("item id=%1 menu=%2 icon=%3")
                  .arg(all.value(QStringLiteral("Id")).toString(),
                       all.value(QStringLiteral("Menu")).value<QDBusObjectPath>().path(),
                       DescribePixmaps(all.value(QStringLiteral("IconPixmap")))));
        });
  }

  QDBusConnection bus_;
  QDBusServiceWatcher gone_;
  QStringList items_;
};

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  QDBusConnection bus = QDBusConnection::sessionBus();
  Watcher watcher(bus);
  if (!bus.isConnected() ||
      !bus.registerVirtualObject(QStringLiteral("/StatusNotifierWatcher"), &watcher) ||
      !bus.registerService(kWatcher)) {
    Say(QStringLiteral("cannot own ") + kWatcher);
    return 1;
  }
  Say(QStringLiteral("watching"));
  return QCoreApplication::exec();
}
