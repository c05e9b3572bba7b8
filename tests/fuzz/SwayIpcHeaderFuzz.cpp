// Any bytes as the start of a message from sway: a header is read only from a whole one with the
// magic, and a message we build reads back as built.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/desktop/wayland/SwayCommands.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tapestra;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (const auto header = ParseSwayIpcHeader(bytes)) {
    if (size < kSwayIpcHeaderSize || bytes.substr(0, 6) != "i3-ipc") std::abort();
  }
  const std::string message = SwayIpcMessage(SwayIpcType::RunCommand, bytes);
  const auto back = ParseSwayIpcHeader(message);
  if (!back || back->length != size ||
      back->type != static_cast<std::uint32_t>(SwayIpcType::RunCommand) ||
      std::string_view(message).substr(kSwayIpcHeaderSize) != bytes) {
    std::abort();
  }
  return 0;
}
