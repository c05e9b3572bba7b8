// tapestra-clock: the desktop clock's hand shapes, hand positions and pictures from the
// command line, without a display.
//
//   tapestra-clock hands [--hands FILE]
//   tapestra-clock points HH:MM:SS [--ini FILE] [--hands FILE]
//   tapestra-clock render HH:MM:SS OUT.png [--ini FILE] [--hands FILE]
//   tapestra-clock dial N OUT.png
//
// render and dial draw with Qt; a build without Qt has hands and points only (Pictures.h).
// Without --hands the Hands.dat shipped with the program is read; without --ini every
// setting has its default. Exit status 0 when the command ran, 1 when it could not do its
// work (a picture not written, no dial with that number), 2 for a malformed command.

#include <charconv>
#include <cstdlib>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "clock/ClockDrawing.h"
#include "clock/ClockSettings.h"
#include "clock/HandsData.h"
#include "core/Configuration.h"
#include "platform/system/IniFile.h"
#include "tapestra-clock/Pictures.h"

namespace {

using namespace tapestra;

constexpr const char* kUsage =
    "usage:\n"
    "  tapestra-clock hands [--hands FILE]\n"
    "  tapestra-clock points HH:MM:SS [--ini FILE] [--hands FILE]\n"
    "  tapestra-clock render HH:MM:SS OUT.png [--ini FILE] [--hands FILE]\n"
    "  tapestra-clock dial N OUT.png\n";

int Usage(const std::string& why) {
  std::cerr << "tapestra-clock: " << why << "\n" << kUsage;
  return 2;
}

int Failure(const std::string& why) {
  std::cerr << "tapestra-clock: " << why << "\n";
  return 1;
}

// The shortest text that reads back as the same double, independent of the locale.
std::string Number(double value) {
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

std::optional<int> ParseWhole(std::string_view text, int low, int high) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || ptr != end || value < low || value > high) {
    return std::nullopt;
  }
  return value;
}

struct Time {
  int hour = 0, minute = 0, second = 0;
};

std::optional<Time> ParseTime(std::string_view text) {
  // One or two digits each: 9:05:00 and 09:05:00 alike.
  const std::size_t first = text.find(':');
  const std::size_t second = first == std::string_view::npos ? first : text.find(':', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  const auto part = [](std::string_view p, int high) -> std::optional<int> {
    if (p.empty() || p.size() > 2) return std::nullopt;
    return ParseWhole(p, 0, high);
  };
  const auto h = part(text.substr(0, first), 23);
  const auto m = part(text.substr(first + 1, second - first - 1), 59);
  const auto s = part(text.substr(second + 1), 59);
  if (!h || !m || !s) return std::nullopt;
  return Time{*h, *m, *s};
}

// Positional arguments and --name value options; false for an unknown or valueless option.
struct Arguments {
  std::vector<std::string> positional;
  std::map<std::string, std::string> options;
};

bool Split(const std::vector<std::string>& args, const std::vector<std::string>& allowed,
           Arguments& out, std::string& why) {
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a.rfind("--", 0) != 0) {
      out.positional.push_back(a);
      continue;
    }
    bool known = false;
    for (const std::string& name : allowed) known = known || a == name;
    if (!known) {
      why = "unknown option " + a;
      return false;
    }
    if (i + 1 >= args.size()) {
      why = a + " needs a value";
      return false;
    }
    out.options[a] = args[++i];
  }
  return true;
}

IniFile HandsFile(const Arguments& a) {
  const auto it = a.options.find("--hands");
  if (it != a.options.end()) return IniFile(it->second);
  return IniFile::FromContent({}, kShippedHands);
}

ClockLook LookFrom(const Arguments& a) {
  Settings settings;
  const auto it = a.options.find("--ini");
  if (it != a.options.end()) {
    MenuState menu;
    std::vector<std::string> pictures;
    ReadIni(IniFile(it->second), settings, menu, pictures);
  }
  return ClockLookFrom(settings);
}

