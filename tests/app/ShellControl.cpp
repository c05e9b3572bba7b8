// A user's hands and eyes in a GNOME Shell session, for the GNOME test:
//   shell_control screenshot FILE    what the shell shows, as a PNG in FILE
//   shell_control click X Y          the pointer to X,Y and its left button pressed and
//                                    released, as a user's click
// The shell only answers a screenshot caller that owns the screenshot tool's name, so this
// takes it first. The click goes through a remote desktop session of the compositor.
// Exit status 0 on success, 1 otherwise (why on standard error).
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QFileInfo>
#include <QStringList>
#include <QThread>
#include <cstdio>
#include <utility>

namespace {

const QString kRemote = QStringLiteral("org.gnome.Mutter.RemoteDesktop");
const QString kSession = kRemote + QStringLiteral(".Session");
constexpr int kLeftButton = 0x110;  // the kernel's BTN_LEFT

// The call's reply, or an error message of its own when it failed.
QDBusMessage Call(const QString& service, const QString& path, const QString& interface,
                  const QString& method, const QVariantList& args = {}) {
  QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, method);
  call.setArguments(args);
  return QDBusConnection::sessionBus().call(call, QDBus::Block, 10000);
}

bool Failed(const QDBusMessage& reply, const char* what) {
  if (reply.type() == QDBusMessage::ReplyMessage) return false;
  std::fprintf(stderr, "shell_control: %s: %s\n", what, qPrintable(reply.errorMessage()));
  return true;
}

int Screenshot(const QString& file) {
  QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
  if (bus->registerService(QStringLiteral("org.gnome.Screenshot")).value() !=
      QDBusConnectionInterface::ServiceRegistered) {
    std::fprintf(stderr, "shell_control: the screenshot tool's name is taken\n");
    return 1;
  }
  const QDBusMessage reply = Call(
      QStringLiteral("org.gnome.Shell.Screenshot"), QStringLiteral("/org/gnome/Shell/Screenshot"),
      QStringLiteral("org.gnome.Shell.Screenshot"), QStringLiteral("Screenshot"),
      {false, false, QFileInfo(file).absoluteFilePath()});
  if (Failed(reply, "screenshot")) return 1;
  return reply.arguments().value(0).toBool() ? 0 : 1;
}

// A remote desktop session of this connection, started; empty when it failed.
QString StartSession() {
  const QDBusMessage made = Call(kRemote, QStringLiteral("/org/gnome/Mutter/RemoteDesktop"),
                                 kRemote, QStringLiteral("CreateSession"));
  if (Failed(made, "remote desktop session")) return {};
  const QString session = made.arguments().value(0).value<QDBusObjectPath>().path();
  if (Failed(Call(kRemote, session, kSession, QStringLiteral("Start")), "start")) return {};
  return session;
}

class Input {
 public:
  // A headless seat has a pointer only while a session lends it its own: the windows are told
  // so, and given a moment to take it, before the first click.
  explicit Input(QString session) : session_(std::move(session)) {
    notify("NotifyPointerMotionRelative", {-1.0, -1.0});
    QThread::msleep(1000);
  }
  ~Input() { Call(kRemote, session_, kSession, QStringLiteral("Stop")); }

  // Moves by relative steps: absolute moves need a screen cast stream, which a headless shell
  // without PipeWire lacks. The far push to the top left corner makes the steps absolute.
  bool click(double x, double y) {
    return notify("NotifyPointerMotionRelative", {-100000.0, -100000.0}) &&
           notify("NotifyPointerMotionRelative", {x, y}) &&
           notify("NotifyPointerButton", {kLeftButton, true}) &&
           notify("NotifyPointerButton", {kLeftButton, false});
  }

 private:
  bool notify(const char* method, const QVariantList& args) {
    return !Failed(Call(kRemote, session_, kSession, QString::fromLatin1(method), args), method);
  }
  QString session_;
};

int Click(const QString& x, const QString& y) {
  bool xOk = false, yOk = false;
  const double atX = x.toDouble(&xOk), atY = y.toDouble(&yOk);
  if (!xOk || !yOk) {
    std::fprintf(stderr, "shell_control: not a place: %s %s\n", qPrintable(x), qPrintable(y));
    return 1;
  }
  const QString session = StartSession();
  if (session.isEmpty()) return 1;
  Input input(session);
  return input.click(atX, atY) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QStringList args = app.arguments().mid(1);
  if (!QDBusConnection::sessionBus().isConnected()) {
    std::fprintf(stderr, "shell_control: no session bus\n");
    return 1;
  }
  const QString command = args.isEmpty() ? QString() : args.takeFirst();
  if (command == QStringLiteral("screenshot") && args.size() == 1) return Screenshot(args[0]);
  if (command == QStringLiteral("click") && args.size() == 2) return Click(args[0], args[1]);
  std::fprintf(stderr, "usage: shell_control screenshot FILE | click X Y\n");
  return 1;
}
