#pragma once

// The frame a widget draws around itself in move mode where the window system gives it none
// (Windows layered windows, Wayland layer surfaces): which part of it a pointer is over, where a
// drag of that part takes the picture, and where a dropped frame must stay to be seen. Without
// Qt or a display.
//
// Coordinates are those of the framed window: its outer rectangle is (0, 0, width, height);
// the picture lies inside it, bar pixels in from the left, right and bottom, captionHeight
// pixels (top border included) down from the top.

#include "platform/widget/WidgetPlacement.h"

namespace tapestra::widget {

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

// The close box in a framed window surfaceWidth pixels wide: a square at the caption bar's
// right end, a bar's width in from its top, right and bottom.
Rect CloseButton(int surfaceWidth, const FrameMetrics& frame);

// What lies under (x, y) of a framed window whose picture is pictureWidth × pictureHeight. The
// caption bar only moves the window, its top border included; the left, right and bottom
// borders resize it when resizable, with corner grips a caption bar's height long, and move it
// otherwise.
unsigned HitFrame(int x, int y, int pictureWidth, int pictureHeight, const FrameMetrics& frame,
                  bool resizable);

// The picture's rectangle after the pointer pressed on part moved by (dx, dy): the caption
// moves it; edges move their side, keeping at least minWidth × minHeight (minSize each way).
Rect Dragged(const Rect& start, unsigned part, int dx, int dy, int minWidth, int minHeight);
Rect Dragged(const Rect& start, unsigned part, int dx, int dy, int minSize);

// A framed window dropped at `framed` on an output, moved (never resized) so that its caption
// bar can be grabbed again: the bar wholly inside the output from top to bottom, and at least
// a grip of it across. Panels take usableWidth × usableHeight of the output somewhere along its
// edges; which edges is not known, so the bar is kept off the strips any of them could take.
Rect CaptionInView(const Rect& framed, int captionHeight, const Rect& output, int usableWidth,
                   int usableHeight);

}  // namespace tapestra::widget
