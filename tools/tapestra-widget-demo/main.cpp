// Shows a desktop widget with anti-aliased text (and optionally a backdrop) through the
// widget layer, for looking at it on a real X server and for driving it from scripts.
//
// Reads commands from standard input, one a line: "move" toggles move mode, "quit" ends;
// after the start and after each command it prints "blending NAME", "frame BAR TITLE",
// "geometry LEFT TOP WIDTH HEIGHT", "move 0|1" and "window ID" (the widget's native window).

#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QStringList>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <thread>

#include "platform/desktop/DesktopBackends.h"
#include "platform/widget/DesktopWidgetWindow.h"

namespace {

using tapestra::DesktopBackdropWindow;
using tapestra::DesktopWidgetWindow;
using tapestra::WidgetBlending;

const char* kUsage =
    "usage: tapestra-widget-demo [--place X,Y,W,H] [--color RRGGBB]\n"
    "         [--backdrop RRGGBB:PERCENT] [--disc PERCENT] [--wallpaper PICTURE]\n"
    "         [--move] [--opaque-move]\n";

// A month page: a title, the weekday row and the days, in the colours of a calendar, drawn
// anti-aliased on a see-through picture.
QImage MonthPicture(const QSize& size, const QColor& ink) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::TextAntialiasing);
  p.setRenderHint(QPainter::Antialiasing);
  const int rows = 8;
  const double rowH = size.height() / static_cast<double>(rows);
  const double colW = size.width() / 7.0;
  QFont font(QStringLiteral("Noto Sans CJK JP"));
  font.setPixelSize(std::max(6, static_cast<int>(rowH * 0.7)));
  font.setBold(true);
  p.setFont(font);
  p.setPen(ink);
  p.drawText(QRectF(0, 0, size.width(), rowH), Qt::AlignCenter,
             QStringLiteral("2025年 5月  令和7年"));
  const QStringList names = {QStringLiteral("日"), QStringLiteral("月"), QStringLiteral("火"),
                             QStringLiteral("水"), QStringLiteral("木"), QStringLiteral("金"),
                             QStringLiteral("土")};
  font.setPixelSize(std::max(6, static_cast<int>(rowH * 0.6)));
  p.setFont(font);
  for (int c = 0; c < 7; ++c) {
    p.setPen(c == 0 ? QColor(255, 0, 0) : c == 6 ? QColor(0, 0, 255) : QColor(0, 0, 128));
    p.drawText(QRectF(c * colW, rowH, colW, rowH), Qt::AlignCenter, names[c]);
  }
  // May 2025 starts on a Thursday.
  for (int day = 1; day <= 31; ++day) {
    const int cell = day + 3;
    const int c = cell % 7, r = cell / 7;
    const bool holiday = day == 3 || day == 4 || day == 5 || day == 6;
    p.setPen(holiday || c == 0 ? QColor(255, 0, 0) : c == 6 ? QColor(0, 0, 255) : ink);
    p.drawText(QRectF(c * colW, (r + 2) * rowH, colW, rowH), Qt::AlignCenter, QString::number(day));
    if (day == 15) {
      p.setPen(QPen(QColor(255, 140, 0), 2));
      p.setBrush(Qt::NoBrush);
      p.drawRect(QRectF(c * colW + 2, (r + 2) * rowH + 1, colW - 4, rowH - 2));
    }
  }
  return image;
}

// A white disc touching the picture's edges, with a soft rim, on see-through.
QImage DiscPicture(int side) {
  QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  p.drawEllipse(QRectF(0.5, 0.5, side - 1, side - 1));
  return image;
}

const char* Name(WidgetBlending b) {
  switch (b) {
    case WidgetBlending::PerPixelAlpha:
      return "per-pixel-alpha";
    case WidgetBlending::OverWallpaper:
      return "over-wallpaper";
    case WidgetBlending::HardEdge:
      return "hard-edge";
    case WidgetBlending::Offscreen:
      return "offscreen";
  }
  return "?";
}

