// A build without Qt: only the formats we decode ourselves (Windows bitmap, JPEG) load, and only
// at their own size.
#include "platform/picture/OtherReaders.h"

namespace tapestra::other_readers {

bool ReadMemory(const FileBytes&, const char*, int, int, Bitmap24&, TColor) {
  return false;
}

bool ReadFile(const std::string&, std::uint64_t, const std::string&, int, int, Bitmap24&, TColor) {
  return false;
}

bool ReadFileSize(const std::string&, std::uint64_t, const std::string&, int&, int&) {
  return false;
}

bool CanRead(const std::string&, const std::string&) {
  return false;
}

bool ShrinkInto(Bitmap24& bmp, int maxWidth, int maxHeight) {
  return (maxWidth <= 0 || bmp.width() <= maxWidth) &&
         (maxHeight <= 0 || bmp.height() <= maxHeight);
}

}  // namespace tapestra::other_readers
