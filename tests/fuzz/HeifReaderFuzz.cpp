// Any bytes as a HEIF file (HEIC, AVIF): decoding at full size and for a preview, the size and
// the Exif block never crash or hang, and a decoded picture stays within the bounds.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/picture/HeifReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tapestra;
  Bitmap24 bmp;
  if (DecodeHeif(data, size, bmp) &&
      static_cast<std::int64_t>(bmp.width()) * bmp.height() > Bitmap24::kMaxPixels) {
    std::abort();
  }
  Bitmap24 preview;
  DecodeHeif(data, size, preview, 64, 48);
  std::vector<std::uint8_t> tiff;
  if (ReadHeifExif(data, size, tiff) && (tiff.size() < 8 || tiff.size() > size)) std::abort();
  return 0;
}
