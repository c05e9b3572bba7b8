#include "platform/qt/QtPlatformChoice.h"

#include <QByteArray>
#include <QtGlobal>

namespace tapestra {
namespace {

std::string_view View(const QByteArray& bytes) {
  return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

}  // namespace

void ChooseQtPlatform() {
  const QByteArray qtPlatform = qgetenv("QT_QPA_PLATFORM");
  const QByteArray waylandDisplay = qgetenv("WAYLAND_DISPLAY");
  const QByteArray sessionType = qgetenv("XDG_SESSION_TYPE");
  const std::string_view chosen =
      QtPlatformForSession({View(qtPlatform), View(waylandDisplay), View(sessionType)});
  if (!chosen.empty()) qputenv("QT_QPA_PLATFORM", QByteArray(chosen.data(), chosen.size()));
}

}  // namespace tapestra
