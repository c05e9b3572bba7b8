#include "platform/widget/WidgetMoveFrame.h"

#include <algorithm>

namespace tapestra::widget {

FrameRect CloseBox(int width, int barWidth, int titleBarHeight) {
  const int side = std::max(titleBarHeight - 2 * barWidth, 0);
  return {width - barWidth - side, barWidth, side, side};
}

FrameZone FrameZoneAt(int x, int y, int width, int height, int barWidth, int titleBarHeight,
                      bool resizable) {
  const FrameRect close = CloseBox(width, barWidth, titleBarHeight);
  if (x >= close.x && x < close.x + close.width && y >= close.y && y < close.y + close.height) {
    return FrameZone::Close;
  }
  const bool inside =
      x >= barWidth && x < width - barWidth && y >= titleBarHeight && y < height - barWidth;
  if (inside) return FrameZone::Picture;
  if (!resizable) return FrameZone::Caption;

  const int grip = std::max(titleBarHeight, barWidth);
  const bool left = x < barWidth, right = x >= width - barWidth;
  const bool top = y < barWidth, bottom = y >= height - barWidth;
  const bool nearLeft = x < grip, nearRight = x >= width - grip;
  const bool nearTop = y < grip, nearBottom = y >= height - grip;
  if ((left || top) && nearLeft && nearTop) return FrameZone::TopLeft;
  if ((right || top) && nearRight && nearTop) return FrameZone::TopRight;
  if ((left || bottom) && nearLeft && nearBottom) return FrameZone::BottomLeft;
  if ((right || bottom) && nearRight && nearBottom) return FrameZone::BottomRight;
  if (left) return FrameZone::Left;
  if (right) return FrameZone::Right;
  if (top) return FrameZone::Top;
  if (bottom) return FrameZone::Bottom;
  return FrameZone::Caption;
}

FrameRect DraggedRect(const FrameRect& start, FrameZone zone, int dx, int dy, int minWidth,
                      int minHeight) {
  // The same arithmetic as the layer's frame, told in its edge bits.
  unsigned part = kFrameNowhere;
  switch (zone) {
    case FrameZone::Caption:
      part = kFrameCaption;
      break;
    case FrameZone::Left:
      part = kFrameLeft;
      break;
    case FrameZone::Right:
      part = kFrameRight;
      break;
    case FrameZone::Top:
      part = kFrameTop;
      break;
    case FrameZone::Bottom:
      part = kFrameBottom;
      break;
    case FrameZone::TopLeft:
      part = kFrameTop | kFrameLeft;
      break;
    case FrameZone::TopRight:
      part = kFrameTop | kFrameRight;
      break;
    case FrameZone::BottomLeft:
      part = kFrameBottom | kFrameLeft;
      break;
    case FrameZone::BottomRight:
      part = kFrameBottom | kFrameRight;
      break;
    case FrameZone::Picture:
    case FrameZone::Close:
      break;
  }
  return Dragged(start, part, dx, dy, minWidth, minHeight);
}

}  // namespace tapestra::widget
