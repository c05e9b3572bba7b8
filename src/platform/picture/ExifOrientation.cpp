#include "platform/picture/ExifOrientation.h"

#include <algorithm>
#include <cstring>

namespace tapestra {

namespace {

constexpr std::uint16_t kOrientationTag = 0x0112;

std::uint32_t Get(const std::uint8_t* p, int bytes, bool bigEndian) {
  std::uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) {
    v |= std::uint32_t{p[bigEndian ? i : bytes - 1 - i]} << 8 * (bytes - 1 - i);
  }
  return v;
}

// The TIFF structure inside the Exif segment: header "II*\0" or "MM\0*", the 0th IFD's offset,
// its entry count, then 12-byte entries (tag, type, count, value field).
int FromTiff(const std::uint8_t* t, std::size_t n) {
  if (n < 8) return 1;
  bool bigEndian;
  if (t[0] == 'M' && t[1] == 'M') {
    bigEndian = true;
  } else if (t[0] == 'I' && t[1] == 'I') {
    bigEndian = false;
  } else {
    return 1;
  }
  if (Get(t + 2, 2, bigEndian) != 42) return 1;
  const std::uint64_t ifd = Get(t + 4, 4, bigEndian);
  if (ifd + 2 > n) return 1;
  const std::uint32_t count = Get(t + ifd, 2, bigEndian);
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::uint64_t e = ifd + 2 + 12 * i;
    if (e + 12 > n) break;
    if (Get(t + e, 2, bigEndian) != kOrientationTag) continue;
    const std::uint32_t type = Get(t + e + 2, 2, bigEndian);
    if (Get(t + e + 4, 4, bigEndian) < 1) return 1;
    // A SHORT as it should be; some writers use a LONG.
    const std::uint32_t value = type == 3   ? Get(t + e + 8, 2, bigEndian)
                                : type == 4 ? Get(t + e + 8, 4, bigEndian)
                                            : 0;
    return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
  }
  return 1;
}

}  // namespace

int ReadJpegOrientation(const std::uint8_t* data, std::size_t size) {
  if (size < 4 || data[0] != 0xFF || data[1] != 0xD8) return 1;
  std::size_t p = 2;
  while (p + 4 <= size) {
    if (data[p] != 0xFF) return 1;
    const std::uint8_t marker = data[p + 1];
    if (marker == 0xFF) {  // fill byte
      ++p;
      continue;
    }
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {  // no length field
      p += 2;
      continue;
    }
    if (marker == 0xDA || marker == 0xD9) return 1;  // the scan: no metadata behind it
    const std::size_t length = std::size_t{data[p + 2]} << 8 | data[p + 3];
    if (length < 2) return 1;
    const std::size_t start = p + 4;
    const std::size_t bytes = std::min(length - 2, size - start);
    if (marker == 0xE1 && bytes >= 6 && std::memcmp(data + start, "Exif\0\0", 6) == 0) {
      return FromTiff(data + start + 6, bytes - 6);
    }
    p += 2 + length;
  }
  return 1;
}

bool WebpHasExif(const std::uint8_t* data, std::size_t size) {
  // Only the extended format (its first chunk VP8X) has metadata, and its flags say whether an
  // EXIF chunk is there.
  constexpr std::uint8_t kExifFlag = 0x08;
  return size >= 21 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WEBP", 4) == 0 &&
         std::memcmp(data + 12, "VP8X", 4) == 0 && (data[20] & kExifFlag) != 0;
}

int ReadWebpOrientation(const std::uint8_t* data, std::size_t size) {
  // "RIFF", the size of what follows, "WEBP", then chunks: a four-letter name, a little-endian
  // length, the payload padded to an even length.
  if (!WebpHasExif(data, size)) return 1;
  std::size_t p = 12;
  while (p + 8 <= size) {
    const std::uint64_t length = Get(data + p + 4, 4, false);
    const std::size_t start = p + 8;
    if (std::memcmp(data + p, "EXIF", 4) == 0) {
      std::size_t bytes = static_cast<std::size_t>(std::min<std::uint64_t>(length, size - start));
      const std::uint8_t* tiff = data + start;
      // Some writers keep the "Exif\0\0" a JPEG segment has.
      if (bytes >= 6 && std::memcmp(tiff, "Exif\0\0", 6) == 0) {
        tiff += 6;
        bytes -= 6;
      }
      return FromTiff(tiff, bytes);
    }
    p = start + length + (length & 1);
  }
  return 1;
}

bool TurnUpright(Bitmap24& bmp, int orientation) {
  if (orientation < 2 || orientation > 8 || bmp.empty()) return true;
  const int w = bmp.width(), h = bmp.height();
  Bitmap24 out;
  if (SwapsSides(orientation) ? !out.resize(h, w) : !out.resize(w, h)) return false;

  // The source pixel of output pixel (x, y) is (x0 + xx·x + xy·y, y0 + yx·x + yy·y).
  struct Map {
    int x0, xx, xy, y0, yx, yy;
  };
  const Map maps[9] = {{},
                       {0, 1, 0, 0, 0, 1},
                       {w - 1, -1, 0, 0, 0, 1},
                       {w - 1, -1, 0, h - 1, 0, -1},
                       {0, 1, 0, h - 1, 0, -1},
                       {0, 0, 1, 0, 1, 0},
                       {0, 0, 1, h - 1, -1, 0},
                       {w - 1, 0, -1, h - 1, -1, 0},
                       {w - 1, 0, -1, 0, 1, 0}};
  const Map& m = maps[orientation];
  const auto stride = static_cast<std::ptrdiff_t>(bmp.stride());
  // Along an output row the source moves by this many bytes.
  const std::ptrdiff_t step = 3 * m.xx + stride * m.yx;
  const std::uint8_t* const src = bmp.data();

  // In tiles, so that a quarter turn reads the source's rows from the cache.
  constexpr int kTile = 64;
  const int W = out.width(), H = out.height();
  for (int ty = 0; ty < H; ty += kTile) {
    for (int tx = 0; tx < W; tx += kTile) {
      const int xEnd = std::min(W, tx + kTile);
      for (int y = ty; y < std::min(H, ty + kTile); ++y) {
        const int sx = m.x0 + m.xx * tx + m.xy * y;
        const int sy = m.y0 + m.yx * tx + m.yy * y;
        const std::uint8_t* s = src + sy * stride + 3 * sx;
        std::uint8_t* d = out.row(y) + 3 * tx;
        for (int x = tx; x < xEnd; ++x, s += step, d += 3) {
          d[0] = s[0];
          d[1] = s[1];
          d[2] = s[2];
        }
      }
    }
  }
  bmp = std::move(out);
  return true;
}

}  // namespace tapestra
