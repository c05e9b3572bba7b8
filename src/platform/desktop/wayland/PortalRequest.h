#pragma once
// One request to an xdg-desktop-portal: the method's reply is only a handle; what became of
// the request comes later in the handle's Response signal.

#include <QDBusConnection>
#include <QDBusPendingCall>
#include <QObject>
#include <QTimer>
#include <QVariantMap>
#include <functional>

namespace tapestra {

enum class PortalOutcome { Granted, Cancelled, Ended, Failed, Silent };

class PortalRequest : public QObject {
  Q_OBJECT

 public:
  using Done = std::function<void(PortalOutcome, const QString& detail)>;

  // The handle's path the portal will use for a request of ours with this token.
  static QString HandlePath(const QDBusConnection& bus, const QString& token);

  // Listens at the expected handle before the call is made (the Response may come before the
  // method's reply), follows the call, and gives up after timeoutMs. done is called once, then
  // the object deletes itself (or goes with its parent, unheard).
  PortalRequest(QDBusConnection bus, const QString& handle, int timeoutMs, Done done,
                QObject* parent);
  void follow(const QDBusPendingCall& call);

 private slots:
  void Response(uint code, const QVariantMap& results);

 private:
  void listen(const QString& handle);
  void finish(PortalOutcome outcome, const QString& detail);

  QDBusConnection bus_;
  QString handle_;
  QTimer deadline_;
  Done done_;
  bool finished_ = false;
};

}  // namespace tapestra
