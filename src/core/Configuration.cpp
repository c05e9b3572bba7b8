#include "core/Configuration.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <variant>

#include "core/SpecialDays.h"
#include "platform/system/DataFolder.h"

namespace tapestra {
namespace {

// One stored setting: its key and the model field it fills. Kinds follow the field's type:
// Boolean "1"/"0", integers and colours in decimal, bytes keeping the low 8 bits.
// A MonitorGroupList is one value: its names and groups in turn, as a picture list.
using Field =
    std::variant<bool Settings::*, std::int32_t Settings::*, std::uint8_t Settings::*,
                 std::string Settings::*, double Settings::*, MonitorGroupList Settings::*>;
struct Key {
  const char* name;
  Field field;
};

// Section Auto, in the order it is written.
const Key kAutoKeys[] = {
    {"Category", &Settings::Category},
    {"Sequential", &Settings::RB_Seq},
    {"Random", &Settings::RB_Rnd},
    {"Shuffle", &Settings::Shuffle},
    {"ChangeHr", &Settings::RB_Hr},
    {"ChangeOS", &Settings::RB_OS},
    {"Change10m", &Settings::RB_10},
    {"Change30m", &Settings::RB_30},
    {"ChangeInt", &Settings::RB_Int},
    {"IntervalH", &Settings::IntH},
    {"IntervalM", &Settings::IntM},
    {"ChangeDay", &Settings::RB_Day},
    {"EverydayH", &Settings::DayH},
    {"EverydayM", &Settings::DayM},
    {"ChangeOmit", &Settings::CB_Omit},
    {"OmitFromH", &Settings::FM_H},
    {"OmitFromM", &Settings::FM_M},
    {"OmitToH", &Settings::TO_H},
    {"OmitToM", &Settings::TO_M},
    {"PerMonitor", &Settings::PerMonitor},
    {"PauseOnBattery", &Settings::PauseOnBattery},
    {"LockScreen", &Settings::LockScreen},
    {"PortraitToPortrait", &Settings::PortraitToPortrait},
    {"MonitorGroups", &Settings::MonitorGroups},
    {"GroupChoice", &Settings::GroupChoice},
    {"TimeGroups", &Settings::TimeGroups},
    {"LightGroup", &Settings::LightGroup},
    {"DarkGroup", &Settings::DarkGroup},
    {"Latitude", &Settings::Latitude},
    {"Longitude", &Settings::Longitude},
};

// Section Settings after "ResizeMode", in the order it is written.
const Key kSettingsKeys[] = {
    {"WallpaperStyleNo", &Settings::WallpaperStyleNo},
    {"BackgroundSingle", &Settings::BackgroundSingle},
    {"BackgroundBright", &Settings::BackgroundBright},
    {"BackgroundDark", &Settings::BackgroundDark},
    {"BackgroundAverage", &Settings::BackgroundAverage},
    {"CalendarFontName", &Settings::CalendarFontName},
    {"CalendarHolidayFontName", &Settings::CalendarHolidayFontName},
    {"CalendarGengo", &Settings::CalendarGengo},
    {"CalendarShowHoliday", &Settings::CalendarShowHoliday},
    {"CalendarShowOtherMonth", &Settings::CalendarShowOtherMonth},
    {"CalendarMonthStyleIndex", &Settings::CalendarMonthStyleIndex},
    {"CalendarMonthBold", &Settings::CalendarMonthBold},
    {"CalendarDayStyleIndex", &Settings::CalendarDayStyleIndex},
    {"CalendarDayBold", &Settings::CalendarDayBold},
    {"CalendarDateBold", &Settings::CalendarDateBold},
    {"CalendarTransparentValue", &Settings::CalendarTransparentValue},
    {"ClockTransparentValue", &Settings::ClockTransparentValue},
    {"BGType", &Settings::BGType},
    {"HandType", &Settings::HandType},
    {"HandLength", &Settings::HandLength},
    {"ColorHur", &Settings::ColorHur},
    {"ColorMin", &Settings::ColorMin},
    {"ColorSec", &Settings::ColorSec},
    {"CalendarTransparentOnMove", &Settings::CalendarTransparentOnMove},
    {"ClockTransparentOnMove", &Settings::ClockTransparentOnMove},
    {"ClockSize", &Settings::ClockSize},
    {"ShowDigit", &Settings::ShowDigit},
    {"ClockFontName", &Settings::ClockFontName},
    {"ClockFontBold", &Settings::ClockFontBold},
    {"ClockFontItalic", &Settings::ClockFontItalic},
    {"ClockFontUnderline", &Settings::ClockFontUnderline},
    {"ClockFontStrikeOut", &Settings::ClockFontStrikeOut},
    {"ClockFontColor", &Settings::ClockFontColor},
};

constexpr std::array<const char*, 9> kResizeModeNames = {"Nearest", "Bilinear", "Bicubic",
                                                         "BSpline", "Hermite",  "Mitchell",
                                                         "Bell",    "Lanczos",  "Lagrange"};

// How many entries the style lists of the display settings have.
constexpr int kWallpaperStyleCount = 10;
constexpr int kMonthStyleCount = 4;
constexpr int kDayStyleCount = 3;

const char* BoolText(bool value) {
  return value ? "1" : "0";
}

// The reader drops one pair of matching quotes around a value, as the profile functions do; a
// value that is quoted itself ("C:\my tools\hook.exe" "%f") keeps its own pair inside one more.
std::string ProtectedFromUnquoting(const std::string& value) {
  const std::size_t first = value.find_first_not_of(" \t");
  const std::size_t last = value.find_last_not_of(" \t");
  if (first == std::string::npos || last == first) return value;
  const char quote = value[first];
  return (quote == '"' || quote == '\'') && value[last] == quote ? quote + value + quote : value;
}

std::vector<std::string> ListOfPairs(const MonitorGroupList& pairs) {
  std::vector<std::string> list;
  for (const auto& [first, second] : pairs) {
    list.push_back(first);
    list.push_back(second);
  }
  return list;
}

// An odd last name (a hand edit) has no group and is dropped, as is an entry without a name.
MonitorGroupList PairsFromList(const std::vector<std::string>& list) {
  MonitorGroupList pairs;
  for (std::size_t i = 0; i + 1 < list.size(); i += 2) {
    if (!list[i].empty()) pairs.emplace_back(list[i], list[i + 1]);
  }
  return pairs;
}

std::string JoinPositions(const std::vector<MonitorPosition>& positions) {
  std::vector<std::string> list;
  for (const MonitorPosition& p : positions) {
    list.insert(list.end(), {p.monitor, p.group, std::to_string(p.position)});
  }
  return JoinPictureList(list);
}

std::vector<MonitorPosition> SplitPositions(const std::string& text) {
  const std::vector<std::string> list = SplitPictureList(text);
  std::vector<MonitorPosition> positions;
  for (std::size_t i = 0; i + 2 < list.size(); i += 3) {
    std::int32_t position = 0;
    if (list[i].empty() || !IniFile::ParseInteger(list[i + 2], position)) continue;
    positions.push_back({list[i], list[i + 1], position});
  }
  return positions;
}

// Decimal with a point whatever the user's locale; nothing unless the whole text is a number.
std::optional<double> DecimalNumber(const std::string& text) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
    return std::nullopt;
  return value;
}

std::string DecimalText(double value) {
  char text[32];
  const auto [end, error] = std::to_chars(text, text + sizeof text, value);
  return error == std::errc() ? std::string(text, end) : "0";
}

// Reads every key of the table; a missing key or a malformed number gives the field's default.
template <std::size_t N>
void ReadKeys(const IniFile& ini, const char* section, const Key (&keys)[N], Settings& s) {
  static const Settings defaults;
  for (const Key& key : keys) {
    std::visit(
        [&](auto member) {
          using T = std::remove_reference_t<decltype(s.*member)>;
          if constexpr (std::is_same_v<T, bool>) {
            s.*member = ini.readBool(section, key.name, defaults.*member);
          } else if constexpr (std::is_same_v<T, std::string>) {
            s.*member = ini.readString(section, key.name, defaults.*member);
          } else if constexpr (std::is_same_v<T, MonitorGroupList>) {
            s.*member = PairsFromList(SplitPictureList(ini.readString(section, key.name, "")));
          } else if constexpr (std::is_same_v<T, double>) {
            s.*member =
                DecimalNumber(ini.readString(section, key.name, "")).value_or(defaults.*member);
          } else {
            s.*member = static_cast<T>(ini.readInteger(section, key.name, defaults.*member));
          }
        },
        key.field);
  }
}

template <std::size_t N>
void AppendKeys(IniEntries& out, const Key (&keys)[N], const Settings& s) {
  for (const Key& key : keys) {
    std::visit(
        [&](auto member) {
          using T = std::remove_cvref_t<decltype(s.*member)>;
          if constexpr (std::is_same_v<T, bool>) {
            out.emplace_back(key.name, BoolText(s.*member));
          } else if constexpr (std::is_same_v<T, std::string>) {
            out.emplace_back(key.name, ProtectedFromUnquoting(s.*member));
          } else if constexpr (std::is_same_v<T, double>) {
            out.emplace_back(key.name, DecimalText(s.*member));
          } else if constexpr (std::is_same_v<T, MonitorGroupList>) {
            out.emplace_back(key.name,
                             ProtectedFromUnquoting(JoinPictureList(ListOfPairs(s.*member))));
          } else {
            out.emplace_back(key.name, std::to_string(static_cast<std::int32_t>(s.*member)));
          }
        },
        key.field);
  }
}

}  // namespace

