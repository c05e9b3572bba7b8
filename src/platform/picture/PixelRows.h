#pragma once

// Rows of decoded pixels in the byte orders the picture libraries give, turned into Bitmap24's
// blue, green, red. Transparency is composited over white, as for every other format.

#include <cstdint>

namespace tapestra::pixel_rows {

inline void FromRgb(const std::uint8_t* src, std::uint8_t* dst, int width) {
  for (int x = 0; x < width; ++x, src += 3, dst += 3) {
    const std::uint8_t r = src[0], g = src[1], b = src[2];
    dst[0] = b;
    dst[1] = g;
    dst[2] = r;
  }
}

// Straight (not premultiplied) alpha: colour × alpha + white × (1 − alpha), rounded.
inline void FromRgbaOverWhite(const std::uint8_t* src, std::uint8_t* dst, int width,
                              bool premultiplied) {
  for (int x = 0; x < width; ++x, src += 4, dst += 3) {
    const int a = src[3];
    const int white = 255 - a;
    for (int c = 0; c < 3; ++c) {
      const int v = premultiplied ? src[c] + white : (src[c] * a + 255 * white + 127) / 255;
      dst[2 - c] = static_cast<std::uint8_t>(v > 255 ? 255 : v);
    }
  }
}

}  // namespace tapestra::pixel_rows
