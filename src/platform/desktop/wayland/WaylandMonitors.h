#pragma once
// The monitors of a Wayland session from what the compositor says of its outputs: the
// arithmetic without a connection, so it is tested without a compositor.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/desktop/Monitor.h"

namespace tapestra {

// One output as wl_output and xdg_output describe it.
struct WaylandOutput {
  std::string name;  // wl_output.name, else xdg_output.name
  int x = 0;         // wl_output.geometry's place in the compositor's space
  int y = 0;
  ScreenSize mode;              // the current mode, as the panel is built (not turned)
  int transform = 0;            // wl_output.transform: 0 to 3 turned by quarters, 4 to 7 flipped
  int scale = 1;                // wl_output.scale: whole numbers only (2 for a 1.5 output)
  std::optional<Rect> logical;  // xdg_output: the place and size in layout coordinates
};

// Degrees of a wl_output transform or of sway's name of one ("90", "flipped-270").
int RotationOfTransform(int transform);
int RotationOfTransform(std::string_view swayName);

// Sizes and places a display can have: anything else is a damaged answer (and would overflow the
// layout arithmetic).
bool PlausibleMonitor(const Monitor& m);

// The monitors: geometry in layout coordinates, pixels from the mode (turned), the true scale
// from the mode against the logical size (wl_output's own scale is rounded up to a whole
// number), the primary at the origin. Outputs without a name or a size are left out.
std::vector<Monitor> MonitorsFromWaylandOutputs(const std::vector<WaylandOutput>& outputs);

// Wayland compositors know no primary output: the one at the layout's origin (0, 0) is it, else
// the first in reading order. Exactly one is marked.
void MarkOriginPrimary(std::vector<Monitor>& monitors);

}  // namespace tapestra