const char* ResizeModeName(TResizeMode mode) {
  const auto index = static_cast<std::size_t>(mode);
  return index < kResizeModeNames.size() ? kResizeModeNames[index] : "Bilinear";
}

std::optional<TResizeMode> ResizeModeFromExactName(const std::string& name) {
  for (std::size_t i = 0; i < kResizeModeNames.size(); ++i) {
    if (name == kResizeModeNames[i]) return static_cast<TResizeMode>(i);
  }
  return std::nullopt;
}

TResizeMode ResizeModeFromName(const std::string& name) {
  return ResizeModeFromExactName(name).value_or(TResizeMode::rmBilinear);
}

std::string JoinPictureList(const std::vector<std::string>& paths) {
  std::string out;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    if (i > 0) out += '|';
    const std::string& path = paths[i];
    // An empty path is quoted too, or a list of one empty path would read as no list; so is
    // one with blanks at an end, which the reader would trim off the value.
    const bool blankEnd =
        !path.empty() && (std::isspace(static_cast<unsigned char>(path.front())) ||
                          std::isspace(static_cast<unsigned char>(path.back())));
    if (!path.empty() && !blankEnd && path.find_first_of("|\"") == std::string::npos) {
      out += path;
      continue;
    }
    out += '"';
    for (const char c : path) {
      if (c == '"') out += '"';
      out += c;
    }
    out += '"';
  }
  return out;
}

