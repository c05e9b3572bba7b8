// Any text as the time-of-day entries of a configuration file: reading never fails, what it
// reads is written out and read back as the same entries, and the choice among them always
// names one of them.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/GroupSchedule.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tapestra;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::vector<TimeGroup> entries = SplitTimeGroups(text);
  if (SplitTimeGroups(JoinTimeGroups(entries)) != entries) std::abort();
  const SunTimes sun{400.0, 1000.0};
  for (const double minute : {0.0, 719.5, 1439.99}) {
    const auto chosen = TimeGroupInForce(entries, minute, sun);
    if (chosen.has_value() != !entries.empty() || (chosen && *chosen >= entries.size()))
      std::abort();
  }
  return 0;
}
