#include "platform/widget/WidgetPlacement.h"

#include <algorithm>

namespace tapestra::widget {

namespace {

bool Holds(const PixelRect& r, int x, int y) {
  return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
}

long long Overlap(const PixelRect& a, const PixelRect& b) {
  const int w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
  const int h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
  return w > 0 && h > 0 ? static_cast<long long>(w) * h : 0;
}

// a / b rounded towards minus infinity (a margin left of the output stays left of it).
int FloorDiv(int a, int b) {
  return a >= 0 ? a / b : -((-a + b - 1) / b);
}

int CeilDiv(int a, int b) {
  return (a + b - 1) / b;
}

}  // namespace

int OutputOf(const PixelRect& geometry, const std::vector<OutputArea>& outputs) {
  if (outputs.empty()) return -1;
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    if (Holds(outputs[i].area, geometry.x, geometry.y)) return static_cast<int>(i);
  }
  int best = 0;
  long long bestOverlap = 0;
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    const long long o = Overlap(outputs[i].area, geometry);
    if (o > bestOverlap) {
      bestOverlap = o;
      best = static_cast<int>(i);
    }
  }
  return best;
}

LayerPlacement PlaceOnOutput(const PixelRect& geometry, const std::vector<OutputArea>& outputs) {
  const int index = OutputOf(geometry, outputs);
  if (index < 0) return {};
  const OutputArea& out = outputs[static_cast<std::size_t>(index)];
  const int scale = std::max(1, out.scale);
  return {index, FloorDiv(geometry.x - out.area.x, scale), FloorDiv(geometry.y - out.area.y, scale),
          std::max(1, CeilDiv(geometry.width, scale)),
          std::max(1, CeilDiv(geometry.height, scale))};
}

PixelRect CloseButton(int surfaceWidth, const FrameMetrics& frame) {
  const int size = std::max(0, frame.captionHeight - frame.bar);
  return {surfaceWidth - frame.bar - size, frame.bar, size, size};
}

unsigned HitFrame(int x, int y, int pictureWidth, int pictureHeight, const FrameMetrics& frame,
                  bool resizable) {
  const int width = pictureWidth + 2 * frame.bar;
  const int height = pictureHeight + frame.captionHeight + frame.bar;
  if (x < 0 || y < 0 || x >= width || y >= height) return kFrameNowhere;
  if (Holds(CloseButton(width, frame), x, y)) return kFrameClose;
  unsigned edges = 0;
  if (x < frame.bar) edges |= kFrameLeft;
  if (x >= width - frame.bar) edges |= kFrameRight;
  if (y < frame.bar) edges |= kFrameTop;
  if (y >= height - frame.bar) edges |= kFrameBottom;
  if (edges != 0) return resizable ? edges : kFrameCaption;
  return y < frame.captionHeight ? kFrameCaption : kFramePicture;
}

PixelRect Dragged(const PixelRect& start, unsigned part, int dx, int dy, int minWidth,
                  int minHeight) {
  if ((part & kFrameCaption) != 0) return {start.x + dx, start.y + dy, start.width, start.height};
  int left = start.x, top = start.y;
  int right = start.x + start.width, bottom = start.y + start.height;
  if ((part & kFrameLeft) != 0) left = std::min(left + dx, right - minWidth);
  if ((part & kFrameRight) != 0) right = std::max(right + dx, left + minWidth);
  if ((part & kFrameTop) != 0) top = std::min(top + dy, bottom - minHeight);
  if ((part & kFrameBottom) != 0) bottom = std::max(bottom + dy, top + minHeight);
  return {left, top, right - left, bottom - top};
}

PixelRect Dragged(const PixelRect& start, unsigned part, int dx, int dy, int minSize) {
  return Dragged(start, part, dx, dy, minSize, minSize);
}

}  // namespace tapestra::widget
