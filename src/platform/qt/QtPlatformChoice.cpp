#include "platform/qt/QtPlatformChoice.h"

#include <QByteArray>
#include <QtGlobal>

namespace tapestra {
#ifndef Q_OS_WIN
namespace {

std::string_view View(const QByteArray& bytes) {
  return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

}  // namespace
#endif

void ChooseQtPlatform() {
  // Windows has one platform; Wine hands the Unix session's variables on, which must not count.
#ifndef Q_OS_WIN
  const QByteArray qtPlatform = qgetenv("QT_QPA_PLATFORM");
  const QByteArray waylandDisplay = qgetenv("WAYLAND_DISPLAY");
  const QByteArray sessionType = qgetenv("XDG_SESSION_TYPE");
  const std::string_view chosen =
      QtPlatformForSession({View(qtPlatform), View(waylandDisplay), View(sessionType)});
  if (!chosen.empty()) qputenv("QT_QPA_PLATFORM", QByteArray(chosen.data(), chosen.size()));
#endif
}

}  // namespace tapestra
