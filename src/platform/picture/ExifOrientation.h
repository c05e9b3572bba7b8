#pragma once

// Photos shown the way they were taken: the Exif orientation of a JPEG or a WebP, and turning a
// picture decoded as stored into the picture meant to be seen. No Qt.

#include <cstddef>
#include <cstdint>

#include "base/Bitmap24.h"

namespace tapestra {

// The Orientation tag (1 … 8) of the first Exif segment of a JPEG held in memory; 1 (stored
// upright) for a JPEG without one, for a value out of range and for anything else. Only the
// marker segments before the first scan are read, each within its length and within size, so
// the first 64 KiB of a file are enough in practice.
int ReadJpegOrientation(const std::uint8_t* data, std::size_t size);

// The Orientation tag of a WebP file's EXIF chunk, when its VP8X header says there is one (the
// chunk follows the picture's data, so the whole file is needed); 1 otherwise, as above.
int ReadWebpOrientation(const std::uint8_t* data, std::size_t size);
// Whether a WebP file's first bytes announce an EXIF chunk.
bool WebpHasExif(const std::uint8_t* data, std::size_t size);

// Orientations 5 to 8 turn the picture by a quarter: width and height change places.
inline bool SwapsSides(int orientation) {
  return orientation >= 5 && orientation <= 8;
}

// Mirrors and turns bmp, decoded as stored, so that it appears as orientation says it is meant
// to (2 mirrored, 3 half a turn, 4 mirrored upside down, 5 mirrored along the diagonal, 6 a
// quarter turn clockwise, 7 the other diagonal, 8 a quarter turn anticlockwise). Other values
// leave it as it is. False, with bmp unchanged, only when memory runs out.
bool TurnUpright(Bitmap24& bmp, int orientation);

}  // namespace tapestra
