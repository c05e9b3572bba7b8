#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Rect.h"

namespace tapestra {

struct ScreenSize {
  int width = 0;
  int height = 0;
  friend bool operator==(const ScreenSize&, const ScreenSize&) = default;
};

// One monitor of the desktop, as the desktop backend reads it: the one answer to "which
// monitors" that composition, the widgets, the hot-plug watch and the dialogs all read.
//
// Geometry is in the desktop's coordinates, which are also the widgets' coordinates: physical
// pixels on X11 and on Windows (the program is per-monitor DPI aware), logical pixels where the
// compositor scales (Wayland), so a 2× monitor of 3840 × 2160 pixels is 1920 × 1080 there.
// Pictures are composed for `pixels`, which come from the display system itself (RandR, the
// compositor's own outputs, GetDpiForMonitor), never from a toolkit's rounded scale.
//
// The primary monitor: X11, RandR's primary output; Windows, the monitor the system calls
// primary (the one at the origin); Wayland, where compositors know none, the output at the
// layout's origin (0, 0). Without such a one, the first in reading order (PrimaryMonitor).
struct Monitor {
  std::string name;  // the connector's name, e.g. "DP-1", "HDMI-A-1"; stable across restarts
  Rect geometry;
  ScreenSize pixels;  // turned with the monitor: a portrait monitor is taller than wide
  double scale = 1.0;
  bool primary = false;
  int rotation = 0;  // degrees clockwise: 0, 90, 180 or 270
  friend bool operator==(const Monitor&, const Monitor&) = default;
};

// A monitor with no name covering a whole screen of the given size at scale 1.
Monitor WholeScreenMonitor(ScreenSize screen);

// The primary monitor, else the first; nullptr when there is none.
const Monitor* PrimaryMonitor(const std::vector<Monitor>& monitors);

// The monitors in reading order: left to right, then top to bottom (by their top-left
// corners), so "the next monitor" means the same thing on every desktop.
std::vector<Monitor> InReadingOrder(std::vector<Monitor> monitors);

// A monitor written "NAME=WxH+X+Y@SCALE": W × H physical pixels placed at X, Y in desktop
// coordinates, its geometry W/SCALE × H/SCALE rounded. "NAME=", "+X+Y" and "@SCALE" may be
// left out (no name, at 0,0, scale 1), so a plain "WxH" is one whole screen; X and Y may be
// negative ("+-1920+0"). Not primary. Nothing for anything else.
std::optional<Monitor> ParseMonitorSpec(std::string_view text);

}  // namespace tapestra
