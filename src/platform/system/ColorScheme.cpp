#include "platform/system/ColorScheme.h"

namespace tapestra {

bool DarkFromPortal(std::uint32_t colorScheme) {
  return colorScheme == 1;
}

std::optional<bool> DarkFromGnome(const std::string& line) {
  // The value is the last quoted word; the key's name may stand before it.
  const std::size_t close = line.rfind('\'');
  if (close == std::string::npos || close == 0) return std::nullopt;
  const std::size_t open = line.rfind('\'', close - 1);
  if (open == std::string::npos) return std::nullopt;
  const std::string value = line.substr(open + 1, close - open - 1);
  if (value == "prefer-dark") return true;
  if (value == "default" || value == "prefer-light") return false;
  return std::nullopt;
}

bool DarkFromAppsUseLightTheme(std::uint32_t value) {
  return value == 0;
}

}  // namespace tapestra
