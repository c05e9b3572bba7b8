#pragma once

// JPEG XL pictures through libjxl, into the rows of a Bitmap24. No Qt. The orientation the
// file records is applied while decoding; an animation gives its first frame.

#include <cstddef>
#include <cstdint>

#include "base/Bitmap24.h"

namespace tapestra {

// The bare codestream (FF 0A) or the container (its "JXL " signature box).
bool HasJxlSignature(const std::uint8_t* data, std::size_t size);

// The first frame, upright, at full size (libjxl has no reduced decoding). False for anything
// damaged or truncated, refused as too large, or not JPEG XL.
bool DecodeJxl(const std::uint8_t* data, std::size_t size, Bitmap24& bmp);

// The size, upright, from the header at the file's start (its first kilobytes suffice).
bool ReadJxlSize(const std::uint8_t* data, std::size_t size, std::uint64_t fileBytes, int& width,
                 int& height);

}  // namespace tapestra
