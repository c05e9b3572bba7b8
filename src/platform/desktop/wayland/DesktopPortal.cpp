// A Wayland desktop we have no backend for: the freedesktop Wallpaper portal, which takes a
// picture for the whole desktop and nothing else (no placement, no colour). Without one, a
// desktop that refuses everything, said once on standard error.
//
// The portal's answer to SetWallpaperURI is a request handle; whether the wallpaper was set
// comes in the handle's Response signal, perhaps after the user was asked. The call returns
// once the request is sent; a cancelled, refused or unanswered request is told late.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QVariantMap>
#include <cstdlib>
#include <memory>

#include "platform/desktop/DesktopBackends.h"
#include "platform/desktop/session/SessionDesktop.h"
#include "platform/desktop/wayland/PortalRequest.h"

namespace tapestra {

namespace {

constexpr int kTimeoutMs = 5000;

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Wallpaper");

QDBusMessage Call(const QString& interface, const QString& method, const QVariantList& args) {
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, interface, method);
  call.setArguments(args);
  return QDBusConnection::sessionBus().call(call, QDBus::Block, kTimeoutMs);
}

// The portal answers when its service (started on demand by the bus) has the interface.
bool PortalAnswers() {
  if (std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr) return false;
  if (!QDBusConnection::sessionBus().isConnected()) return false;
  const QDBusMessage reply = Call(QStringLiteral("org.freedesktop.DBus.Properties"),
                                  QStringLiteral("Get"), {kInterface, QStringLiteral("version")});
  return reply.type() == QDBusMessage::ReplyMessage;
}

class PortalDesktop : public SessionDesktop {
 public:
  explicit PortalDesktop(int answerTimeoutMs) : answerTimeoutMs_(answerTimeoutMs) {}

  // The portal takes one picture for every monitor.
  bool showsPicturePerMonitor() const override { return false; }
  // The same request sets the lock screen's picture too, where the desktop has a lock screen.
  bool setsLockScreen() const override { return true; }

  bool setWallpaper(const std::string& path) override {
    const std::optional<std::string> handed = HandOverFile(path);
    const std::string uri = handed ? FileUri(*handed) : std::string();
    if (uri.empty()) return false;
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QString token = QStringLiteral("tapestra%1").arg(++requests_);
    auto* request = new PortalRequest(
        bus, PortalRequest::HandlePath(bus, token), answerTimeoutMs_,
        [this](PortalOutcome outcome, const QString& detail) { heard(outcome, detail); },
        &pending_);
    const QVariantMap options{
        {QStringLiteral("handle_token"), token},
        {QStringLiteral("show-preview"), false},
        {QStringLiteral("set-on"),
         lockScreenWanted() ? QStringLiteral("both") : QStringLiteral("background")}};
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                                       QStringLiteral("SetWallpaperURI"));
    call.setArguments({QString(), QString::fromStdString(uri), options});
    request->follow(bus.asyncCall(call, answerTimeoutMs_));
    return true;
  }

  // The portal knows one picture for all monitors: the primary monitor's.
  bool setMonitorWallpapers(const std::vector<MonitorWallpaper>& wallpapers,
                            const std::string&) override {
    const MonitorWallpaper* primary = wallpapers.empty() ? nullptr : &wallpapers.front();
    for (const MonitorWallpaper& w : wallpapers) {
      if (w.monitor.primary) primary = &w;
    }
    return primary != nullptr && !primary->file.empty() && setWallpaper(primary->file);
  }

  bool clearWallpaper() override { return false; }
  TColor backgroundColor() override { return colour_; }
  bool setBackgroundColor(TColor color) override {
    colour_ = color & 0xFFFFFF;
    return true;
  }

 private:
  void heard(PortalOutcome outcome, const QString& detail) {
    switch (outcome) {
      case PortalOutcome::Granted:
        return;
      case PortalOutcome::Cancelled:
        return refuseLate("portal-cancelled", "壁紙の変更が取り消されました（Wallpaper portal）");
      case PortalOutcome::Ended:
        return refuseLate("portal-refused", "壁紙ポータルが画像を受け付けませんでした");
      case PortalOutcome::Failed:
        return refuseLate("portal-refused",
                          "壁紙ポータルが画像を受け付けませんでした: " + detail.toStdString());
      case PortalOutcome::Silent:
        return refuseLate("portal-silent",
                          "壁紙ポータルが時間内に答えません。壁紙は変わっていないかもしれません");
    }
  }

  int answerTimeoutMs_;
  int requests_ = 0;
  // The requests not answered yet; they go with the desktop.
  QObject pending_;
};

class UnreachableDesktop : public SessionDesktop {
 public:
  // Said at once: the user should learn it at login, not at the first change.
  UnreachableDesktop() { unreachable(); }
  bool setWallpaper(const std::string&) override { return unreachable(); }
  bool setMonitorWallpapers(const std::vector<MonitorWallpaper>&, const std::string&) override {
    return unreachable();
  }
  bool clearWallpaper() override { return false; }
  TColor backgroundColor() override { return colour_; }
  bool setBackgroundColor(TColor) override { return false; }

 private:
  bool unreachable() {
    const char* name = std::getenv("XDG_CURRENT_DESKTOP");
    return refuse("no-backend", std::string("このデスクトップ（XDG_CURRENT_DESKTOP=") +
                                    (name != nullptr ? name : "") +
                                    "）には壁紙を設定する方法がありません（Wallpaper portal "
                                    "が応答しません）");
  }
};

}  // namespace

std::unique_ptr<Desktop> CreatePortalDesktop(int answerTimeoutMs) {
  if (PortalAnswers()) return std::make_unique<PortalDesktop>(answerTimeoutMs);
  return std::make_unique<UnreachableDesktop>();
}

}  // namespace tapestra
