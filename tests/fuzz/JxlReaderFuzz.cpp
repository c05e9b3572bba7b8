// Any bytes as a JPEG XL file: decoding and the header's size never crash or hang, and agree.
#include <cstdint>
#include <cstdlib>

#include "platform/picture/JxlReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tapestra;
  int w = 0, h = 0;
  const bool sized = ReadJxlSize(data, size, size, w, h);
  Bitmap24 bmp;
  if (DecodeJxl(data, size, bmp)) {
    if (!sized || bmp.width() != w || bmp.height() != h) std::abort();
  }
  return 0;
}
