#include "platform/desktop/DesktopCommands.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>

namespace tapestra {

namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// Doubles in the C locale whatever the user's locale, shortest form that reads back.
std::string FormatDouble(double v) {
  std::array<char, 32> buf{};
  const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), v);
  std::string s(buf.data(), r.ptr);
  if (s.find_first_of(".e") == std::string::npos) s += ".0";
  return s;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<DesktopKind> DesktopKindFromXdgCurrentDesktop(std::string_view value) {
  while (!value.empty()) {
    const std::size_t colon = value.find(':');
    const std::string name = Lower(value.substr(0, colon));
    value = colon == std::string_view::npos ? std::string_view{} : value.substr(colon + 1);
    if (name == "gnome" || name == "ubuntu" || name == "unity" || name == "budgie" ||
        name == "gnome-classic") {
      return DesktopKind::Gnome;
    }
    if (name == "cinnamon" || name == "x-cinnamon") return DesktopKind::Cinnamon;
    if (name == "mate") return DesktopKind::Mate;
    if (name == "xfce") return DesktopKind::Xfce;
    if (name == "kde") return DesktopKind::Kde;
    if (name == "lxqt") return DesktopKind::Lxqt;
    if (name == "sway") return DesktopKind::Sway;
    if (name == "hyprland" || name == "labwc" || name == "wayfire" || name == "river") {
      return DesktopKind::Wlroots;
    }
  }
  return std::nullopt;
}

std::optional<DesktopKind> DesktopKindFromName(std::string_view name) {
  const std::string n = Lower(name);
  for (DesktopKind k :
       {DesktopKind::X11, DesktopKind::Gnome, DesktopKind::Cinnamon, DesktopKind::Mate,
        DesktopKind::Xfce, DesktopKind::Kde, DesktopKind::Lxqt, DesktopKind::Sway,
        DesktopKind::Wlroots, DesktopKind::Portal, DesktopKind::Record}) {
    if (n == DesktopKindName(k)) return k;
  }
  return std::nullopt;
}

std::optional<DesktopKind> DesktopKindFromSession(const SessionFacts& facts) {
  if (!facts.swaySocket.empty()) return DesktopKind::Sway;
  const std::optional<DesktopKind> named = DesktopKindFromXdgCurrentDesktop(facts.currentDesktop);
  if (named == DesktopKind::Wlroots && !facts.wayland) return std::nullopt;
  return named;
}

DesktopKind FallbackDesktopKind(bool wayland) {
  return wayland ? DesktopKind::Portal : DesktopKind::X11;
}

std::optional<DesktopKind> DesktopKindFromWindowManager(std::string_view name) {
  const std::string n = Lower(name);
  if (n == "xfwm4") return DesktopKind::Xfce;
  if (n == "kwin" || n == "kwin_x11") return DesktopKind::Kde;
  if (n == "muffin" || n == "mutter (muffin)") return DesktopKind::Cinnamon;
  if (n == "mutter" || n == "gnome shell" || n.starts_with("mutter (")) return DesktopKind::Gnome;
  if (n == "marco" || n == "metacity (marco)") return DesktopKind::Mate;
  return std::nullopt;
}

const char* DesktopKindName(DesktopKind kind) {
  switch (kind) {
    case DesktopKind::X11:
      return "x11";
    case DesktopKind::Gnome:
      return "gnome";
    case DesktopKind::Cinnamon:
      return "cinnamon";
    case DesktopKind::Mate:
      return "mate";
    case DesktopKind::Xfce:
      return "xfce";
    case DesktopKind::Kde:
      return "kde";
    case DesktopKind::Lxqt:
      return "lxqt";
    case DesktopKind::Sway:
      return "sway";
    case DesktopKind::Wlroots:
      return "wlroots";
    case DesktopKind::Portal:
      return "portal";
    case DesktopKind::Record:
      return "record";
  }
  return "x11";
}

std::string ColourHex(TColor color) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%02x%02x%02x", RedOf(color), GreenOf(color), BlueOf(color));
  return buf;
}

