// Any chunks as a WebP file: the RIFF header is put in front when missing, so the fuzzer spends
// its time on the chunks. Qt's reader, our EXIF-chunk orientation and the size never crash or
// hang, and a decoded picture has the size the header read tells.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/picture/ExifOrientation.h"
#include "platform/picture/PictureDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tapestra;
  std::vector<std::uint8_t> file;
  if (size >= 12 && std::memcmp(data, "RIFF", 4) == 0) {
    file.assign(data, data + size);
  } else {
    const std::uint32_t n = static_cast<std::uint32_t>(size + 4);
    file = {'R',
            'I',
            'F',
            'F',
            static_cast<std::uint8_t>(n),
            static_cast<std::uint8_t>(n >> 8),
            static_cast<std::uint8_t>(n >> 16),
            static_cast<std::uint8_t>(n >> 24),
            'W',
            'E',
            'B',
            'P'};
    file.insert(file.end(), data, data + size);
  }
  const int orientation = ReadWebpOrientation(file.data(), file.size());
  if (orientation < 1 || orientation > 8) std::abort();

  static const std::string path = "/tmp/tapestra-fuzz-webp-" + std::to_string(::getpid());
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return 0;
  std::fwrite(file.data(), 1, file.size(), f);
  std::fclose(f);
  Bitmap24 bmp;
  LoadPicture(path, bmp);
  int w = 0, h = 0;
  if (!bmp.empty() && ReadPictureSize(path, w, h) && (w != bmp.width() || h != bmp.height())) {
    std::abort();
  }
  Bitmap24 small;
  LoadPictureScaled(path, 32, 32, small);
  if (small.width() > 32 || small.height() > 32) std::abort();
  std::remove(path.c_str());
  return 0;
}
