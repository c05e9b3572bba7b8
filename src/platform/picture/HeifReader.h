#pragma once

// HEIF pictures (HEIC photos from phones, AVIF) through libheif, straight into the rows of a
// Bitmap24. No Qt. The rotation and mirroring the file asks for are applied while decoding.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/Bitmap24.h"

namespace tapestra {

// An ISO media file whose brands say it holds HEIF still pictures (HEIC, AVIF, and the
// sequences that carry a still picture beside their frames); not an MP4 or QuickTime video.
bool HasHeifSignature(const std::uint8_t* data, std::size_t size);

// The primary picture, upright. With maxWidth/maxHeight > 0 the smallest stored thumbnail
// that still covers the picture fitted into the box is decoded instead, when there is one; the
// caller fits the result into the box. False for anything damaged, refused as too large, or not
// HEIF.
bool DecodeHeif(const std::uint8_t* data, std::size_t size, Bitmap24& bmp, int maxWidth = 0,
                int maxHeight = 0);

// The primary picture's size, upright, read from the file's boxes without decoding pixels.
bool ReadHeifSize(const std::string& fileName, int& width, int& height);

// The primary picture's Exif block as a TIFF structure (from its "II*" or "MM" header on), as
// a JPEG's APP1 segment holds it after "Exif\0\0"; false when the file has none.
bool ReadHeifExif(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& tiff);

}  // namespace tapestra
