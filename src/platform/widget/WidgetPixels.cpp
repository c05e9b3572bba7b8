#include "platform/widget/WidgetPixels.h"

#include <algorithm>
#include <limits>

namespace tapestra::widget {

void ComposeOver(const std::uint32_t* src, const std::uint32_t* behind, std::uint32_t* out,
                 std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t s = src[i];
    const std::uint32_t a = s >> 24;
    // Most pixels of a calendar or clock are fully see-through or fully covered.
    out[i] = a == 0 ? (behind[i] | 0xFF000000u) : a == 255 ? s : Over(s, behind[i]);
  }
}

std::uint32_t HardEdge(std::uint32_t src) {
  const std::uint32_t a = src >> 24;
  if (a < 128) return 0;
  if (a == 255) return src;
  std::uint32_t out = 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) {
    const std::uint32_t c = (((src >> shift) & 0xFF) * 255 + a / 2) / a;
    out |= (c > 255 ? 255 : c) << shift;
  }
  return out;
}

bool ShownAt(const std::uint32_t* pixels, int width, int height, std::size_t stride, int x, int y) {
  if (pixels == nullptr || x < 0 || y < 0 || x >= width || y >= height) return false;
  return (pixels[static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x)] >> 24) != 0;
}

std::vector<Rect> AlphaRegion(const std::uint32_t* pixels, int width, int height,
                              std::size_t stride, std::uint32_t minAlpha) {
  std::vector<Rect> rects;
  // The runs of the band being extended: its rectangles sit at rects[bandStart...].
  std::size_t bandStart = 0;
  std::vector<Rect> row;
  for (int y = 0; y < height; ++y) {
    row.clear();
    const std::uint32_t* line = pixels + static_cast<std::size_t>(y) * stride;
    for (int x = 0; x < width;) {
      if ((line[x] >> 24) < minAlpha) {
        ++x;
        continue;
      }
      const int start = x;
      while (x < width && (line[x] >> 24) >= minAlpha) ++x;
      row.push_back({start, y, x - start, 1});
    }
    // The same runs as the band above: that band grows one row.
    bool same = y > 0 && !row.empty() && rects.size() - bandStart == row.size() &&
                rects[bandStart].y + rects[bandStart].height == y;
    for (std::size_t i = 0; same && i < row.size(); ++i) {
      same = rects[bandStart + i].x == row[i].x && rects[bandStart + i].width == row[i].width;
    }
    if (same) {
      for (std::size_t i = bandStart; i < rects.size(); ++i) ++rects[i].height;
    } else if (!row.empty()) {
      bandStart = rects.size();
      rects.insert(rects.end(), row.begin(), row.end());
    }
  }
  return rects;
}

Rect ChangedArea(const std::uint32_t* before, const std::uint32_t* after, int width, int height,
                 std::size_t stride) {
  int left = width, right = -1, top = -1, bottom = -1;
  for (int y = 0; y < height; ++y) {
    const std::uint32_t* a = before + static_cast<std::size_t>(y) * stride;
    const std::uint32_t* b = after + static_cast<std::size_t>(y) * stride;
    int first = 0;
    while (first < width && a[first] == b[first]) ++first;
    if (first == width) continue;
    int last = width - 1;
    while (a[last] == b[last]) --last;
    if (top < 0) top = y;
    bottom = y;
    left = std::min(left, first);
    right = std::max(right, last);
  }
  if (top < 0) return {};
  return {left, top, right - left + 1, bottom - top + 1};
}

std::optional<std::int32_t> ShmPoolBytes(int width, int height, int buffers) {
  if (width <= 0 || height <= 0 || buffers <= 0) return std::nullopt;
  constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
  // Factor by factor, each product checked before the next: none can overflow 64 bits.
  std::int64_t bytes = 4;
  for (const std::int64_t factor :
       {std::int64_t{width}, std::int64_t{height}, std::int64_t{buffers}}) {
    if (bytes > kMax / factor) return std::nullopt;
    bytes *= factor;
  }
  return static_cast<std::int32_t>(bytes);
}

}  // namespace tapestra::widget
