#pragma once

// The one QApplication of a test or benchmark program, on the offscreen platform, so windows
// are made, shown and painted without a display.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <string>

namespace tapestra::test {

// Two monitors side by side, the primary one not at the origin of the desktop: the platform
// makes the screen at (0, 56) primary.
inline constexpr char kTwoScreens[] =
    R"({"screens": [{"name": "left", "x": 0, "y": 56, "width": 1920, "height": 1080},)"
    R"( {"name": "right", "x": 1920, "y": 0, "width": 1280, "height": 1024}]})";

// Made on the first call, with programName as its argv[0]; later calls return the same one.
// screens: the platform's screens in its configuration format (kTwoScreens); by default its
// one screen at the origin. Every test of a program must ask for the same screens.
inline QApplication& OffscreenApp(const char* programName, const char* screens = nullptr) {
  static std::string name = programName;
  static int argc = 1;
  static char* argv[] = {name.data(), nullptr};
  static QApplication* app = [screens] {
    QByteArray platform = "offscreen";
    const QString path = QDir::temp().filePath(QStringLiteral("%1-%2-screens.json")
                                                   .arg(QString::fromStdString(name))
                                                   .arg(QCoreApplication::applicationPid()));
    if (screens != nullptr) {
      QFile file(path);
      if (file.open(QIODevice::WriteOnly)) file.write(screens);
      platform += ":configfile=" + QFile::encodeName(path);
    }
    qputenv("QT_QPA_PLATFORM", platform);
    auto* made = new QApplication(argc, argv);
    QFile::remove(path);  // read while the platform starts
    return made;
  }();
  return *app;
}

}  // namespace tapestra::test
