// Any text as a --screen of tapestra-compose: a monitor comes back only within the sizes, places
// and scales the reader allows, and its geometry is its pixels at its scale.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/desktop/Monitor.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::optional<tapestra::Monitor> m = tapestra::ParseMonitorSpec(text);
  if (!m) return 0;
  constexpr int kMaxSide = 65535;
  const auto within = [](int v, int low, int high) { return v >= low && v <= high; };
  if (!within(m->pixels.width, 1, kMaxSide) || !within(m->pixels.height, 1, kMaxSide) ||
      !within(m->geometry.x, -kMaxSide, kMaxSide) || !within(m->geometry.y, -kMaxSide, kMaxSide) ||
      !(m->scale >= 0.25 && m->scale <= 8.0) || m->primary) {
    std::abort();
  }
  if (m->geometry.width != std::lround(m->pixels.width / m->scale) ||
      m->geometry.height != std::lround(m->pixels.height / m->scale)) {
    std::abort();
  }
  return 0;
}