bool ParseColourHex(std::string_view text, TColor& color) {
  if (text.size() != 7 && text.size() != 13) return false;
  if (text[0] != '#') return false;
  const std::size_t digits = (text.size() - 1) / 3;  // 2 or 4 per channel
  int channel[3];
  for (int c = 0; c < 3; ++c) {
    int v = 0;
    for (std::size_t i = 0; i < digits; ++i) {
      const int d = HexDigit(text[1 + c * digits + i]);
      if (d < 0) return false;
      v = v * 16 + d;
    }
    // Of a 16-bit channel only the high byte counts.
    channel[c] = digits == 4 ? v >> 8 : v;
  }
  color = MakeColor(static_cast<std::uint8_t>(channel[0]), static_cast<std::uint8_t>(channel[1]),
                    static_cast<std::uint8_t>(channel[2]));
  return true;
}

const char* GnomePictureOptions(Placement placement) {
  switch (placement) {
    case Placement::Fill:
      return "zoom";
    case Placement::Fit:
      return "scaled";
    case Placement::Stretch:
      return "stretched";
    case Placement::Tile:
      return "wallpaper";
    case Placement::Span:
      return "spanned";
    case Placement::Center:
      break;
  }
  return "centered";
}

std::vector<GSettingsValue> GnomeClearSettings(DesktopKind flavour) {
  if (flavour == DesktopKind::Mate) return {{"picture-filename", ""}};
  return {{"picture-options", "none"}};
}

int XfceImageStyle(Placement placement) {
  switch (placement) {
    case Placement::Tile:
      return 2;
    case Placement::Stretch:
      return 3;
    case Placement::Fit:
      return 4;
    case Placement::Fill:
      return 5;
    case Placement::Span:
      return 6;
    case Placement::Center:
      break;
  }
  return 1;
}

std::vector<std::string> XfceMonitorNames(const RandrScreen& screen) {
  std::vector<std::string> names;
  const auto add = [&names](const std::string& output) {
    std::string name;
    for (const char c : output) {
      if (c != ' ' && c != '\t') name += c;
    }
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  };
  for (const std::string& first : screen.monitorFirstOutputs) {
    const auto it = std::find_if(screen.outputs.begin(), screen.outputs.end(),
                                 [&](const RandrOutput& o) { return o.name == first; });
    if (!first.empty() && it != screen.outputs.end() && !it->disconnected) add(it->name);
  }
  if (names.empty()) {
    for (const RandrOutput& o : screen.outputs) {
      if (!o.disconnected && o.active) add(o.name);
    }
  }
  if (names.empty()) names.push_back("0");
  return names;
}

std::string XfceBackdropPrefix(std::string_view monitor, int workspace) {
  return "/backdrop/screen0/monitor" + std::string(monitor) + "/workspace" +
         std::to_string(workspace) + "/";
}

namespace {

template <typename Add>
std::vector<XfconfSetting> ForEveryBackdrop(const std::vector<std::string>& monitors,
                                            int workspaces, Add add) {
  std::vector<XfconfSetting> out;
  for (const std::string& monitor : monitors) {
    for (int w = 0; w < std::max(1, workspaces); ++w) add(out, XfceBackdropPrefix(monitor, w));
  }
  return out;
}

}  // namespace

std::vector<XfconfSetting> XfceWallpaperSettings(const std::vector<std::string>& monitors,
                                                 int workspaces, const std::string& path,
                                                 Placement placement) {
  const std::string style = std::to_string(XfceImageStyle(placement));
  return ForEveryBackdrop(monitors, workspaces,
                          [&](std::vector<XfconfSetting>& out, const std::string& prefix) {
                            out.push_back({prefix + "last-image", "string", {path}});
                            out.push_back({prefix + "image-style", "int", {style}});
                          });
}

