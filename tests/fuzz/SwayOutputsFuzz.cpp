// Any bytes as sway's get_outputs answer: never a crash, and every monitor it gives is one a
// display can have, with exactly one primary.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/desktop/wayland/SwayIpc.h"
#include "platform/desktop/wayland/WaylandMonitors.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view json(reinterpret_cast<const char*>(data), size);
  const std::vector<tapestra::Monitor> monitors = tapestra::ParseSwayOutputs(json);
  int primaries = 0;
  for (const tapestra::Monitor& m : monitors) {
    if (!tapestra::PlausibleMonitor(m) || !(m.scale > 0)) std::abort();
    primaries += m.primary ? 1 : 0;
  }
  if (!monitors.empty() && primaries != 1) std::abort();
  (void)tapestra::InReadingOrder(monitors);
  (void)tapestra::SwayCommandError(json);
  return 0;
}
