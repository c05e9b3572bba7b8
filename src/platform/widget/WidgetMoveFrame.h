#pragma once

// The frame a widget draws around itself in move mode where the window system gives it none
// (Windows layered windows): which part of the frame a pointer is over, and the rectangle a
// drag on that part makes. Without Qt or a display.
//
// Coordinates are window pixels: the frame's outer rectangle is (0, 0, width, height); the
// picture lies inside it, barWidth in from the left, right and bottom and titleBarHeight
// down from the top.

#include "platform/widget/WidgetPlacement.h"

namespace tapestra::widget {

enum class FrameZone {
  Picture,  // inside the frame
  Caption,  // drags the window
  Close,    // the close box at the caption's right end
  Left,
  Right,
  Top,
  Bottom,
  TopLeft,
  TopRight,
  BottomLeft,
  BottomRight,
};

using FrameRect = PixelRect;

// The close box: a square of the caption bar's inner height at its right end.
FrameRect CloseBox(int width, int barWidth, int titleBarHeight);

// The part of a frame of the given outer size under (x, y). Not resizable: every border drags
// like the caption. Corners take a caption-high square (grips wider than the thin border) so
// that they can be hit.
FrameZone FrameZoneAt(int x, int y, int width, int height, int barWidth, int titleBarHeight,
                      bool resizable);

// The outer rectangle after dragging `zone` of `start` by (dx, dy): the caption moves it, the
// borders and corners move their edges, never making the rectangle smaller than minWidth ×
// minHeight (the opposite edge stays put).
FrameRect DraggedRect(const FrameRect& start, FrameZone zone, int dx, int dy, int minWidth,
                      int minHeight);

}  // namespace tapestra::widget