void Report(const DesktopWidgetWindow& widget) {
  const QRect g = widget.geometry();
  const tapestra::WidgetFrame f = DesktopWidgetWindow::Frame();
  std::printf("blending %s\nframe %d %d\ngeometry %d %d %d %d\nmove %d\nwindow %llu\n",
              Name(widget.blending()), f.barWidth, f.titleBarHeight, g.x(), g.y(), g.width(),
              g.height(), widget.moveMode() ? 1 : 0,
              static_cast<unsigned long long>(widget.nativeWindow()));
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  QRect geometry(100, 100, 420, 260);
  QColor ink(0, 0, 0);
  QColor backdropColor;
  int backdropPercent = 100, discPercent = 100;
  QString wallpaper;
  bool move = false, opaqueMove = false;
  const QStringList args = app.arguments();
  for (int i = 1; i < args.size(); ++i) {
    const QString& a = args[i];
    const bool hasValue = i + 1 < args.size();
    if (a == QLatin1String("--place") && hasValue) {
      const QStringList n = args[++i].split(u',');
      if (n.size() != 4) {
        std::fputs(kUsage, stderr);
        return 2;
      }
      geometry = QRect(n[0].toInt(), n[1].toInt(), n[2].toInt(), n[3].toInt());
    } else if (a == QLatin1String("--color") && hasValue) {
      ink = QColor(u'#' + args[++i]);
    } else if (a == QLatin1String("--backdrop") && hasValue) {
      const QStringList v = args[++i].split(u':');
      if (v.size() != 2) {
        std::fputs(kUsage, stderr);
        return 2;
      }
      backdropColor = QColor(u'#' + v[0]);
      backdropPercent = v[1].toInt();
    } else if (a == QLatin1String("--disc") && hasValue) {
      discPercent = args[++i].toInt();
    } else if (a == QLatin1String("--wallpaper") && hasValue) {
      wallpaper = args[++i];
    } else if (a == QLatin1String("--move")) {
      move = true;
    } else if (a == QLatin1String("--opaque-move")) {
      opaqueMove = true;
    } else {
      std::fputs(kUsage, stderr);
      return 2;
    }
  }

  if (!wallpaper.isEmpty()) {
#ifdef Q_OS_WIN
    auto desktop = tapestra::CreateDesktopForSession();
#else
    auto desktop = tapestra::CreateX11Desktop();
#endif
    desktop->setPlacement(2, 0, 0, 0);  // stretched over the screen
    if (!desktop->setWallpaper(wallpaper.toStdString())) {
      std::fprintf(stderr, "cannot set the wallpaper %s\n", qPrintable(wallpaper));
    }
  }

  std::unique_ptr<DesktopBackdropWindow> backdrop;
  if (backdropColor.isValid() && backdropPercent < 100) {
    backdrop = DesktopBackdropWindow::Create();
    backdrop->setColor(backdropColor);
    backdrop->setOpacity(backdropPercent * 255 / 100);
    backdrop->setGeometry(geometry);
  } else if (discPercent < 100) {
    const int side = std::min(geometry.width(), geometry.height());
    backdrop = DesktopBackdropWindow::Create();
    backdrop->setPicture(DiscPicture(128));
    backdrop->setOpacity(discPercent * 255 / 100);
    backdrop->setGeometry(QRect(geometry.topLeft(), QSize(side, side)));
  }

  auto widget = DesktopWidgetWindow::Create(QStringLiteral("FormDemo"));
  widget->setBackdrop(backdrop.get());
  widget->setGeometry(geometry);
  widget->setPicture(MonthPicture(geometry.size(), ink));
  DesktopWidgetWindow* w = widget.get();
  widget->onResized = [w, ink](const QSize& size) { w->setPicture(MonthPicture(size, ink)); };
  widget->onMoved = [](const QRect&) {};
  if (backdrop) backdrop->show();
  widget->show();

  const auto toggleMove = [&] {
    const bool on = !w->moveMode();
    if (on && backdrop) backdrop->hide();
    w->setMoveMode(on);
    w->setSeeThrough(!(on && opaqueMove));
    if (!on && backdrop) {
      backdrop->setGeometry(QRect(w->geometry().topLeft(), backdrop->geometry().size()));
      backdrop->show();
    }
  };
  if (move) toggleMove();
  Report(*widget);

  // Standard input is read on a thread of its own (a console or pipe cannot be watched by
  // the event loop on every system); each line is handled on the GUI thread.
  std::thread([&app, &toggleMove, &widget] {
    std::string line;
    while (std::getline(std::cin, line) && line != "quit") {
      QMetaObject::invokeMethod(&app, [&toggleMove, &widget, line] {
        if (line == "move") toggleMove();
        Report(*widget);
      });
    }
    QMetaObject::invokeMethod(&app, &QCoreApplication::quit);
  }).detach();
  return app.exec();
}
