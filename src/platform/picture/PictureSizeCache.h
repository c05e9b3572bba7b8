#pragma once
// Pictures' sizes, upright as they are shown, read from their headers once per version of the
// file: a rotation that looks for a picture of a monitor's shape asks again and again over
// the same group. No Qt.

#include <cstdint>
#include <filesystem>
#include <string>
#include <unordered_map>

namespace tapestra {

class PictureSizeCache {
 public:
  // False when the file is gone or its size cannot be read (remembered too, until the file
  // changes).
  bool Read(const std::string& fileName, int& width, int& height);

 private:
  struct Entry {
    std::filesystem::file_time_type modified;
    std::uintmax_t bytes = 0;
    bool known = false;
    int width = 0;
    int height = 0;
  };
  std::unordered_map<std::string, Entry> entries_;
};

}  // namespace tapestra
