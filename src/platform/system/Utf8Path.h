#pragma once
// Paths are UTF-8 std::strings everywhere in the program. std::filesystem takes a plain
// std::string in the system's narrow code page, which on Windows is not UTF-8, so every
// conversion between the two goes through these.

#include <filesystem>
#include <string>

namespace tapestra {

inline std::filesystem::path Utf8Path(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

inline std::string PathUtf8(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace tapestra
