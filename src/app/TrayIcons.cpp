#include "app/TrayIcons.h"

#include <QString>

namespace tapestra {

QIcon MakeTrayIcon(int index) {
  // The same pictures as the installed application icon, rendered from its SVG sources.
  const QString name = index == 1 ? QStringLiteral("tapestra") : QStringLiteral("tapestra-off");
  QIcon icon;
  for (int size : {16, 22, 24, 32, 48, 64}) {
    icon.addFile(QStringLiteral(":/icons/%1-%2.png").arg(name).arg(size), QSize(size, size));
  }
  return icon;
}

}  // namespace tapestra
