// Runs the clock window alone on the running X server, the way the program will: the data
// folder from $XDG_CONFIG_HOME, the configuration read into the settings model, the clock and
// its backdrop created in that order and shown. For the end-to-end test, the idle measurement
// and screenshots.
//
// usage: clock_window_harness [--time HH:MM:SS] [--wallpaper PICTURE] [--hidden]
//   --time       a clock standing still at that time (screenshots); default the system clock
//   --wallpaper  sets the root window's wallpaper first, stretched over the screen
//   --hidden     creates the clock without showing it (the idle baseline)
//
// Reads commands from standard input, one a line: "show", "hide", "move on", "move off",
// "size N" (ClockSize N and ChangeSize), "backdrop N" (ClockTransparentValue N and
// ApplyBackdrop, as the settings dialog does), "second C" (ColorSec C, announced to nobody),
// "probe X Y" (whether the clock's point X,Y takes clicks), "writeini", "quit" (the exit
// command's saving, then the end). After the start and
// after each command it prints one line:
//   state geometry=L,T,W,H move=0|1 visible=0|1 backdrop=0|1 window=ID backdropwindow=ID
//         blending=NAME
// "probe" prints "probe X Y input=0|1" instead.

#include <QGuiApplication>
#include <QSocketNotifier>
#include <QStringList>
#include <cstdio>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>
// Qt before Xlib: Xlib's macros (Bool, Status, None) break Qt's headers.
#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

#include "clock/UnitClock.h"
#include "clock/UnitClockTransparent.h"
#include "core/Configuration.h"
#include "platform/desktop/DesktopBackends.h"
#include "platform/system/DataFolder.h"
#include "platform/widget/WidgetScreens.h"

namespace {

using namespace tapestra;

const char* kUsage =
    "usage: clock_window_harness [--time HH:MM:SS] [--wallpaper PICTURE] [--hidden]\n";

class StandingClock final : public Clock {
 public:
  explicit StandingClock(TDateTime at) : at_(at) {}
  TDateTime now() const override { return at_; }

