// The tray icon on Windows: the notification area is the only tray there and Qt's icon speaks
// to it directly, so there is no choice of kind to make and no StatusNotifier stand-in. The
// icon is made once the notification area exists (a program started with the session can come
// before the shell) and Qt brings it back when the shell restarts.

#include "platform/qt/TrayWatch.h"

#include <QMenu>
#include <iostream>
#include <utility>

namespace tapestra {

namespace {

constexpr int kLookingMs = 1000;

}  // namespace

TrayWatch::TrayWatch(QString toolTip, QMenu* menu, std::function<void()> open)
    : title_(toolTip), toolTip_(std::move(toolTip)), menu_(menu), open_(std::move(open)) {
  timer_.setInterval(kLookingMs);
  QObject::connect(&timer_, &QTimer::timeout, [this] { look(false); });
}

TrayWatch::~TrayWatch() = default;

void TrayWatch::start() {
  look(false);
  if (!shown_) timer_.start();
}

void TrayWatch::look(bool) {
  if (!QSystemTrayIcon::isSystemTrayAvailable()) {
    if (!toldNoTray_) {
      std::cerr << "tapestra: no notification area yet; the icon appears when it starts\n";
      toldNoTray_ = true;
    }
    return;
  }
  apply(TrayPlan{TrayKind::XEmbed, false, true});
  timer_.stop();
}

void TrayWatch::apply(const TrayPlan& plan) {
  if (qtIcon_ == nullptr) {
    qtIcon_ = std::make_unique<QSystemTrayIcon>(icon_);
    qtIcon_->setToolTip(toolTip_);
    qtIcon_->setContextMenu(menu_);
    // Queued, so a modal dialog opened by the double click does not run inside Qt's handling
    // of the tray message.
    QObject::connect(qtIcon_.get(), &QSystemTrayIcon::activated, qtIcon_.get(),
                     [this](QSystemTrayIcon::ActivationReason r) {
                       if (r == QSystemTrayIcon::DoubleClick && open_)
                         QMetaObject::invokeMethod(&timer_, open_, Qt::QueuedConnection);
                     });
    qtIcon_->show();
    qtKind_ = plan.qtIcon;
  }
  shown_ = plan.shown;
}

void TrayWatch::showMenu(QPoint at) {
  if (menu_ != nullptr) menu_->popup(at);
}

void TrayWatch::setToolTip(const QString& toolTip) {
  if (toolTip == toolTip_) return;
  toolTip_ = toolTip;
  if (qtIcon_ != nullptr) qtIcon_->setToolTip(toolTip_);
}

void TrayWatch::showMessage(const QString& title, const QString& text) {
  if (qtIcon_ != nullptr) {
    qtIcon_->showMessage(title, text, QSystemTrayIcon::Warning);
  } else {
    std::cerr << "tapestra: " << text.toStdString() << "\n";
  }
}

void TrayWatch::setIcon(const QIcon& icon) {
  if (icon.cacheKey() == icon_.cacheKey()) return;
  icon_ = icon;
  if (qtIcon_ != nullptr) qtIcon_->setIcon(icon_);
}

}  // namespace tapestra
