#pragma once
// The messages sway and swaybg are given, built without a compositor so tests can read them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Colour.h"
#include "platform/desktop/Desktop.h"

namespace tapestra {

// The background modes of sway's "output … bg" and of swaybg's -m. They have no span: span
// fills (one output), or each output is given its share of the picture.
const char* SwayBackgroundMode(Placement placement);

// The sway command that shows the file on the output ("*" for every output, also those that
// appear later) in the mode, with the colour around it; with no file, the colour alone.
// Nothing when sway's command syntax cannot carry the output name or the path (a double quote,
// a backslash or a control character in it).
std::optional<std::string> SwayBackgroundCommand(std::string_view output, std::string_view file,
                                                 Placement placement, TColor colour);

// swaybg's arguments for one output: the same picture, mode and colour, or the colour alone.
std::vector<std::string> SwaybgArgs(const std::string& output, const std::string& file,
                                    Placement placement, TColor colour);

// sway's IPC messages: the magic "i3-ipc", the payload's length and the message type as 32-bit
// numbers in the machine's byte order, then the payload.
enum class SwayIpcType : std::uint32_t { RunCommand = 0, GetOutputs = 3 };
constexpr std::size_t kSwayIpcHeaderSize = 14;
std::string SwayIpcMessage(SwayIpcType type, std::string_view payload);
struct SwayIpcHeader {
  std::uint32_t length = 0;
  std::uint32_t type = 0;
};
// Nothing when the bytes do not start with the magic or are fewer than a header.
std::optional<SwayIpcHeader> ParseSwayIpcHeader(std::string_view bytes);

}  // namespace tapestra
