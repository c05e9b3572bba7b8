#include "platform/system/InstanceRequest.h"

#include <algorithm>

namespace tapestra {

namespace {

constexpr std::string_view kShowCommands = "show-commands";

bool IsToken(std::string_view token) {
  return !token.empty() && token.size() < kMaxInstanceRequest / 2 &&
         std::all_of(token.begin(), token.end(), [](char c) { return c > ' ' && c < 0x7F; });
}

}  // namespace

std::string InstanceRequestLine(std::string_view token) {
  std::string line(kShowCommands);
  if (IsToken(token)) {
    line += ' ';
    line += token;
  }
  line += '\n';
  return line;
}

std::optional<std::string> InstanceRequestToken(std::string_view line) {
  if (line.size() > kMaxInstanceRequest || !line.ends_with('\n')) return std::nullopt;
  line.remove_suffix(1);
  if (line == kShowCommands) return std::string();
  if (!line.starts_with(kShowCommands) || line.size() <= kShowCommands.size() ||
      line[kShowCommands.size()] != ' ') {
    return std::nullopt;
  }
  const std::string_view token = line.substr(kShowCommands.size() + 1);
  if (!IsToken(token)) return std::nullopt;
  return std::string(token);
}

}  // namespace tapestra