std::vector<std::string> XfceBackdropNames(const RandrScreen& screen,
                                           const std::vector<MonitorWallpaper>& wallpapers) {
  const std::vector<std::string> known = XfceMonitorNames(screen);
  std::vector<std::string> taken;
  const auto free = [&](const std::string& name) {
    return std::find(known.begin(), known.end(), name) != known.end() &&
           std::find(taken.begin(), taken.end(), name) == taken.end();
  };
  std::vector<std::string> out;
  for (const MonitorWallpaper& w : wallpapers) {
    std::string name;
    if (free(w.monitor.name)) {
      name = w.monitor.name;
    } else {
      for (std::size_t i = 0; i < screen.monitorNames.size(); ++i) {
        if (screen.monitorNames[i] != w.monitor.name || i >= screen.monitorFirstOutputs.size()) {
          continue;
        }
        // xfdesktop drops the blanks of the output's name.
        std::string first;
        for (const char c : screen.monitorFirstOutputs[i]) {
          if (c != ' ' && c != '\t') first += c;
        }
        if (free(first)) name = first;
        break;
      }
    }
    if (!name.empty()) taken.push_back(name);
    out.push_back(std::move(name));
  }
  return out;
}

std::optional<std::vector<XfconfSetting>> XfceMonitorWallpaperSettings(
    const RandrScreen& screen, int workspaces, const std::vector<MonitorWallpaper>& wallpapers) {
  const std::vector<std::string> names = XfceBackdropNames(screen, wallpapers);
  for (const std::string& known : XfceMonitorNames(screen)) {
    if (std::find(names.begin(), names.end(), known) == names.end()) return std::nullopt;
  }
  std::vector<XfconfSetting> out;
  for (std::size_t i = 0; i < wallpapers.size(); ++i) {
    const MonitorWallpaper& w = wallpapers[i];
    const std::string& name = names[i];
    if (name.empty()) continue;
    auto colour = XfceColourSettings({name}, workspaces, w.background);
    out.insert(out.end(), colour.begin(), colour.end());
    if (w.file.empty()) {
      // No picture for this monitor this time: its colour alone.
      const auto none = ForEveryBackdrop(
          {name}, workspaces, [](std::vector<XfconfSetting>& part, const std::string& prefix) {
            part.push_back({prefix + "image-style", "int", {"0"}});
          });
      out.insert(out.end(), none.begin(), none.end());
      continue;
    }
    auto picture = XfceWallpaperSettings({name}, workspaces, w.file,
                                         PlacementFromValues(w.wallpaperStyle, w.tileWallpaper));
    out.insert(out.end(), picture.begin(), picture.end());
  }
  return out;
}

std::vector<XfconfSetting> XfceColourSettings(const std::vector<std::string>& monitors,
                                              int workspaces, TColor color) {
  const std::vector<std::string> rgba{FormatDouble(RedOf(color) / 255.0),
                                      FormatDouble(GreenOf(color) / 255.0),
                                      FormatDouble(BlueOf(color) / 255.0), FormatDouble(1.0)};
  return ForEveryBackdrop(monitors, workspaces,
                          [&](std::vector<XfconfSetting>& out, const std::string& prefix) {
                            out.push_back({prefix + "color-style", "int", {"0"}});
                            out.push_back({prefix + "rgba1", "double", rgba});
                          });
}

std::vector<std::string> XfconfQueryArgs(const XfconfSetting& setting) {
  std::vector<std::string> args{"-c", "xfce4-desktop", "-p", setting.property, "-n"};
  // One type per value; xfconf-query pairs them in order.
  for (std::size_t i = 0; i < setting.values.size(); ++i) {
    args.push_back("-t");
    args.push_back(setting.type);
  }
  for (const std::string& v : setting.values) {
    args.push_back("-s");
    args.push_back(v);
  }
  return args;
}

bool ParseXfconfRgba(std::string_view output, TColor& color) {
  // "Value is an array with 4 items:\n\n0.1\n0.2\n0.3\n1\n": the numbers are the lines that
  // parse completely.
  std::vector<double> values;
  while (!output.empty()) {
    const std::size_t nl = output.find('\n');
    std::string_view line = output.substr(0, nl);
    output = nl == std::string_view::npos ? std::string_view{} : output.substr(nl + 1);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
    double v = 0;
    const auto r = std::from_chars(line.data(), line.data() + line.size(), v);
    if (!line.empty() && r.ec == std::errc{} && r.ptr == line.data() + line.size()) {
      values.push_back(v);
    }
  }
  if (values.size() != 4) return false;
  std::uint8_t c[3];
  for (int i = 0; i < 3; ++i) {
    const double v = values[i] < 0 ? 0 : values[i] > 1 ? 1 : values[i];
    c[i] = static_cast<std::uint8_t>(v * 255.0 + 0.5);
  }
  color = MakeColor(c[0], c[1], c[2]);
  return true;
}

