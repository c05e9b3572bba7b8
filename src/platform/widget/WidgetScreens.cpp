#include "platform/widget/WidgetScreens.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

namespace tapestra {
namespace {

QRect DevicePixels(const QScreen& screen) {
  const QRect g = screen.geometry();
  const qreal ratio = screen.devicePixelRatio();
  return QRect((QPointF(g.topLeft()) * ratio).toPoint(), g.size() * ratio);
}

// start moved so that length fits within [low, low + room); the low end wins when it cannot.
int Within(int start, int length, int low, int room) {
  return std::max(low, std::min(start, low + room - length));
}

}  // namespace

QRect PrimaryWidgetScreen() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen != nullptr ? DevicePixels(*screen) : QRect(0, 0, 1024, 768);
}

std::vector<QRect> WidgetScreens() {
  std::vector<QRect> rects;
  for (const QScreen* screen : QGuiApplication::screens()) rects.push_back(DevicePixels(*screen));
  if (rects.empty()) rects.push_back(PrimaryWidgetScreen());
  return rects;
}

QRect OntoScreens(const QRect& saved, const std::vector<QRect>& screens, const QRect& primary) {
  const bool seen = std::any_of(screens.begin(), screens.end(),
                                [&](const QRect& screen) { return screen.intersects(saved); });
  if (seen) return saved;
  return QRect(Within(saved.x(), saved.width(), primary.x(), primary.width()),
               Within(saved.y(), saved.height(), primary.y(), primary.height()), saved.width(),
               saved.height());
}

QRect OntoScreens(const QRect& saved) {
  return OntoScreens(saved, WidgetScreens(), PrimaryWidgetScreen());
}

void BringOntoScreens(DesktopWidgetWindow& window) {
  if (!window.isVisible()) MoveOntoScreens(window);
}

bool MoveOntoScreens(DesktopWidgetWindow& window) {
  const QRect place = window.geometry();
  const QRect seen = OntoScreens(place);
  if (seen == place) return false;
  window.setGeometry(seen);
  return true;
}

}  // namespace tapestra
