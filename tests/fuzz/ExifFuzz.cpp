// Any bytes as a picture file for the Exif reader and the orientation reader: no crash, no
// hang, no read outside the buffer, an output bounded by the file's size and the analysis budget,
// and valid UTF-8 in every item. The last byte picks the character set for text without a code.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "exif/ExifData.h"
#include "platform/picture/ExifOrientation.h"

namespace {

bool ValidUtf8(const std::string& s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    std::size_t n = 0;  // continuation bytes
    if (b >= 0xC2 && b <= 0xDF) {
      n = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
      n = 2;
    } else if (b >= 0xF0 && b <= 0xF4) {
      n = 3;
    } else if (b >= 0x80) {
      return false;
    }
    if (s.size() - i <= n) return false;
    for (std::size_t k = 1; k <= n; ++k) {
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    }
    i += n + 1;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tapestra;
  // An exact-size heap copy, so that AddressSanitizer catches a read one byte past the end.
  std::unique_ptr<std::uint8_t[]> bytes(new std::uint8_t[size == 0 ? 1 : size]);
  if (size != 0) std::memcpy(bytes.get(), data, size);

  static const char* const kCharsets[] = {"UTF8", "JIS", "UNICODE", "EUC", "SJIS"};
  ExifSettings settings;
  if (size != 0) {
    settings.TranscodeFm = kCharsets[data[size - 1] % 5];
    settings.Ambiguous = (data[size - 1] & 0x80) == 0;
  }
  std::vector<std::string> items;
  AnalyzeExif(bytes.get(), size, settings, items);
  // The same bytes as a HEIF file's bare Exif block.
  std::vector<std::string> tiffItems;
  AnalyzeExifTiff(bytes.get(), size, settings, tiffItems);
  items.insert(items.end(), tiffItems.begin(), tiffItems.end());
  const int orientation = ReadJpegOrientation(bytes.get(), size);
  if (orientation < 1 || orientation > 8) std::abort();

  // Trace lines and comments grow with the file; entry lines with the budget (a value byte
  // gives at most three characters of text, a replacement character three bytes).
  std::size_t total = 0;
  for (const std::string& item : items) {
    if (!ValidUtf8(item)) std::abort();
    total += item.size();
  }
  if (total > 2 * (64 * size + 12 * kMaxExifValueBytes + 1024 * kMaxExifEntries)) std::abort();
  return 0;
}