void PrintPoints(const char* name, const std::vector<CanvasPoint>& points) {
  std::cout << name;
  for (const CanvasPoint& p : points) std::cout << ' ' << p.x << ',' << p.y;
  std::cout << '\n';
}

int Hands(const Arguments& a) {
  if (!a.positional.empty()) return Usage("hands takes no further arguments");
  const IniFile file = HandsFile(a);
  const HandTables t = ReadHandsData(file);
  std::cout << "count " << CountHands(file) << '\n';
  const auto outline = [](const char* name, const HandOutline& points) {
    std::cout << name;
    for (const RECHand& p : points) std::cout << ' ' << Number(p.RAD) << ',' << Number(p.LEN);
    std::cout << '\n';
  };
  for (int i = 0; i < t.Count(); ++i) {
    const auto k = static_cast<std::size_t>(i);
    std::cout << "type " << i << " cap " << Number(t.ARCTR[k]) << '\n';
    outline("H", t.ARHandH[k]);
    outline("M", t.ARHandM[k]);
    outline("S", t.ARHandS[k]);
  }
  return 0;
}

int Points(const Arguments& a) {
  if (a.positional.size() != 1) return Usage("points takes one time, HH:MM:SS");
  const auto time = ParseTime(a.positional[0]);
  if (!time) return Usage("not a time: " + a.positional[0]);
  const ClockLook look = LookFrom(a);
  ClockFace face(ReadHandsData(HandsFile(a)));
  face.SetClientSize(look.ClockSize, look.ClockSize);
  PrintPoints("hour", face.HourPositions(HourHandValue(time->hour, time->minute), look));
  PrintPoints("minute", face.MinutePositions(time->minute, look));
  PrintPoints("second", face.SecondPositions(time->second, look));
  if (const auto cap = face.Cap(look)) {
    std::cout << "cap " << cap->left << ',' << cap->top << ',' << cap->right << ',' << cap->bottom
              << '\n';
  }
  const DigitBox& box = face.Digit();
  std::cout << "digit " << box.left << ',' << box.top << ',' << box.width << ',' << box.height
            << '\n';
  return 0;
}

int Render(const Arguments& a) {
  if (a.positional.size() != 2) return Usage("render takes a time and an output file");
  const auto time = ParseTime(a.positional[0]);
  if (!time) return Usage("not a time: " + a.positional[0]);
  if (!PicturesAvailable()) return Usage("render needs the Qt build");
  const std::string& out = a.positional[1];
  if (!SaveClockPicture(ReadHandsData(HandsFile(a)), LookFrom(a), time->hour, time->minute,
                        time->second, out)) {
    return Failure("cannot write " + out);
  }
  return 0;
}

int Dial(const Arguments& a) {
  if (a.positional.size() != 2) return Usage("dial takes a number and an output file");
  const auto number = ParseWhole(a.positional[0], INT32_MIN, INT32_MAX);
  if (!number) return Usage("not a number: " + a.positional[0]);
  if (!PicturesAvailable()) return Usage("dial needs the Qt build");
  const std::string& out = a.positional[1];
  switch (SaveDialFace(*number, out)) {
    case DialSaved::Saved:
      return 0;
    case DialSaved::NoSuchDial:
      return Failure("no dial face " + a.positional[0] + " (there are 1 to 21)");
    case DialSaved::NotWritten:
      break;
  }
  return Failure("cannot write " + out);
}

int Run(const std::vector<std::string>& args) {
  if (args.empty()) return Usage("no command");
  const std::string& command = args[0];
  Arguments a;
  std::string why;
  if (command == "hands") {
    if (!Split(args, {"--hands"}, a, why)) return Usage(why);
    return Hands(a);
  }
  if (command == "points" || command == "render") {
    if (!Split(args, {"--ini", "--hands"}, a, why)) return Usage(why);
    return command == "points" ? Points(a) : Render(a);
  }
  if (command == "dial") {
    if (!Split(args, {}, a, why)) return Usage(why);
    return Dial(a);
  }
  return Usage("unknown command " + command);
}

}  // namespace

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  StartPictures(argc, argv);
  return Run(std::vector<std::string>(argv + 1, argv + argc));
}
