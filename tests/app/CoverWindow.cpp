// An ordinary window of one flat colour (the first argument) titled "cover": what the Wayland
// tests lay over a desktop widget to see that the widget lies below ordinary windows.

#include <QApplication>
#include <QColor>
#include <QPalette>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle(QStringLiteral("cover"));
  QPalette palette;
  palette.setColor(QPalette::Window, QColor(QString::fromLocal8Bit(argc > 1 ? argv[1] : "white")));
  window.setPalette(palette);
  window.setAutoFillBackground(true);
  // As large as the desktop lets it be, where a window is not tiled anyway.
  window.showMaximized();
  return QApplication::exec();
}
