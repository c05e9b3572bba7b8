#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/Colour.h"
#include "base/DateTime.h"
#include "base/ResizeMode.h"
#include "core/SunTimes.h"

namespace tapestra {

// Wallpaper styles as the display settings list numbers them.
enum WallpaperStyleNumber : std::uint8_t {
  WPS_ResizeFill = 0,
  WPS_ResizeFit = 1,
  WPS_Stretch = 2,
  WPS_Tile = 3,
  WPS_Center = 4,
  WPS_Span = 5,
  WPS_StretchBlur = 6,
  WPS_Auto1 = 7,
  WPS_Auto2 = 8,
  WPS_Auto3 = 9,
};

// The desktop placements a style hands over, as WallpaperStyle × 10 + TileWallpaper.
constexpr std::uint8_t kPlaceCenter = 0;
constexpr std::uint8_t kPlaceTile = 1;
constexpr std::uint8_t kPlaceStretch = 20;
constexpr std::uint8_t kPlaceFit = 60;
constexpr std::uint8_t kPlaceFill = 100;
constexpr std::uint8_t kPlaceSpan = 180;

// The placement number handed to the desktop for a style: tens are the desktop's placement
// style, units the tile switch. Styles outside 0 … 9 are centred.
std::uint8_t WallPaperStyleFor(int wallpaperStyleNo);

// Monitors with a wallpaper group of their own: monitor name, group name. A monitor without an
// entry takes the program's group.
using MonitorGroupList = std::vector<std::pair<std::string, std::string>>;

// Where a monitor with a group of its own stands in that group's pictures: the index of its
// next picture. Kept with the group's name, so that a position of another group is not taken.
struct MonitorPosition {
  std::string monitor;
  std::string group;
  std::int32_t position = 0;
  friend bool operator==(const MonitorPosition&, const MonitorPosition&) = default;
};

// The settings model: every setting of the program, with the defaults a missing
// configuration gives. Field names follow the configuration keys' model names.
struct Settings {
  // Derived, not stored.
  std::string INIPath;       // data folder, ending in a separator
  std::string INIFile;       // configuration file name without folder
  std::string OriginalFile;  // INIPath + "_WallPaper.bmp"
  TDateTime CurrentDate = 0;

  // Main
  std::int32_t CurrentPictureNo = 0;
  std::string CurrentPicture;
  bool AllCategories = false;
  // What each monitor shows after a change that gave each its own picture, in reading order;
  // empty otherwise. Kept so that a monitor change after a restart makes each monitor's own
  // picture again (section Main's last key).
  std::vector<std::string> CurrentPictures;
  // The positions of the monitors with a group of their own (section Main's last key).
  std::vector<MonitorPosition> MonitorPositions;

  // Auto
  std::string Category;
  bool RB_Seq = true;
  bool RB_Rnd = false;
  bool Shuffle = false;
  bool RB_Hr = false;
  bool RB_OS = true;
  bool RB_10 = false;
  bool RB_30 = false;
  bool RB_Int = false;
  std::int32_t IntH = 1;
  std::int32_t IntM = 0;
  bool RB_Day = false;
  std::int32_t DayH = 12;
  std::int32_t DayM = 0;
  bool CB_Omit = false;
  std::int32_t FM_H = 0;
  std::int32_t FM_M = 0;
  std::int32_t TO_H = 0;
  std::int32_t TO_M = 0;
  // Each monitor its own picture from the rotation.
  bool PerMonitor = false;
  // No timed change while the machine runs on battery; the changes asked for by hand still
  // come.
  bool PauseOnBattery = false;
  // Each wallpaper the desktop takes goes to its lock screen too, where the desktop has a
  // picture there that a program may set.
  bool LockScreen = false;
  // A step passes over pictures whose orientation differs from the monitor's to the next one
  // that fits, when the list has one.
  bool PortraitToPortrait = false;
  // Each monitor's own group, with PerMonitor.
  MonitorGroupList MonitorGroups;
  // How the rotation's group is found (GroupBy in GroupSchedule.h): 0 Category or all groups,
  // 1 by the time of day, 2 by the desktop's light or dark mode. Category stays the user's
  // own choice whichever is in force.
  std::int32_t GroupChoice = 0;
  // The time-of-day entries, "start,group" each, joined (JoinTimeGroups).
  std::string TimeGroups;
  std::string LightGroup;
  std::string DarkGroup;
  // Where sunrise and sunset are reckoned for, in degrees, north and east positive.
  double Latitude = kTokyoLatitude;
  double Longitude = kTokyoLongitude;

  // Settings
  TResizeMode ResizeMode = TResizeMode::rmBilinear;
  std::uint8_t WallpaperStyleNo = 0;
  std::uint8_t WallPaperStyle = 100;  // derived from WallpaperStyleNo; automatic styles rewrite it
  bool BackgroundSingle = true;
  bool BackgroundBright = false;
  bool BackgroundDark = false;
  bool BackgroundAverage = false;
  TColor BackgroundColor = 0;  // not stored: the last background colour we applied
  std::string CalendarFontName = "Courier";
  std::string CalendarHolidayFontName = "Courier";
  bool CalendarGengo = false;
  bool CalendarShowHoliday = true;
  bool CalendarShowOtherMonth = true;
  std::uint8_t CalendarMonthStyleIndex = 0;
  bool CalendarMonthBold = false;
  std::uint8_t CalendarDayStyleIndex = 0;
  bool CalendarDayBold = false;
  bool CalendarDateBold = false;
  std::uint8_t CalendarTransparentValue = 100;
  std::uint8_t ClockTransparentValue = 100;
  std::int32_t BGType = 1;
  std::int32_t HandType = 0;
  std::int32_t HandLength = 75;
  TColor ColorHur = 255;
  TColor ColorMin = 255;
  TColor ColorSec = 16711680;
  bool CalendarTransparentOnMove = true;
  bool ClockTransparentOnMove = true;
  std::int32_t ClockSize = 128;
  bool ShowDigit = false;
  std::string ClockFontName = "ＭＳ ゴシック";
  bool ClockFontBold = false;
  bool ClockFontItalic = false;
  bool ClockFontUnderline = false;
  bool ClockFontStrikeOut = false;
  TColor ClockFontColor = 0;
  // Run after each change the desktop took; split as a desktop entry's Exec line (ChangeHook).
  std::string AfterChangeCommand;

  // SpecialDays: "m/d[,caption]" or "y/m/d[,caption]", in file order.
  std::vector<std::string> SpecialDays;
  std::string SpecialDayCaption;

  // Calendar ("TransparentColor"), read by the calendar window.
  TColor AlphaBlendColor = 16777215;
};

}  // namespace tapestra
