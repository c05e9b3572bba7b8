#pragma once

// Pixel arithmetic of the desktop widgets, without Qt or a display: laying a picture with
// per-pixel alpha over what lies behind it, a translucent backdrop over the wallpaper, and
// the shape (the set of pixels that are shown and take clicks).
//
// Pixels are 32-bit 0xAARRGGBB words with premultiplied colour (Qt's ARGB32_Premultiplied
// and the X Render convention); an alpha of 0 is see-through.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "base/Rect.h"

namespace tapestra::widget {

// x·y / 255 rounded to nearest, for bytes.
constexpr std::uint32_t Mul255(std::uint32_t x, std::uint32_t y) {
  const std::uint32_t t = x * y + 128;
  return (t + (t >> 8)) >> 8;
}

// The picture pixel laid over an opaque pixel behind it: the result is opaque.
constexpr std::uint32_t Over(std::uint32_t src, std::uint32_t behind) {
  const std::uint32_t inverse = 255 - (src >> 24);
  std::uint32_t out = 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) {
    const std::uint32_t c = ((src >> shift) & 0xFF) + Mul255((behind >> shift) & 0xFF, inverse);
    out |= (c > 255 ? 255 : c) << shift;
  }
  return out;
}

// A backdrop pixel (premultiplied, alpha a) shown with whole-window opacity over an opaque
// pixel behind it, the way a compositor blends a window with an opacity: the pixel scaled by
// the opacity, then laid over.
constexpr std::uint32_t Scale(std::uint32_t pixel, std::uint32_t opacity) {
  std::uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    out |= Mul255((pixel >> shift) & 0xFF, opacity) << shift;
  }
  return out;
}

// out[i] = Over(src[i], behind[i]) for count pixels; out may be behind.
void ComposeOver(const std::uint32_t* src, const std::uint32_t* behind, std::uint32_t* out,
                 std::size_t count);

// Without per-pixel alpha and without a wallpaper to blend with: partly covered pixels either
// show in their own colour (alpha at least 128) or not at all, so no edge is blended with a
// colour that is not there.
std::uint32_t HardEdge(std::uint32_t src);

// Whether (x, y) falls on a shown pixel (alpha above 0) of a picture: the pixels that take
// clicks. Points outside the picture are not shown.
bool ShownAt(const std::uint32_t* pixels, int width, int height, std::size_t stride, int x, int y);

// The pixels whose alpha is at least minAlpha, as rectangles sorted by y, then x, in bands of
// equal rows (the YX-banded order shape requests take); consecutive identical rows are merged.
// stride counts 32-bit words per row.
std::vector<Rect> AlphaRegion(const std::uint32_t* pixels, int width, int height,
                              std::size_t stride, std::uint32_t minAlpha = 1);

// The smallest rectangle holding every pixel in which two pictures of the same size differ;
// an empty one when they are equal. strides count 32-bit words per row.
Rect ChangedArea(const std::uint32_t* before, const std::uint32_t* after, int width, int height,
                 std::size_t stride);

// The bytes of a shared-memory pool holding `buffers` pictures of width × height 32-bit
// pixels, as the pool's size, the buffers' offsets and their stride go on the wire (int32);
// nothing when that does not fit or a side is not positive.
std::optional<std::int32_t> ShmPoolBytes(int width, int height, int buffers);

}  // namespace tapestra::widget