int KdeFillMode(Placement placement) {
  switch (placement) {
    case Placement::Stretch:
      return 0;
    case Placement::Fit:
      return 1;
    case Placement::Fill:
    case Placement::Span:
      return 2;
    case Placement::Tile:
      return 3;
    case Placement::Center:
      break;
  }
  return 6;
}

std::string JsQuote(std::string_view text) {
  std::string out = "'";
  for (const char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\'':
        out += "\\'";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
  return out + "'";
}

namespace {

std::string ForEveryDesktop(const std::string& body) {
  return "var ds = desktops();\n"
         "for (var i = 0; i < ds.length; i++) {\n"
         "  var d = ds[i];\n" +
         body + "}\n";
}

}  // namespace

std::string KdeWallpaperScript(const std::string& imageUri, Placement placement) {
  return ForEveryDesktop(
      "  d.wallpaperPlugin = 'org.kde.image';\n"
      "  d.currentConfigGroup = ['Wallpaper', 'org.kde.image', 'General'];\n"
      "  d.writeConfig('Image', " +
      JsQuote(imageUri) +
      ");\n"
      "  d.writeConfig('FillMode', " +
      std::to_string(KdeFillMode(placement)) + ");\n");
}

std::string KdeColourScript(TColor color) {
  // Both the picture plugin (its margins) and the plain-colour plugin keep a colour.
  const std::string hex = JsQuote(ColourHex(color));
  return ForEveryDesktop(
      "  d.currentConfigGroup = ['Wallpaper', 'org.kde.image', 'General'];\n"
      "  d.writeConfig('Color', " +
      hex +
      ");\n"
      "  d.currentConfigGroup = ['Wallpaper', 'org.kde.color', 'General'];\n"
      "  d.writeConfig('Color', " +
      hex + ");\n");
}

std::string KdeClearScript(TColor color) {
  return ForEveryDesktop(
      "  d.wallpaperPlugin = 'org.kde.color';\n"
      "  d.currentConfigGroup = ['Wallpaper', 'org.kde.color', 'General'];\n"
      "  d.writeConfig('Color', " +
      JsQuote(ColourHex(color)) + ");\n");
}

std::string KdeMonitorWallpaperScript(const std::vector<MonitorWallpaper>& wallpapers) {
  std::string shares;
  for (const MonitorWallpaper& w : wallpapers) {
    const Rect& g = w.monitor.geometry;
    shares += "  [" + std::to_string(g.x) + ", " + std::to_string(g.y) + ", " + JsQuote(w.file) +
              ", " +
              std::to_string(KdeFillMode(PlacementFromValues(w.wallpaperStyle, w.tileWallpaper))) +
              ", " + JsQuote(ColourHex(w.background)) + "],\n";
  }
  return "var shares = [\n" + shares + "];\n" +
         ForEveryDesktop(
             "  var g = screenGeometry(d.screen);\n"
             "  for (var j = 0; j < shares.length; j++) {\n"
             "    var s = shares[j];\n"
             "    if (g.x != s[0] || g.y != s[1]) continue;\n"
             "    var plugin = s[2] == '' ? 'org.kde.color' : 'org.kde.image';\n"
             "    d.wallpaperPlugin = plugin;\n"
             "    d.currentConfigGroup = ['Wallpaper', plugin, 'General'];\n"
             "    if (s[2] != '') {\n"
             "      d.writeConfig('Image', s[2]);\n"
             "      d.writeConfig('FillMode', s[3]);\n"
             "    }\n"
             "    d.writeConfig('Color', s[4]);\n"
             "  }\n");
}

namespace {

const std::vector<std::string> kLockScreenImageGroup{"Greeter", "Wallpaper", "org.kde.image",
                                                     "General"};

// As KConfig writes a value: backslashes and line breaks escaped, blanks at either end kept.
std::string KConfigValue(std::string_view value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == ' ' && (i == 0 || i + 1 == value.size())) {
      out += "\\s";
    } else {
      out += c;
    }
  }
  return out;
}

