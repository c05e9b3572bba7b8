#pragma once

// Where a desktop widget goes on a display system that places surfaces per output (Wayland's
// layer shell): the output it belongs to and its place on it. No Qt, no display.
//
// Rectangles are in desktop coordinates, the widgets' own (the compositor's logical pixels on
// Wayland); a surface's coordinates are the same pixels counted from its output's corner.

#include <vector>

#include "base/Rect.h"

namespace tapestra::widget {

struct OutputArea {
  Rect area;
  friend bool operator==(const OutputArea&, const OutputArea&) = default;
};

// A surface anchored at its output's top-left corner: margins and size in surface coordinates.
struct LayerPlacement {
  int output = -1;  // index into the outputs; -1 when there are none
  int left = 0, top = 0, width = 0, height = 0;
  friend bool operator==(const LayerPlacement&, const LayerPlacement&) = default;
};

// The output a widget belongs to: the one holding its top-left corner, else the one it overlaps
// most, else the first; -1 without outputs.
int OutputOf(const Rect& geometry, const std::vector<OutputArea>& outputs);
// The surface for a widget at geometry on its output. A part outside the output is simply cut
// off by the compositor, as a window that overhangs its monitor.
LayerPlacement PlaceOnOutput(const Rect& geometry, const std::vector<OutputArea>& outputs);

}  // namespace tapestra::widget
