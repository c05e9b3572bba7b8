// The settings portal's colour scheme for the end-to-end tests: owns
// org.freedesktop.portal.Desktop on the session bus, answers ReadOne and Read of
// org.freedesktop.appearance color-scheme with the value given as its argument, and for every
// number read from standard input (one a line) takes it as the new value and signals
// SettingChanged, as the portal does when the desktop switches. Prints "ready" once it owns the
// name; exits 1 when it cannot.
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QSocketNotifier>
#include <cstdio>

#include "support/PortalSettings.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  tapestra::test::PortalSettings portal;
  portal.scheme = argc > 1 ? QByteArray(argv[1]).toUInt() : 0;
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.registerVirtualObject(tapestra::test::kPortalPath, &portal) ||
      !bus.registerService(tapestra::test::kPortalService))
    return 1;
  std::printf("ready\n");
  std::fflush(stdout);
  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  QString pending;
  QObject::connect(&input, &QSocketNotifier::activated, [&] {
    char buffer[64];
    const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n <= 0) {
      input.setEnabled(false);  // the writer went; keep answering
      return;
    }
    pending += QString::fromLatin1(buffer, static_cast<int>(n));
    for (qsizetype end; (end = pending.indexOf(u'\n')) >= 0; pending.remove(0, end + 1)) {
      portal.scheme = pending.left(end).trimmed().toUInt();
      bus.send(tapestra::test::SettingChanged(portal.scheme));
    }
  });
  return QCoreApplication::exec();
}