std::string_view Trimmed(std::string_view line) {
  const std::size_t first = line.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  return line.substr(first, line.find_last_not_of(" \t\r") - first + 1);
}

bool IsGroupHeader(std::string_view line) {
  return Trimmed(line).starts_with('[');
}

// The key of an entry line ("Key=…", "Key[$e]=…", " Key = …"); empty for any other line.
std::string_view EntryKey(std::string_view line) {
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos || IsGroupHeader(line)) return {};
  std::string_view key = Trimmed(line.substr(0, equals));
  if (const std::size_t options = key.find('['); options != std::string_view::npos) {
    key = Trimmed(key.substr(0, options));
  }
  return key;
}

}  // namespace

std::vector<KConfigEntry> KdeLockScreenSettings(const std::string& imageUri, Placement placement,
                                                TColor color) {
  return {{{"Greeter"}, "WallpaperPlugin", "org.kde.image"},
          {kLockScreenImageGroup, "Image", imageUri},
          {kLockScreenImageGroup, "FillMode", std::to_string(KdeFillMode(placement))},
          KdeLockScreenColour(color)};
}

KConfigEntry KdeLockScreenColour(TColor color) {
  return {kLockScreenImageGroup, "Color", ColourHex(color)};
}

std::vector<std::string> KwriteconfigArgs(const std::string& file, const KConfigEntry& entry) {
  std::vector<std::string> args{"--file", file};
  for (const std::string& group : entry.groups) {
    args.push_back("--group");
    args.push_back(group);
  }
  args.push_back("--key");
  args.push_back(entry.key);
  args.push_back(entry.value);
  return args;
}

std::string KConfigWithEntries(std::string_view text, const std::vector<KConfigEntry>& entries) {
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    lines.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  for (const KConfigEntry& entry : entries) {
    std::string header;
    for (const std::string& group : entry.groups) header += "[" + group + "]";
    const std::string line = entry.key + "=" + KConfigValue(entry.value);
    const auto group = std::find_if(lines.begin(), lines.end(),
                                    [&](const std::string& l) { return Trimmed(l) == header; });
    if (group == lines.end()) {
      if (!lines.empty() && !Trimmed(lines.back()).empty()) lines.emplace_back();
      lines.push_back(header);
      lines.push_back(line);
      continue;
    }
    const auto end =
        std::find_if(group + 1, lines.end(), [](const std::string& l) { return IsGroupHeader(l); });
    bool set = false;
    auto last = group;  // the group's last line that is not blank
    for (auto it = group + 1; it != end; ++it) {
      if (EntryKey(*it) == entry.key) {
        *it = line;
        set = true;
      }
      if (!Trimmed(*it).empty()) last = it;
    }
    if (!set) lines.insert(last + 1, line);
  }
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

DesktopPicturePlan PlanDesktopPicture(Placement placement, int pictureWidth, int pictureHeight,
                                      const std::vector<Rect>& monitors, ScreenSize screen) {
  DesktopPicturePlan plan;
  plan.drawings = LayoutWallpaper(placement, pictureWidth, pictureHeight, monitors, screen);
  plan.covered = !plan.drawings.empty() && CoversScreen(plan.drawings, screen);
  const Rect whole{0, 0, screen.width, screen.height};
  plan.asIs = plan.drawings.size() == 1 && plan.drawings[0].picture == whole &&
              plan.drawings[0].clip == whole;
  return plan;
}

std::vector<std::string> PcmanfmQtArgs(const std::string& path) {
  return {"--set-wallpaper", path, "--wallpaper-mode", "stretch"};
}

}  // namespace tapestra