 private:
  TDateTime at_;
};

class PrintedMessageBox final : public MessageBox {
 public:
  void error(const std::string& text) override {
    std::fprintf(stderr, "error: %s\n", text.c_str());
  }
  void warning(const std::string& text) override {
    std::fprintf(stderr, "warning: %s\n", text.c_str());
  }
  void information(const std::string& text) override {
    std::fprintf(stderr, "information: %s\n", text.c_str());
  }
};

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

void Report(TFormClock& clock, TFormClockTransparent& backdrop) {
  const QRect g = clock.Geometry();
  std::printf(
      "state geometry=%d,%d,%d,%d move=%d visible=%d backdrop=%d window=%llu backdropwindow=%llu "
      "blending=%s\n",
      g.x(), g.y(), g.width(), g.height(), clock.MoveMode() ? 1 : 0, clock.Visible() ? 1 : 0,
      backdrop.Visible() ? 1 : 0, clock.Window().nativeWindow(), backdrop.Window().nativeWindow(),
      Name(clock.Window().blending()));
  std::fflush(stdout);
}

// Whether the window's input shape holds the point, asked on a connection of our own.
bool TakesClicks(unsigned long long window, int x, int y) {
  Display* d = XOpenDisplay(nullptr);
  if (d == nullptr || window == 0) return false;
  int count = 0, ordering = 0;
  XRectangle* rects =
      XShapeGetRectangles(d, static_cast<Window>(window), ShapeInput, &count, &ordering);
  bool inside = false;
  for (int i = 0; i < count; ++i) {
    const XRectangle& r = rects[i];
    inside = inside || (x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height);
  }
  if (rects != nullptr) XFree(rects);
  XCloseDisplay(d);
  return inside;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  QString time, wallpaper;
  bool hidden = false;
  const QStringList args = app.arguments();
  for (int i = 1; i < args.size(); ++i) {
    const QString& a = args[i];
    if (a == QLatin1String("--time") && i + 1 < args.size()) {
      time = args[++i];
    } else if (a == QLatin1String("--wallpaper") && i + 1 < args.size()) {
      wallpaper = args[++i];
    } else if (a == QLatin1String("--hidden")) {
      hidden = true;
    } else {
      std::fputs(kUsage, stderr);
      return 2;
    }
  }

  // The monitors as the program knows them: the X11 desktop's.
  const std::unique_ptr<Desktop> desktop = CreateX11Desktop();
  SetWidgetMonitors([&desktop] { return desktop->monitors(); });
  if (!wallpaper.isEmpty()) {
    desktop->setPlacement(2, 0, 0, 0);  // stretched over the screen
    if (!desktop->setWallpaper(wallpaper.toStdString())) {
      std::fprintf(stderr, "cannot set the wallpaper %s\n", qPrintable(wallpaper));
      return 1;
    }
  }

  // The main window's part: the data folder and the settings model.
  Settings settings;
  settings.INIPath = DataFolderIn(GetAppDataPath());
  settings.INIFile = "tapestra.ini";
  PrepareDataFolder(settings.INIPath);
  MenuState menu;
  std::vector<std::string> pictures;
  ReadIni(IniFile(settings.INIPath + settings.INIFile), settings, menu, pictures);

  SystemClock systemClock;
  std::unique_ptr<Clock> standing;
  if (!time.isEmpty()) {
    const QStringList hms = time.split(u':');
    if (hms.size() != 3) {
      std::fputs(kUsage, stderr);
      return 2;
    }
    standing = std::make_unique<StandingClock>(
        EncodeDateTime({2024, 5, 1, hms[0].toInt(), hms[1].toInt(), hms[2].toInt(), 0}));
  }
  PrintedMessageBox box;
  auto FormClock = std::make_unique<TFormClock>(settings, standing ? *standing : systemClock, box);
  auto FormClockTransparent = std::make_unique<TFormClockTransparent>(*FormClock, settings);
  FormClock->onClosed = [&] { Report(*FormClock, *FormClockTransparent); };
  if (!hidden) FormClock->Show();
  Report(*FormClock, *FormClockTransparent);

  QSocketNotifier input(0, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
    // Lines that came together wait in the stream's buffer, where the notifier cannot see them.
    do {
      std::string line;
      if (!std::getline(std::cin, line) || line == "quit") {
        if (FormClock->Visible()) FormClock->SaveOnExit();
        input.setEnabled(false);
        app.quit();
        return;
      }
      std::istringstream words(line);
      std::string command, arg;
      words >> command >> arg;
      if (command == "show") {
        FormClock->Show();
      } else if (command == "hide") {
        FormClock->Hide();
      } else if (command == "move") {
        FormClock->SetMoveMode(arg == "on");
      } else if (command == "size") {
        settings.ClockSize = std::stoi(arg);
        FormClock->ChangeSize();
      } else if (command == "backdrop") {
        settings.ClockTransparentValue = static_cast<std::uint8_t>(std::stoi(arg));
        FormClock->ApplyBackdrop();
      } else if (command == "second") {
        settings.ColorSec = std::stoi(arg);
      } else if (command == "writeini") {
        FormClock->WriteIni();
      } else if (command == "probe") {
        int y = 0;
        words >> y;
        const int x = std::stoi(arg);
        std::printf("probe %d %d input=%d\n", x, y,
                    TakesClicks(FormClock->Window().nativeWindow(), x, y) ? 1 : 0);
        std::fflush(stdout);
        continue;
      }
      Report(*FormClock, *FormClockTransparent);
    } while (std::cin.rdbuf()->in_avail() > 0);
  });
  const int status = QGuiApplication::exec();
  FormClockTransparent.reset();
  FormClock.reset();
  return status;
}
