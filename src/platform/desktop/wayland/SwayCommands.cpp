#include "platform/desktop/wayland/SwayCommands.h"

#include <cstring>

#include "platform/desktop/DesktopCommands.h"

namespace tapestra {

namespace {

constexpr char kMagic[] = "i3-ipc";
constexpr std::size_t kMagicSize = sizeof kMagic - 1;

// Inside sway's double quotes every character stands for itself: there is no escape for a
// double quote, and a backslash would reach the file name as it is.
bool FitsInSwayQuotes(std::string_view text) {
  for (const char c : text) {
    if (c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
  }
  return true;
}

// sway expands the path as a shell word (for "~" and variables) after taking its quotes off:
// single quotes keep every character, a single quote closes and reopens them.
std::string ShellWord(std::string_view text) {
  std::string out = "'";
  for (const char c : text) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

void PutNumber(std::string& out, std::uint32_t v) {
  char bytes[sizeof v];
  std::memcpy(bytes, &v, sizeof v);
  out.append(bytes, sizeof v);
}

std::uint32_t GetNumber(std::string_view bytes) {
  std::uint32_t v = 0;
  std::memcpy(&v, bytes.data(), sizeof v);
  return v;
}

}  // namespace

const char* SwayBackgroundMode(Placement placement) {
  switch (placement) {
    case Placement::Fit:
      return "fit";
    case Placement::Stretch:
      return "stretch";
    case Placement::Tile:
      return "tile";
    case Placement::Center:
      return "center";
    case Placement::Fill:
    case Placement::Span:
      break;
  }
  return "fill";
}

std::optional<std::string> SwayBackgroundCommand(std::string_view output, std::string_view file,
                                                 Placement placement, TColor colour) {
  if (output.empty() || !FitsInSwayQuotes(output) || !FitsInSwayQuotes(file)) return std::nullopt;
  std::string command = "output \"" + std::string(output) + "\" bg ";
  if (file.empty()) return command + ColourHex(colour) + " solid_color";
  return command + "\"" + ShellWord(file) + "\" " + SwayBackgroundMode(placement) + " " +
         ColourHex(colour);
}

std::vector<std::string> SwaybgArgs(const std::string& output, const std::string& file,
                                    Placement placement, TColor colour) {
  std::vector<std::string> args{"-o", output};
  if (!file.empty()) {
    args.insert(args.end(), {"-i", file, "-m", SwayBackgroundMode(placement)});
  }
  args.insert(args.end(), {"-c", ColourHex(colour)});
  return args;
}

std::string SwayIpcMessage(SwayIpcType type, std::string_view payload) {
  std::string out(kMagic, kMagicSize);
  PutNumber(out, static_cast<std::uint32_t>(payload.size()));
  PutNumber(out, static_cast<std::uint32_t>(type));
  out.append(payload);
  return out;
}

std::optional<SwayIpcHeader> ParseSwayIpcHeader(std::string_view bytes) {
  if (bytes.size() < kSwayIpcHeaderSize || bytes.substr(0, kMagicSize) != kMagic) {
    return std::nullopt;
  }
  return SwayIpcHeader{GetNumber(bytes.substr(kMagicSize)),
                       GetNumber(bytes.substr(kMagicSize + 4))};
}

}  // namespace tapestra
