#pragma once
// The GUI library's image readers, for what our own decoders do not read (GIF, PNG, TIFF,
// WebP, CMYK JPEG, unusual bitmaps …) and for smooth shrinking. A build without Qt has none:
// those pictures then do not load (NoOtherReaders.cpp).

#include <cstdint>
#include <string>

#include "base/Bitmap24.h"
#include "base/Colour.h"
#include "platform/system/FileBytes.h"

namespace tapestra::other_readers {

// Where a picture is see-through, what shows through unless the caller names a colour.
constexpr TColor kOverWhite = 0xFFFFFF;

// A decoded size we accept: not empty, within Bitmap24::kMaxPixels, and plausible for a file
// of fileBytes bytes.
inline bool Acceptable(int width, int height, std::uint64_t fileBytes) {
  return width > 0 && height > 0 &&
         static_cast<std::int64_t>(width) * height <= Bitmap24::kMaxPixels &&
         PlausiblePixelCount(width, height, fileBytes);
}

// The file's bytes in memory, read as the named format ("bmp", "jpeg", "gif", "png"), fitted
// into maxWidth × maxHeight when either is above 0; see-through pixels laid over matte.
bool ReadMemory(const FileBytes& file, const char* format, int maxWidth, int maxHeight,
                Bitmap24& bmp, TColor matte = kOverWhite);
// The file streamed from the disk by the reader of that format (a file name extension for
// content we did not recognise); false for an empty format.
bool ReadFile(const std::string& fileName, std::uint64_t fileBytes, const std::string& format,
              int maxWidth, int maxHeight, Bitmap24& bmp, TColor matte = kOverWhite);
// The picture's size as that reader tells it without decoding.
bool ReadFileSize(const std::string& fileName, std::uint64_t fileBytes, const std::string& format,
                  int& width, int& height);
// Whether the reader of that format (a file name extension) takes the file's content; false
// for an empty format.
bool CanRead(const std::string& fileName, const std::string& format);
// Shrinks a picture we decoded ourselves into the box, smoothly; true when it already fits.
bool ShrinkInto(Bitmap24& bmp, int maxWidth, int maxHeight);

}  // namespace tapestra::other_readers
