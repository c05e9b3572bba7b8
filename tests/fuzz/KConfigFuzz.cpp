// Any bytes as a kscreenlockerrc found in the user's folder: no crash, the lock screen's
// entries written once are found again (a second write changes nothing), and no line is lost.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/desktop/DesktopCommands.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tapestra;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto entries = KdeLockScreenSettings("file:///p/a%20b.bmp", Placement::Fit, 0x123456);
  const std::string once = KConfigWithEntries(text, entries);
  if (KConfigWithEntries(once, entries) != once) std::abort();
  // Lines are only ever replaced or added, so there are at least as many.
  std::size_t before = 0, after = 0;
  for (const char c : text) before += c == '\n';
  for (const char c : once) after += c == '\n';
  if (after < before) std::abort();
  return 0;
}
