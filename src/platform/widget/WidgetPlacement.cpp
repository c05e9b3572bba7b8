#include "platform/widget/WidgetPlacement.h"

#include <algorithm>

namespace tapestra::widget {

namespace {

bool Holds(const Rect& r, int x, int y) {
  return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
}

long long Overlap(const Rect& a, const Rect& b) {
  const int w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
  const int h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
  return w > 0 && h > 0 ? static_cast<long long>(w) * h : 0;
}

}  // namespace

int OutputOf(const Rect& geometry, const std::vector<OutputArea>& outputs) {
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

LayerPlacement PlaceOnOutput(const Rect& geometry, const std::vector<OutputArea>& outputs) {
  const int index = OutputOf(geometry, outputs);
  if (index < 0) return {};
  const Rect& out = outputs[static_cast<std::size_t>(index)].area;
  return {index, geometry.x - out.x, geometry.y - out.y, std::max(1, geometry.width),
          std::max(1, geometry.height)};
}

}  // namespace tapestra::widget
