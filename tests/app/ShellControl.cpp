// A user's hands and eyes in a GNOME Shell session, for the GNOME test:
//   shell_control screenshot FILE    what the shell shows, as a PNG in FILE
//   shell_control keys KEYSYM...     each key (an X keysym, e.g. 0xff09 for Tab) pressed and
//                                    released, as from a keyboard, on the focused window
// The shell only answers a screenshot caller that owns the screenshot tool's name, so this
// takes it first; keys go through the compositor's remote desktop session, which ends with
// the connection that made it. Exit status 0 on success, 1 otherwise (why on standard error).
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QFileInfo>
#include <QStringList>
#include <cstdio>

namespace {

const QString kRemote = QStringLiteral("org.gnome.Mutter.RemoteDesktop");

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
  const QDBusMessage reply =
      Call(QStringLiteral("org.gnome.Shell.Screenshot"),
           QStringLiteral("/org/gnome/Shell/Screenshot"),
           QStringLiteral("org.gnome.Shell.Screenshot"), QStringLiteral("Screenshot"),
           {false, false, QFileInfo(file).absoluteFilePath()});
  if (Failed(reply, "screenshot")) return 1;
  return reply.arguments().value(0).toBool() ? 0 : 1;
}

int Keys(const QStringList& keysyms) {
  const QDBusMessage made = Call(kRemote, QStringLiteral("/org/gnome/Mutter/RemoteDesktop"),
                                 kRemote, QStringLiteral("CreateSession"));
  if (Failed(made, "remote desktop session")) return 1;
  const QString session = made.arguments().value(0).value<QDBusObjectPath>().path();
  const QString interface = kRemote + QStringLiteral(".Session");
  if (Failed(Call(kRemote, session, interface, QStringLiteral("Start")), "start")) return 1;
  for (const QString& keysym : keysyms) {
    bool ok = false;
    const uint code = keysym.toUInt(&ok, 0);
    if (!ok) {
      std::fprintf(stderr, "shell_control: not a keysym: %s\n", qPrintable(keysym));
      return 1;
    }
    for (const bool pressed : {true, false}) {
      if (Failed(Call(kRemote, session, interface, QStringLiteral("NotifyKeyboardKeysym"),
                      {code, pressed}),
                 "key")) {
        return 1;
      }
    }
  }
  Call(kRemote, session, interface, QStringLiteral("Stop"));
  return 0;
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
  if (command == QStringLiteral("keys") && !args.isEmpty()) return Keys(args);
  std::fprintf(stderr, "usage: shell_control screenshot FILE | keys KEYSYM...\n");
  return 1;
}
