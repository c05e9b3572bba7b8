#include "platform/widget/WidgetMoveFrame.h"

#include <algorithm>

namespace tapestra::widget {

namespace {

bool Holds(const Rect& r, int x, int y) {
  return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
}

// Where a band of `length` starting at `start` goes so that it lies in [low, high); the low
// end wins when it cannot.
int InsideBand(int start, int length, int low, int high) {
  return std::max(low, std::min(start, high - length));
}

// The part of an output's side of `side` pixels that no panel can cover whichever edge it
// stands on, when panels leave `usable` of it; the whole side when they leave less than half.
void SafeSpan(int origin, int side, int usable, int& low, int& high) {
  const int panels = std::clamp(side - usable, 0, side);
  if (2 * panels >= side) {
    low = origin;
    high = origin + side;
    return;
  }
  low = origin + panels;
  high = origin + side - panels;
}

}  // namespace

Rect CloseButton(int surfaceWidth, const FrameMetrics& frame) {
  const int side = std::max(0, frame.captionHeight - 2 * frame.bar);
  return {surfaceWidth - frame.bar - side, frame.bar, side, side};
}

unsigned HitFrame(int x, int y, int pictureWidth, int pictureHeight, const FrameMetrics& frame,
                  bool resizable) {
  const int width = pictureWidth + 2 * frame.bar;
  const int height = pictureHeight + frame.captionHeight + frame.bar;
  if (x < 0 || y < 0 || x >= width || y >= height) return kFrameNowhere;
  if (Holds(CloseButton(width, frame), x, y)) return kFrameClose;
  if (y < frame.captionHeight) return kFrameCaption;
  if (Holds({frame.bar, frame.captionHeight, pictureWidth, pictureHeight}, x, y)) {
    return kFramePicture;
  }
  if (!resizable) return kFrameCaption;
  // Grips longer than the thin border, so that a corner can be hit.
  const int grip = std::max(frame.captionHeight, frame.bar);
  const bool bottom = y >= height - frame.bar, nearBottom = y >= height - grip;
  const bool left = x < frame.bar, nearLeft = x < grip;
  const bool right = x >= width - frame.bar, nearRight = x >= width - grip;
  if ((left && nearBottom) || (bottom && nearLeft)) return kFrameLeft | kFrameBottom;
  if ((right && nearBottom) || (bottom && nearRight)) return kFrameRight | kFrameBottom;
  if (left) return kFrameLeft;
  if (right) return kFrameRight;
  return kFrameBottom;
}

Rect Dragged(const Rect& start, unsigned part, int dx, int dy, int minWidth, int minHeight) {
  if ((part & kFrameCaption) != 0) return {start.x + dx, start.y + dy, start.width, start.height};
  int left = start.x, top = start.y;
  int right = start.x + start.width, bottom = start.y + start.height;
  if ((part & kFrameLeft) != 0) left = std::min(left + dx, right - minWidth);
  if ((part & kFrameRight) != 0) right = std::max(right + dx, left + minWidth);
  if ((part & kFrameTop) != 0) top = std::min(top + dy, bottom - minHeight);
  if ((part & kFrameBottom) != 0) bottom = std::max(bottom + dy, top + minHeight);
  return {left, top, right - left, bottom - top};
}

Rect Dragged(const Rect& start, unsigned part, int dx, int dy, int minSize) {
  return Dragged(start, part, dx, dy, minSize, minSize);
}

Rect CaptionInView(const Rect& framed, int captionHeight, const Rect& output, int usableWidth,
                   int usableHeight) {
  int left = 0, right = 0, top = 0, bottom = 0;
  SafeSpan(output.x, output.width, usableWidth, left, right);
  SafeSpan(output.y, output.height, usableHeight, top, bottom);
  // Enough of the bar to take hold of, across.
  const int grip = std::min(framed.width, std::max(1, std::min(64, right - left)));
  Rect out = framed;
  out.x = std::clamp(framed.x, left + grip - framed.width, std::max(left, right - grip));
  out.y = InsideBand(framed.y, std::min(captionHeight, bottom - top), top, bottom);
  return out;
}

}  // namespace tapestra::widget
