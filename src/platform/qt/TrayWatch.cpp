#include "platform/qt/TrayWatch.h"

#include <QCursor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QMenu>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <iostream>
#include <utility>

#include "platform/qt/StatusNotifierItem.h"
#include "platform/qt/XEmbedTray.h"

namespace tapestra {
namespace {

// Asks the StatusNotifier watcher whether a host is registered, the same question Qt asks
// before it makes a D-Bus tray icon. Never starts a watcher through bus activation.
QDBusPendingCall AskStatusNotifierHost() {
  QDBusMessage get = QDBusMessage::createMethodCall(
      QStringLiteral("org.kde.StatusNotifierWatcher"), QStringLiteral("/StatusNotifierWatcher"),
      QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
  get << QStringLiteral("org.kde.StatusNotifierWatcher")
      << QStringLiteral("IsStatusNotifierHostRegistered");
  get.setAutoStartService(false);
  return QDBusConnection::sessionBus().asyncCall(get, 2000);
}

const QString kWatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");

// Calls back when the StatusNotifier watcher comes or goes, or a host registers with it or
// leaves: the moments the answer to AskStatusNotifierHost can change.
class BusListener final : public QObject {
  Q_OBJECT
 public:
  explicit BusListener(std::function<void()> changed) : changed_(std::move(changed)) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    auto* services = new QDBusServiceWatcher(
        kWatcherService, bus,
        QDBusServiceWatcher::WatchForRegistration | QDBusServiceWatcher::WatchForUnregistration,
        this);
    connect(services, &QDBusServiceWatcher::serviceRegistered, this, &BusListener::onChanged);
    connect(services, &QDBusServiceWatcher::serviceUnregistered, this, &BusListener::onChanged);
    for (const char* signal : {"StatusNotifierHostRegistered", "StatusNotifierHostUnregistered"}) {
      bus.connect(QString(), QStringLiteral("/StatusNotifierWatcher"), kWatcherService,
                  QString::fromLatin1(signal), this, SLOT(onChanged()));
    }
  }

 public slots:
  void onChanged() { changed_(); }

 private:
  std::function<void()> changed_;
};

bool HostRegistered(const QDBusPendingCall& call) {
  const QDBusPendingReply<QDBusVariant> reply = call;
  return reply.isValid() && reply.value().variant().toBool();
}

// How often the XEmbed tray selection is looked at: often while the icon waits for a tray,
// rarely once it is shown (an XEmbed tray going away while a StatusNotifier host stays).
constexpr int kLookingMs = 1000;
constexpr int kShownLookingMs = 4000;

}  // namespace

TrayWatch::TrayWatch(QString toolTip, QMenu* menu, std::function<void()> open)
    : title_(toolTip), toolTip_(std::move(toolTip)), menu_(menu), open_(std::move(open)) {
  timer_.setInterval(kLookingMs);
  QObject::connect(&timer_, &QTimer::timeout, [this] { look(statusNotifierHost_); });
}

TrayWatch::~TrayWatch() = default;

void TrayWatch::start() {
  // The first answer is awaited: Qt asks the same at once when its icon is made.
  QDBusPendingCall call = AskStatusNotifierHost();
  call.waitForFinished();
  busListener_ = std::make_unique<BusListener>([this] { askStatusNotifierHost(); });
  look(HostRegistered(call));
  timer_.start();
}

void TrayWatch::askStatusNotifierHost() {
  if (asking_) {
    askAgain_ = true;
    return;
  }
  asking_ = true;
  // Owned by the timer, so an answer that comes after us finds nothing to call.
  auto* watcher = new QDBusPendingCallWatcher(AskStatusNotifierHost(), &timer_);
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                   [this](QDBusPendingCallWatcher* w) {
                     asking_ = false;
                     look(HostRegistered(*w));
                     // A change while the question was on its way is asked about again.
                     if (std::exchange(askAgain_, false)) askStatusNotifierHost();
                     w->deleteLater();
                   });
}

void TrayWatch::look(bool statusNotifierHost) {
  statusNotifierHost_ = statusNotifierHost;
  const TrayPlan plan = PlanTray({XEmbedTrayPresent(), statusNotifierHost, qtKind_});
  apply(plan);
  timer_.setInterval(plan.shown ? kShownLookingMs : kLookingMs);
}

