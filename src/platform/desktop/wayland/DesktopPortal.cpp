// A Wayland desktop we have no backend for: the freedesktop Wallpaper portal, which takes a
// picture for the whole desktop and nothing else (no placement, no colour). Without one, a
// desktop that refuses everything, said once on standard error.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QVariantMap>
#include <cstdlib>
#include <memory>

#include "platform/desktop/DesktopBackends.h"
#include "platform/desktop/session/SessionDesktop.h"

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
  // The portal takes one picture for every monitor.
  bool showsPicturePerMonitor() const override { return false; }
  bool setWallpaper(const std::string& path) override {
    const std::optional<std::string> handed = HandOverFile(path);
    const std::string uri = handed ? FileUri(*handed) : std::string();
    if (uri.empty()) return false;
    const QVariantMap options{{QStringLiteral("show-preview"), false},
                              {QStringLiteral("set-on"), QStringLiteral("background")}};
    const QDBusMessage reply = Call(kInterface, QStringLiteral("SetWallpaperURI"),
                                    {QString(), QString::fromStdString(uri), options});
    if (reply.type() == QDBusMessage::ReplyMessage) return true;
    return refuse("portal-refused", "壁紙ポータルが画像を受け付けませんでした: " +
                                        reply.errorMessage().toStdString());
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

std::unique_ptr<Desktop> CreatePortalDesktop() {
  if (PortalAnswers()) return std::make_unique<PortalDesktop>();
  return std::make_unique<UnreachableDesktop>();
}

}  // namespace tapestra
