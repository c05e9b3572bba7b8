#include "platform/qt/StatusNotifierItem.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QImage>
#include <QPixmap>
#include <QVariantMap>
#include <QtEndian>
#include <utility>

namespace tapestra::sni {

// One picture of an icon, D-Bus signature (iiay): width, height, ARGB32 pixels in network
// byte order, rows top to bottom.
struct Pixmap {
  int width = 0;
  int height = 0;
  QByteArray argb;
};
using Pixmaps = QList<Pixmap>;

// (sa(iiay)ss): icon name, icon pictures, title, description.
struct ToolTip {
  QString iconName;
  Pixmaps pixmaps;
  QString title;
  QString text;
};

}  // namespace tapestra::sni

Q_DECLARE_METATYPE(tapestra::sni::Pixmap)
Q_DECLARE_METATYPE(tapestra::sni::ToolTip)

namespace tapestra::sni {

QDBusArgument& operator<<(QDBusArgument& arg, const Pixmap& p) {
  arg.beginStructure();
  arg << p.width << p.height << p.argb;
  arg.endStructure();
  return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, Pixmap& p) {
  arg.beginStructure();
  arg >> p.width >> p.height >> p.argb;
  arg.endStructure();
  return arg;
}

QDBusArgument& operator<<(QDBusArgument& arg, const ToolTip& t) {
  arg.beginStructure();
  arg << t.iconName << t.pixmaps << t.title << t.text;
  arg.endStructure();
  return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, ToolTip& t) {
  arg.beginStructure();
  arg >> t.iconName >> t.pixmaps >> t.title >> t.text;
  arg.endStructure();
  return arg;
}

}  // namespace tapestra::sni

namespace tapestra {
namespace {

const QString kWatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kWatcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString kItemPath = QStringLiteral("/StatusNotifierItem");
const QString kItemInterface = QStringLiteral("org.kde.StatusNotifierItem");
const QString kPropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

constexpr char kIntrospection[] = R"xml(  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="OverlayIconName" type="s" access="read"/>
    <property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionIconName" type="s" access="read"/>
    <property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionMovieName" type="s" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="Menu" type="o" access="read"/>
    <method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="SecondaryActivate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Scroll"><arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/></method>
    <signal name="NewTitle"/>
    <signal name="NewIcon"/>
    <signal name="NewAttentionIcon"/>
    <signal name="NewOverlayIcon"/>
    <signal name="NewToolTip"/>
    <signal name="NewStatus"><arg name="status" type="s"/></signal>
  </interface>
)xml";

constexpr const char* kPropertyNames[] = {"Category",
                                          "Id",
                                          "Title",
                                          "Status",
                                          "WindowId",
                                          "IconName",
                                          "IconPixmap",
                                          "OverlayIconName",
                                          "OverlayIconPixmap",
                                          "AttentionIconName",
                                          "AttentionIconPixmap",
                                          "AttentionMovieName",
                                          "ToolTip",
                                          "ItemIsMenu",
                                          "Menu"};

void RegisterTypes() {
  static const bool registered = [] {
    qDBusRegisterMetaType<sni::Pixmap>();
    qDBusRegisterMetaType<sni::Pixmaps>();
    qDBusRegisterMetaType<sni::ToolTip>();
    return true;
  }();
  (void)registered;
}

sni::Pixmaps ToPixmaps(const QIcon& icon) {
  sni::Pixmaps out;
  for (const QSize& size : icon.availableSizes()) {
    const QImage image = icon.pixmap(size, 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
    sni::Pixmap p{image.width(), image.height(), {}};
    p.argb.resize(qsizetype(image.width()) * image.height() * 4);
    auto* dst = reinterpret_cast<uchar*>(p.argb.data());
    for (int y = 0; y < image.height(); ++y) {
      const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
      for (int x = 0; x < image.width(); ++x, dst += 4) qToBigEndian<quint32>(row[x], dst);
    }
    out.append(std::move(p));
  }
  return out;
}

}  // namespace

// The object at /StatusNotifierItem: answers property reads and the four click methods.
class StatusNotifierObject final : public QDBusVirtualObject {
 public:
  StatusNotifierObject(QString id, QString title, StatusNotifierItem::Handlers handlers)
      : id_(std::move(id)), title_(std::move(title)), handlers_(std::move(handlers)) {}