std::vector<std::string> SplitPictureList(const std::string& text) {
  std::vector<std::string> paths;
  if (text.empty()) return paths;
  std::size_t i = 0;
  while (true) {
    std::string path;
    if (i < text.size() && text[i] == '"') {
      // Up to the quote that is not doubled; a missing closing quote takes the rest.
      for (++i; i < text.size(); ++i) {
        if (text[i] != '"') {
          path += text[i];
        } else if (i + 1 < text.size() && text[i + 1] == '"') {
          path += '"';
          ++i;
        } else {
          ++i;
          break;
        }
      }
      // Anything between the closing quote and the next separator is a hand edit: dropped.
      i = std::min(text.find('|', i), text.size());
    } else {
      const std::size_t end = std::min(text.find('|', i), text.size());
      path = text.substr(i, end - i);
      i = end;
    }
    paths.push_back(std::move(path));
    if (i >= text.size()) break;
    ++i;  // the separator
  }
  return paths;
}

void ReadIni(const IniFile& ini, Settings& s, MenuState& menu, std::vector<std::string>& pictures) {
  s.CurrentPictureNo = ini.readInteger("Main", "CurrentPictureNo", 0);
  s.CurrentPicture = ini.readString("Main", "CurrentPicture", "");
  menu.PM_Auto = ini.readBool("Main", "AutoChange", false);
  menu.PM_Prev = menu.PM_Next = menu.PM_Auto;
  menu.PM_Show_Calendar = ini.readBool("Main", "ShowCalendar", false);
  menu.PM_Move_Calendar_Enabled = menu.PM_Show_Calendar;
  menu.PM_Show_Clock = ini.readBool("Main", "ShowClock", false);
  menu.PM_Move_Clock_Enabled = menu.PM_Show_Clock;
  s.AllCategories = ini.readBool("Main", "AllCategories", false);
  s.CurrentPictures = SplitPictureList(ini.readString("Main", "CurrentPictures", ""));
  s.MonitorPositions = SplitPositions(ini.readString("Main", "MonitorPositions", ""));

  ReadKeys(ini, "Auto", kAutoKeys, s);
  // A choice or a place the dialog cannot show (a hand edit): the default.
  if (s.GroupChoice < 0 || s.GroupChoice > 2) s.GroupChoice = 0;
  if (std::abs(s.Latitude) > 90 || std::abs(s.Longitude) > 180) {
    s.Latitude = kTokyoLatitude;
    s.Longitude = kTokyoLongitude;
  }

  s.ResizeMode = ResizeModeFromName(ini.readString("Settings", "ResizeMode", "rmBilinear"));
  ReadKeys(ini, "Settings", kSettingsKeys, s);
  s.AfterChangeCommand = ini.readString("Settings", "AfterChangeCommand", "");
  // A style number outside its list (255 is the index -1 of a list with nothing chosen, or a
  // hand edit) would index past the composer's and the calendar's tables: the first style.
  if (s.WallpaperStyleNo >= kWallpaperStyleCount) s.WallpaperStyleNo = 0;
  if (s.CalendarMonthStyleIndex >= kMonthStyleCount) s.CalendarMonthStyleIndex = 0;
  if (s.CalendarDayStyleIndex >= kDayStyleCount) s.CalendarDayStyleIndex = 0;
  s.WallPaperStyle = WallPaperStyleFor(s.WallpaperStyleNo);

  s.SpecialDays.clear();
  for (const auto& [key, value] : ini.readSection("SpecialDays")) s.SpecialDays.push_back(value);

  if (s.RB_Rnd && !s.Shuffle) {
    for (const auto& [key, value] : ini.readSection("Pictures")) pictures.push_back(value);
  }
}

