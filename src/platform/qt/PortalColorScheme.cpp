// The desktop's colour scheme on Linux: the settings portal's org.freedesktop.appearance
// color-scheme on the session bus, followed through its SettingChanged signal. Where no portal
// answers for it, GNOME's own key through gsettings, followed by a `gsettings monitor` that
// sleeps until dconf says the key changed. Neither: light.

#include <unistd.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QObject>
#include <QProcess>
#include <QStringList>
#include <memory>

#include "platform/system/ColorScheme.h"
#include "platform/system/EndWithParent.h"

namespace tapestra {
namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kSettings = QStringLiteral("org.freedesktop.portal.Settings");
const QString kNamespace = QStringLiteral("org.freedesktop.appearance");
const QString kKey = QStringLiteral("color-scheme");
const QString kGnomeSchema = QStringLiteral("org.gnome.desktop.interface");
// Long enough for the portal to be started by the bus on the first question.
constexpr int kAnswerMs = 2000;

// Read wraps the value in one more variant than ReadOne does; a signal's value is as ReadOne's.
std::optional<bool> DarkFromValue(QVariant value) {
  while (value.canConvert<QDBusVariant>()) value = value.value<QDBusVariant>().variant();
  bool ok = false;
  const uint scheme = value.toUInt(&ok);
  if (!ok) return std::nullopt;
  return DarkFromPortal(scheme);
}

class DesktopColorScheme final : public QObject, public ColorScheme {
  Q_OBJECT
 public:
  DesktopColorScheme() : bus_(QDBusConnection::sessionBus()) {}
  ~DesktopColorScheme() override {
    if (monitor_ == nullptr) return;
    monitor_->disconnect(this);
    monitor_->kill();
    monitor_->waitForFinished(1000);
  }

  // Following starts at the first question; the answer is the one held from then on.
  bool Dark() const override {
    if (!following_) const_cast<DesktopColorScheme*>(this)->follow();
    return dark_;
  }

 public slots:
  void settingChanged(const QString& group, const QString& key, const QDBusVariant& value) {
    if (group != kNamespace || key != kKey) return;
    if (const auto dark = DarkFromValue(value.variant())) dark_ = *dark;
  }

 private:
  void follow() {
    following_ = true;
    if (bus_.isConnected()) {
      // Listened to before asking, so that a switch between the two is not missed. The slot's
      // value type must be known by then, or the connection quietly never delivers.
      qRegisterMetaType<QDBusVariant>();
      bus_.connect(kService, kPath, kSettings, QStringLiteral("SettingChanged"), this,
                   SLOT(settingChanged(QString, QString, QDBusVariant)));
      // The first answer is awaited: the group taken at start must already know it.
      if (const auto dark = askPortal()) {
        dark_ = *dark;
        return;
      }
    }
    followGnome();
  }

  // ReadOne where the portal has it, Read where it is older.
  std::optional<bool> askPortal() {
    for (const char* method : {"ReadOne", "Read"}) {
      QDBusMessage call =
          QDBusMessage::createMethodCall(kService, kPath, kSettings, QString::fromLatin1(method));
      call << kNamespace << kKey;
      const QDBusMessage answer = bus_.call(call, QDBus::Block, kAnswerMs);
      if (answer.type() == QDBusMessage::ReplyMessage && !answer.arguments().isEmpty()) {
        return DarkFromValue(answer.arguments().constFirst());
      }
      if (answer.errorName() != QLatin1String("org.freedesktop.DBus.Error.UnknownMethod")) break;
    }
    return std::nullopt;
  }

  void followGnome() {
    QProcess get;
    get.start(QStringLiteral("gsettings"), {QStringLiteral("get"), kGnomeSchema, kKey});
    if (!get.waitForFinished(kAnswerMs) || get.exitStatus() != QProcess::NormalExit ||
        get.exitCode() != 0)
      return;  // no gsettings, or no such key: not a GNOME of this age
    if (const auto dark = DarkFromGnome(get.readAllStandardOutput().trimmed().toStdString()))
      dark_ = *dark;
    monitor_ = std::make_unique<QProcess>();
    monitor_->setStandardErrorFile(QProcess::nullDevice());
    monitor_->setChildProcessModifier([parent = getpid()] { EndWithParent(parent); });
    connect(monitor_.get(), &QProcess::readyReadStandardOutput, this, [this] {
      while (monitor_->canReadLine()) {
        if (const auto dark = DarkFromGnome(monitor_->readLine().trimmed().toStdString()))
          dark_ = *dark;
      }
    });
    monitor_->start(QStringLiteral("gsettings"), {QStringLiteral("monitor"), kGnomeSchema, kKey});
  }

  QDBusConnection bus_;
  bool following_ = false;
  bool dark_ = false;
  std::unique_ptr<QProcess> monitor_;
};

}  // namespace

std::unique_ptr<ColorScheme> CreateDesktopColorScheme() {
  return std::make_unique<DesktopColorScheme>();
}

}  // namespace tapestra

#include "PortalColorScheme.moc"
