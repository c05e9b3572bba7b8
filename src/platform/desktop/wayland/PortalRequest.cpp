#include "platform/desktop/wayland/PortalRequest.h"

#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace tapestra {

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kRequest = QStringLiteral("org.freedesktop.portal.Request");

}  // namespace

QString PortalRequest::HandlePath(const QDBusConnection& bus, const QString& token) {
  // The sender's unique name without its colon, dots made underscores.
  QString sender = bus.baseService().mid(1);
  sender.replace(QLatin1Char('.'), QLatin1Char('_'));
  return QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
}

PortalRequest::PortalRequest(QDBusConnection bus, const QString& handle, int timeoutMs, Done done,
                             QObject* parent)
    : QObject(parent), bus_(std::move(bus)), done_(std::move(done)) {
  listen(handle);
  deadline_.setSingleShot(true);
  connect(&deadline_, &QTimer::timeout, this, [this] { finish(PortalOutcome::Silent, QString()); });
  deadline_.start(timeoutMs);
}

void PortalRequest::listen(const QString& handle) {
  if (handle == handle_) return;
  if (!handle_.isEmpty()) {
    bus_.disconnect(kService, handle_, kRequest, QStringLiteral("Response"), this,
                    SLOT(Response(uint, QVariantMap)));
  }
  handle_ = handle;
  bus_.connect(kService, handle_, kRequest, QStringLiteral("Response"), this,
               SLOT(Response(uint, QVariantMap)));
}

void PortalRequest::follow(const QDBusPendingCall& call) {
  auto* watcher = new QDBusPendingCallWatcher(call, this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
    w->deleteLater();
    const QDBusPendingReply<QDBusObjectPath> reply = *w;
    if (reply.isError()) {
      finish(PortalOutcome::Failed, reply.error().message());
    } else {
      // A portal older than handle tokens chose its own handle.
      listen(reply.value().path());
    }
  });
}

void PortalRequest::Response(uint code, const QVariantMap&) {
  // 0: done; 1: the user cancelled it; 2: it ended some other way.
  finish(code == 0   ? PortalOutcome::Granted
         : code == 1 ? PortalOutcome::Cancelled
                     : PortalOutcome::Ended,
         QString());
}

void PortalRequest::finish(PortalOutcome outcome, const QString& detail) {
  if (finished_) return;
  finished_ = true;
  deadline_.stop();
  bus_.disconnect(kService, handle_, kRequest, QStringLiteral("Response"), this,
                  SLOT(Response(uint, QVariantMap)));
  done_(outcome, detail);
  deleteLater();
}

}  // namespace tapestra