void WriteMainSection(IniFile& ini, const Settings& s, const MenuState& menu) {
  ini.replaceSection(
      "Main", {{"CurrentPictureNo", std::to_string(s.CurrentPictureNo)},
               {"CurrentPicture", s.CurrentPicture},
               {"AutoChange", BoolText(menu.PM_Auto)},
               {"ShowCalendar", BoolText(menu.PM_Show_Calendar)},
               {"ShowClock", BoolText(menu.PM_Show_Clock)},
               {"AllCategories", BoolText(s.AllCategories)},
               {"CurrentPictures", ProtectedFromUnquoting(JoinPictureList(s.CurrentPictures))},
               {"MonitorPositions", ProtectedFromUnquoting(JoinPositions(s.MonitorPositions))}});
}

void WritePicturesSection(IniFile& ini, const Settings& s,
                          const std::vector<std::string>& pictures) {
  if (!s.RB_Rnd || s.Shuffle || pictures.empty()) {
    ini.eraseSection("Pictures");
    return;
  }
  IniEntries entries;
  entries.reserve(pictures.size());
  for (std::size_t i = 0; i < pictures.size(); ++i)
    entries.emplace_back(std::to_string(i), pictures[i]);
  ini.replaceSection("Pictures", entries);
}

void WriteAutoSection(IniFile& ini, const Settings& s) {
  IniEntries entries;
  AppendKeys(entries, kAutoKeys, s);
  ini.replaceSection("Auto", entries);
}

void WriteSettingsSection(IniFile& ini, const Settings& s) {
  IniEntries entries{{"ResizeMode", ResizeModeName(s.ResizeMode)}};
  AppendKeys(entries, kSettingsKeys, s);
  entries.emplace_back("AfterChangeCommand", ProtectedFromUnquoting(s.AfterChangeCommand));
  ini.replaceSection("Settings", entries);
}

void WriteSpecialDaysSection(IniFile& ini, const Settings& s, TDateTime today) {
  const DateTimeParts now = DecodeDateTime(today);
  IniEntries entries;
  for (std::size_t i = 0; i < s.SpecialDays.size(); ++i) {
    if (SpecialDayExpired(s.SpecialDays[i], now.year, now.month)) continue;
    entries.emplace_back(std::to_string(i), s.SpecialDays[i]);
  }
  if (entries.empty()) {
    ini.eraseSection("SpecialDays");
  } else {
    ini.replaceSection("SpecialDays", entries);
  }
}

std::string FolderErrorMessage(const std::string& iniPath) {
  return "<" + iniPath + "> " + "creation error." + "\n" + "Configurations may not be saved.";
}

bool PrepareConfigurationWrite(const Settings& s, MessageBox& box) {
  if (EnsureFolder(s.INIPath)) return true;
  box.error(FolderErrorMessage(s.INIPath));
  return false;
}

std::string SaveErrorMessage(const std::string& file, const std::string& reason) {
  return "設定ファイル <" + file + "> を保存できませんでした。\n" + reason;
}

bool FinishConfigurationWrite(const Settings& s, const IniFile& ini, MessageBox& box) {
  std::string reason;
  if (ini.save(&reason)) return true;
  box.error(SaveErrorMessage(s.INIPath + s.INIFile, reason));
  return false;
}

}  // namespace tapestra
