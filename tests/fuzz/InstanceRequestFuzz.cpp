// Any bytes on the single-instance socket: a request comes back only with a token that a later
// start could have sent, and that token's line reads back the same.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/system/InstanceRequest.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  const std::optional<std::string> token = tapestra::InstanceRequestToken(line);
  if (!token) return 0;
  for (const char c : *token) {
    if (c <= ' ' || c >= 0x7F) std::abort();
  }
  if (tapestra::InstanceRequestLine(*token) != line) std::abort();
  return 0;
}
