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
  if (zone == FrameZone::Caption) return {start.x + dx, start.y + dy, start.width, start.height};
  int left = start.x, top = start.y;
  int right = start.x + start.width, bottom = start.y + start.height;
  const bool movesLeft =
      zone == FrameZone::Left || zone == FrameZone::TopLeft || zone == FrameZone::BottomLeft;
  const bool movesRight =
      zone == FrameZone::Right || zone == FrameZone::TopRight || zone == FrameZone::BottomRight;
  const bool movesTop =
      zone == FrameZone::Top || zone == FrameZone::TopLeft || zone == FrameZone::TopRight;
  const bool movesBottom =
      zone == FrameZone::Bottom || zone == FrameZone::BottomLeft || zone == FrameZone::BottomRight;
  if (movesLeft) left = std::min(left + dx, right - minWidth);
  if (movesRight) right = std::max(right + dx, left + minWidth);
  if (movesTop) top = std::min(top + dy, bottom - minHeight);
  if (movesBottom) bottom = std::max(bottom + dy, top + minHeight);
  return {left, top, right - left, bottom - top};
}

}  // namespace tapestra::widget
