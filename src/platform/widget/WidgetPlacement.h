#pragma once

// Where a desktop widget goes on a display system that places surfaces per output (Wayland's
// layer shell), and the arithmetic of the frame the layer draws itself in move mode: which part
// of it a pointer is over, and where a drag of that part takes the picture. No Qt, no display.
//
// Rectangles are in the widget layer's device pixels (the unit of the saved places) unless said
// otherwise; an output's scale turns them into its surface coordinates.

#include <vector>

namespace tapestra::widget {

struct PixelRect {
  int x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

struct OutputArea {
  PixelRect area;  // device pixels
  int scale = 1;   // device pixels per surface coordinate
};

// A surface anchored at its output's top-left corner: margins and size in surface coordinates.
struct LayerPlacement {
  int output = -1;  // index into the outputs; -1 when there are none
  int left = 0, top = 0, width = 0, height = 0;
  friend bool operator==(const LayerPlacement&, const LayerPlacement&) = default;
};

// The output a widget belongs to: the one holding its top-left corner, else the one it overlaps
// most, else the first; -1 without outputs.
int OutputOf(const PixelRect& geometry, const std::vector<OutputArea>& outputs);
// The surface for a widget at geometry on its output. A part outside the output is simply cut
// off by the compositor, as a window that overhangs its monitor.
LayerPlacement PlaceOnOutput(const PixelRect& geometry, const std::vector<OutputArea>& outputs);

// Move mode's frame drawn by the layer: bar pixels on the left, right and bottom, a caption bar
// of captionHeight pixels (top border included) above the picture, a close button at the
// caption bar's right end.
struct FrameMetrics {
  int bar = 0;
  int captionHeight = 0;
};

// The parts of the frame, as bits: edges combine at the corners.
enum FramePart : unsigned {
  kFrameNowhere = 0,
  kFrameLeft = 1,
  kFrameTop = 2,
  kFrameRight = 4,
  kFrameBottom = 8,
  kFrameCaption = 16,
  kFrameClose = 32,
  kFramePicture = 64,
};

// The close button in surface coordinates of a framed surface surfaceWidth pixels wide.
PixelRect CloseButton(int surfaceWidth, const FrameMetrics& frame);
// What lies under (x, y) of a framed surface whose picture is pictureWidth × pictureHeight.
// Edges and corners resize when resizable; otherwise they move the picture like the caption.
unsigned HitFrame(int x, int y, int pictureWidth, int pictureHeight, const FrameMetrics& frame,
                  bool resizable);
// The picture's rectangle after the pointer pressed on part moved by (dx, dy): the caption moves
// it; edges move their side, keeping at least minWidth × minHeight (minSize each way).
PixelRect Dragged(const PixelRect& start, unsigned part, int dx, int dy, int minWidth,
                  int minHeight);
PixelRect Dragged(const PixelRect& start, unsigned part, int dx, int dy, int minSize);

}  // namespace tapestra::widget
