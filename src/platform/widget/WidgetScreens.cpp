#include "platform/widget/WidgetScreens.h"

#include <algorithm>
#include <utility>

#include "platform/widget/WidgetBackend.h"

namespace tapestra {
namespace {

std::function<std::vector<Monitor>()>& Source() {
  static std::function<std::vector<Monitor>()> source;
  return source;
}

QRect ToQt(const Rect& r) {
  return QRect(r.x, r.y, r.width, r.height);
}

// start moved so that length fits within [low, low + room); the low end wins when it cannot.
int Within(int start, int length, int low, int room) {
  return std::max(low, std::min(start, low + room - length));
}

}  // namespace

void SetWidgetMonitors(std::function<std::vector<Monitor>()> source) {
  Source() = std::move(source);
}

std::vector<Monitor> WidgetMonitors() {
  std::vector<Monitor> monitors;
  if (Source()) monitors = Source()();
  std::erase_if(monitors, [](const Monitor& m) { return m.geometry.empty(); });
  if (monitors.empty()) monitors.push_back(WholeScreenMonitor({1024, 768}));
  return monitors;
}

void WidgetMonitorsChanged() {
  const widget::NativeBackend* native = widget::ChosenBackend();
  if (native != nullptr && native->monitorsChanged != nullptr) native->monitorsChanged();
}

QRect PrimaryWidgetScreen() {
  const std::vector<Monitor> monitors = WidgetMonitors();
  return ToQt(PrimaryMonitor(monitors)->geometry);
}

std::vector<QRect> WidgetScreens() {
  std::vector<QRect> rects;
  for (const Monitor& m : WidgetMonitors()) rects.push_back(ToQt(m.geometry));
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

bool WidgetPlace::place(DesktopWidgetWindow& window) {
  placed_ = OntoScreens(saved_);
  if (window.geometry() == placed_) return false;
  window.setGeometry(placed_);
  return true;
}

void WidgetPlace::adopt(const QRect& shown) {
  if (shown != placed_) saved_ = placed_ = shown;
}

void WidgetPlace::takeUserPlace(const DesktopWidgetWindow& window) {
  if (window.moveMode()) adopt(window.geometry());
}

void WidgetPlace::leaveMoveMode(DesktopWidgetWindow& window) {
  takeUserPlace(window);
  window.setMoveMode(false);
  adopt(window.geometry());
}

}  // namespace tapestra