  QString introspect(const QString&) const override { return QString::fromLatin1(kIntrospection); }

  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    const QString member = message.member();
    const QVariantList args = message.arguments();
    if (message.interface() == kPropertiesInterface) {
      if (member == QLatin1String("Get") && args.size() == 2) {
        const QVariant value = property(args[1].toString());
        connection.send(
            value.isValid()
                ? message.createReply(QVariant::fromValue(QDBusVariant(value)))
                : message.createErrorReply(QDBusError::UnknownProperty, args[1].toString()));
        return true;
      }
      if (member == QLatin1String("GetAll")) {
        QVariantMap all;
        for (const char* name : kPropertyNames) all.insert(name, property(QLatin1String(name)));
        connection.send(message.createReply(QVariant::fromValue(all)));
        return true;
      }
      connection.send(message.createErrorReply(QDBusError::PropertyReadOnly, member));
      return true;
    }
    if (member == QLatin1String("ContextMenu") || member == QLatin1String("Activate") ||
        member == QLatin1String("SecondaryActivate") || member == QLatin1String("Scroll")) {
      connection.send(message.createReply());
      // After the reply: a handler may open a modal dialog, and the host waits for the answer.
      const QPoint at = args.size() == 2 ? QPoint(args[0].toInt(), args[1].toInt()) : QPoint();
      std::function<void()> run;
      if (member == QLatin1String("ContextMenu") && handlers_.contextMenu) {
        run = [f = handlers_.contextMenu, at] { f(at); };
      } else if (member == QLatin1String("Activate") && handlers_.activate) {
        run = handlers_.activate;
      }
      if (run) QMetaObject::invokeMethod(QCoreApplication::instance(), run, Qt::QueuedConnection);
      return true;
    }
    return false;
  }

  QVariant property(const QString& name) const {
    if (name == QLatin1String("Category")) return QStringLiteral("ApplicationStatus");
    if (name == QLatin1String("Id")) return id_;
    if (name == QLatin1String("Title")) return title_;
    if (name == QLatin1String("Status")) return QStringLiteral("Active");
    if (name == QLatin1String("WindowId")) return 0;
    if (name == QLatin1String("IconPixmap")) return QVariant::fromValue(pixmaps_);
    if (name == QLatin1String("OverlayIconPixmap") ||
        name == QLatin1String("AttentionIconPixmap")) {
      return QVariant::fromValue(sni::Pixmaps());
    }
    if (name == QLatin1String("IconName") || name == QLatin1String("OverlayIconName") ||
        name == QLatin1String("AttentionIconName") || name == QLatin1String("AttentionMovieName")) {
      return QString();
    }
    if (name == QLatin1String("ToolTip")) {
      return QVariant::fromValue(sni::ToolTip{QString(), {}, toolTip_, QString()});
    }
    if (name == QLatin1String("ItemIsMenu")) return false;
    // No exported menu: hosts call ContextMenu instead.
    if (name == QLatin1String("Menu")) return QVariant::fromValue(QDBusObjectPath("/NO_DBUSMENU"));
    return {};
  }

  void setIcon(const QIcon& icon) { pixmaps_ = ToPixmaps(icon); }
  void setToolTip(const QString& text) { toolTip_ = text; }

 private:
  QString id_;
  QString title_;
  QString toolTip_;
  sni::Pixmaps pixmaps_;
  StatusNotifierItem::Handlers handlers_;
};

StatusNotifierItem::StatusNotifierItem(QString id, QString title, Handlers handlers)
    : connectionName_(
          QStringLiteral("tapestra-status-notifier-%1").arg(QCoreApplication::applicationPid())),
      object_(std::make_unique<StatusNotifierObject>(std::move(id), std::move(title),
                                                     std::move(handlers))) {
  RegisterTypes();
}

StatusNotifierItem::~StatusNotifierItem() {
  hide();
}

bool StatusNotifierItem::show() {
  if (visible()) return true;
  QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName_);
  if (!bus.isConnected() || !bus.registerVirtualObject(kItemPath, object_.get())) {
    QDBusConnection::disconnectFromBus(connectionName_);
    return false;
  }
  // A watcher that restarts (panel restarted) has forgotten us: tell the new one.
  watcher_ = std::make_unique<QDBusServiceWatcher>(kWatcherService, bus,
                                                   QDBusServiceWatcher::WatchForRegistration);
  QObject::connect(watcher_.get(), &QDBusServiceWatcher::serviceRegistered, watcher_.get(),
                   [this](const QString&) { registerWithWatcher(); });
  registerWithWatcher();
  return true;
}

void StatusNotifierItem::hide() {
  if (!visible()) return;
  watcher_.reset();
  QDBusConnection(connectionName_).unregisterObject(kItemPath);
  QDBusConnection::disconnectFromBus(connectionName_);
}

void StatusNotifierItem::registerWithWatcher() {
  QDBusConnection bus(connectionName_);
  QDBusMessage call = QDBusMessage::createMethodCall(kWatcherService, kWatcherPath, kWatcherService,
                                                     QStringLiteral("RegisterStatusNotifierItem"));
  call << bus.baseService();
  bus.call(call, QDBus::NoBlock);
}

void StatusNotifierItem::setIcon(const QIcon& icon) {
  object_->setIcon(icon);
  if (visible()) {
    QDBusConnection(connectionName_)
        .send(QDBusMessage::createSignal(kItemPath, kItemInterface, QStringLiteral("NewIcon")));
  }
}

void StatusNotifierItem::setToolTip(const QString& text) {
  object_->setToolTip(text);
  if (visible()) {
    QDBusConnection(connectionName_)
        .send(QDBusMessage::createSignal(kItemPath, kItemInterface, QStringLiteral("NewToolTip")));
  }
}

}  // namespace tapestra