void TrayWatch::apply(const TrayPlan& plan) {
  if (qtKind_ == TrayKind::None && plan.qtIcon != TrayKind::None) {
    // Made only now: Qt settles its icon's kind at the first tray call.
    qtIcon_ = std::make_unique<QSystemTrayIcon>(icon_);
    qtIcon_->setToolTip(toolTip_);
    qtIcon_->setContextMenu(menu_);
    // Qt's StatusNotifier icon reports the host's Activate call as Trigger; on an XEmbed tray
    // a Trigger is only the first click of a double click. Queued: Qt answers the host's call
    // only when the signal returns, and the host must not wait for a modal dialog to close.
    const QSystemTrayIcon::ActivationReason opening = plan.qtIcon == TrayKind::StatusNotifier
                                                          ? QSystemTrayIcon::Trigger
                                                          : QSystemTrayIcon::DoubleClick;
    // A host that draws no exported menu asks for ours with ContextMenu, which Qt only reports
    // as Context: the menu is brought up here, as for our own item.
    const bool bringsMenu = plan.qtIcon == TrayKind::StatusNotifier;
    QObject::connect(qtIcon_.get(), &QSystemTrayIcon::activated, qtIcon_.get(),
                     [this, opening, bringsMenu](QSystemTrayIcon::ActivationReason r) {
                       if (r == opening && open_)
                         QMetaObject::invokeMethod(&timer_, open_, Qt::QueuedConnection);
                       if (r == QSystemTrayIcon::Context && bringsMenu) showMenu(QCursor::pos());
                     });
    qtIcon_->show();
    qtKind_ = plan.qtIcon;
  }
  // Qt follows restarts of the D-Bus watcher itself; only an XEmbed icon needs us on.
  if (qtKind_ == TrayKind::StatusNotifier) timer_.stop();

  if (plan.ownItem && ownItem_ == nullptr) {
    StatusNotifierItem::Handlers handlers;
    handlers.contextMenu = [this](QPoint at) { showMenu(at); };
    handlers.activate = [this] {
      if (open_) open_();
    };
    ownItem_ = std::make_unique<StatusNotifierItem>(QStringLiteral("tapestra"), title_,
                                                    std::move(handlers));
    ownItem_->setIcon(icon_);
    ownItem_->setToolTip(toolTip_);
  }
  if (ownItem_ != nullptr) {
    if (plan.ownItem) {
      ownItem_->show();
    } else {
      ownItem_->hide();
    }
  }

  shown_ = plan.shown;
  if (!plan.shown && !toldNoTray_) {
    std::cerr << "tapestra: no system tray is available yet; the icon appears when one starts\n";
    toldNoTray_ = true;
  }
}

void TrayWatch::showMenu(QPoint at) {
  // A Wayland popup needs a parent window and the click that opened it; a host's call brings
  // neither, and the menu would open as a plain window filling a tiling desktop.
  if (menuWindow_ && QGuiApplication::platformName() == QLatin1String("wayland")) {
    menuWindow_();
  } else if (menu_ != nullptr) {
    menu_->popup(at);
  }
}

void TrayWatch::setToolTip(const QString& toolTip) {
  if (toolTip == toolTip_) return;
  toolTip_ = toolTip;
  if (qtIcon_ != nullptr) qtIcon_->setToolTip(toolTip_);
  if (ownItem_ != nullptr) ownItem_->setToolTip(toolTip_);
}

void TrayWatch::showMessage(const QString& title, const QString& text) {
  // Our own item stands in where Qt's icon is bound to an XEmbed tray that is gone: Qt's
  // balloon would point at nothing then.
  const bool ownShown = ownItem_ != nullptr && ownItem_->visible();
  if (shown_ && qtIcon_ != nullptr && !ownShown) {
    qtIcon_->showMessage(title, text, QSystemTrayIcon::Warning);
  } else if (shown_ && ownShown) {
    // The freedesktop notification service; not waited for, never started by the call.
    QDBusMessage notify = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    notify << title_ << 0u << QStringLiteral("tapestra") << title << text << QStringList()
           << QVariantMap() << -1;
    notify.setAutoStartService(false);
    QDBusConnection::sessionBus().asyncCall(notify);
  } else {
    std::cerr << "tapestra: " << text.toStdString() << "\n";
  }
}

void TrayWatch::setIcon(const QIcon& icon) {
  if (icon.cacheKey() == icon_.cacheKey()) return;
  icon_ = icon;
  if (qtIcon_ != nullptr) qtIcon_->setIcon(icon_);
  if (ownItem_ != nullptr) ownItem_->setIcon(icon_);
}

}  // namespace tapestra

#include "TrayWatch.moc"
