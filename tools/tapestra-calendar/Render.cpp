// The calendar drawn offscreen with Qt and saved as PNG.
#include "tapestra-calendar/Render.h"

#include <QGuiApplication>
#include <QImage>
#include <iostream>
#include <vector>

#include "calendar/CalendarDrawing.h"
#include "calendar/CalendarLook.h"
#include "core/Configuration.h"
#include "platform/canvas/QImageCanvas.h"
#include "platform/system/IniFile.h"

namespace tapestra {

int Render(int argc, char** argv, TDateTime today, int width, int height, const std::string& out,
           const std::string& iniPath) {
  // Settings, SpecialDays and Calendar as the program reads them; no file, the defaults.
  const IniFile ini = iniPath.empty() ? IniFile::FromContent("", "") : IniFile(iniPath);
  Settings settings;
  MenuState menu;
  std::vector<std::string> pictures;
  ReadIni(ini, settings, menu, pictures);
  // Only the look is used here; the screen size would give the window's default place.
  const CalendarLook look = ReadCalendarSection(ini, {0, 0, width, height}).look;

  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QImageCanvas canvas(width, height);
  const CalendarDrawing drawing = SetCalendar(canvas, today, look, CalendarOptionsFrom(settings));
  if (!canvas.FlattenedOverWhite().save(QString::fromStdString(out), "PNG")) {
    std::cerr << "tapestra-calendar: cannot write " << out << '\n';
    return 1;
  }
  std::cout << "weeks " << static_cast<int>(drawing.Weeks) << '\n';
  if (drawing.bad) {
    std::cerr << drawing.bad->message << '\n';
    return 1;
  }
  return 0;
}

}  // namespace tapestra
