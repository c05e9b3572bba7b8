#include "platform/desktop/wayland/WaylandMonitors.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace tapestra {

namespace {

bool TurnedSideways(int rotation) {
  return rotation == 90 || rotation == 270;
}

// Fractional scales come in 120ths (wp_fractional_scale); the quotient of two rounded sizes
// is brought back onto that grid, so 2560 / 1707 reads 1.5.
double OnScaleGrid(double scale) {
  return std::round(scale * 120.0) / 120.0;
}

// Far beyond any layout of monitors, far below where int arithmetic on it overflows.
constexpr int kMaxPlace = 1 << 20;
constexpr int kMaxSide = 1 << 16;

bool Within(int v, int limit) {
  return v >= -limit && v <= limit;
}

}  // namespace

bool PlausibleMonitor(const Monitor& m) {
  const Rect& g = m.geometry;
  return !m.name.empty() && Within(g.x, kMaxPlace) && Within(g.y, kMaxPlace) && g.width > 0 &&
         g.height > 0 && g.width <= kMaxSide && g.height <= kMaxSide && m.pixels.width > 0 &&
         m.pixels.height > 0 && m.pixels.width <= kMaxSide && m.pixels.height <= kMaxSide;
}

int RotationOfTransform(int transform) {
  return (transform & 3) * 90;
}

int RotationOfTransform(std::string_view swayName) {
  for (const int degrees : {90, 180, 270}) {
    if (swayName.ends_with(std::to_string(degrees))) return degrees;
  }
  return 0;
}

std::vector<Monitor> MonitorsFromWaylandOutputs(const std::vector<WaylandOutput>& outputs) {
  std::vector<Monitor> monitors;
  for (const WaylandOutput& o : outputs) {
    Monitor m;
    m.name = o.name;
    m.rotation = RotationOfTransform(o.transform);
    m.pixels = o.mode;
    if (TurnedSideways(m.rotation)) std::swap(m.pixels.width, m.pixels.height);
    const int scale = std::clamp(o.scale, 1, 16);
    if (o.logical && !o.logical->empty()) {
      m.geometry = *o.logical;
      if (m.pixels.width <= 0 || m.pixels.height <= 0) {
        m.pixels = {std::min(m.geometry.width, kMaxSide) * scale,
                    std::min(m.geometry.height, kMaxSide) * scale};
      }
      if (!PlausibleMonitor(m)) continue;
      m.scale = OnScaleGrid(static_cast<double>(m.pixels.width) / m.geometry.width);
    } else {
      // Without xdg_output the layout is in whole-number scales.
      m.geometry = {o.x, o.y, m.pixels.width / scale, m.pixels.height / scale};
      m.scale = scale;
    }
    if (!PlausibleMonitor(m)) continue;
    monitors.push_back(std::move(m));
  }
  MarkOriginPrimary(monitors);
  return monitors;
}

void MarkOriginPrimary(std::vector<Monitor>& monitors) {
  if (monitors.empty()) return;
  for (Monitor& m : monitors) m.primary = false;
  const auto origin = std::find_if(monitors.begin(), monitors.end(), [](const Monitor& m) {
    return m.geometry.x == 0 && m.geometry.y == 0;
  });
  if (origin != monitors.end()) {
    origin->primary = true;
    return;
  }
  const std::vector<Monitor> ordered = InReadingOrder(monitors);
  for (Monitor& m : monitors) {
    if (m == ordered.front()) {
      m.primary = true;
      return;
    }
  }
}

}  // namespace tapestra
