// The clock tool's pictures with Qt, offscreen.
#include "tapestra-clock/Pictures.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <memory>

#include "clock/ClockDrawing.h"
#include "clock/ClockPictures.h"

namespace tapestra {

void StartPictures(int argc, char** argv) {
  // Offscreen unless told otherwise: the tool never needs a display. Fonts need the
  // application object; the offscreen platform's note about a missing runtime folder (the
  // tool makes no use of one) is not for the tool's user.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static QtMessageHandler previous = qInstallMessageHandler(
      [](QtMsgType type, const QMessageLogContext& context, const QString& message) {
        if (message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set"))) return;
        previous(type, context, message);
      });
  static int args = argc;
  static std::unique_ptr<QGuiApplication> app = std::make_unique<QGuiApplication>(args, argv);
}

bool PicturesAvailable() {
  return true;
}

bool SaveClockPicture(const HandTables& hands, const ClockLook& look, int hour, int minute,
                      int second, const std::string& out) {
  ClockLayers layers(hands, look);
  layers.DrawAll(hour, minute, second);
  // The clock on a white desktop: white where nothing is drawn.
  QImage picture(look.ClockSize, look.ClockSize, QImage::Format_RGB888);
  picture.fill(Qt::white);
  {
    QPainter painter(&picture);
    painter.drawImage(0, 0, layers.Composed());
  }
  return picture.save(QString::fromStdString(out), "PNG");
}

DialSaved SaveDialFace(int number, const std::string& out) {
  const QImage frame = GetFrame(number);
  if (frame.isNull()) return DialSaved::NoSuchDial;
  return frame.save(QString::fromStdString(out), "PNG") ? DialSaved::Saved : DialSaved::NotWritten;
}

}  // namespace tapestra
