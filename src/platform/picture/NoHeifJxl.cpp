// A build without libheif and libjxl (the Windows cross-build): HEIF and JPEG XL files are not
// recognised, so they reach the reader registered for their file name's extension, if any.
#include "platform/picture/HeifReader.h"
#include "platform/picture/JxlReader.h"

namespace tapestra {

bool HasHeifSignature(const std::uint8_t*, std::size_t) {
  return false;
}
bool DecodeHeif(const std::uint8_t*, std::size_t, Bitmap24&, int, int) {
  return false;
}
bool ReadHeifSize(const std::string&, int&, int&) {
  return false;
}
bool ReadHeifExif(const std::uint8_t*, std::size_t, std::vector<std::uint8_t>&) {
  return false;
}
bool HasJxlSignature(const std::uint8_t*, std::size_t) {
  return false;
}
bool DecodeJxl(const std::uint8_t*, std::size_t, Bitmap24&) {
  return false;
}
bool ReadJxlSize(const std::uint8_t*, std::size_t, std::uint64_t, int&, int&) {
  return false;
}

}  // namespace tapestra
