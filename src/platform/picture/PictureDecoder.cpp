#include "platform/picture/PictureDecoder.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/picture/BmpCodec.h"
#include "platform/picture/ExifOrientation.h"
#include "platform/picture/HeifReader.h"
#include "platform/picture/JpegCodec.h"
#include "platform/picture/JxlReader.h"
#include "platform/picture/OtherReaders.h"
#include "platform/system/FileBytes.h"
#include "platform/system/Utf8Path.h"

namespace tapestra {

namespace {

// Files up to this size are read into memory and decoded from there; larger ones only reach
// the other readers, which stream from the file.
constexpr std::uint64_t kMaxInMemoryBytes = std::uint64_t{1} << 30;
// Enough for every header we parse ourselves and for TurboJPEG's header reader in the usual
// case (Exif and ICC segments come before the frame header).
constexpr std::size_t kHeaderBytes = 64 * 1024;
constexpr std::uint64_t kMaxHeaderSearchBytes = std::uint64_t{16} << 20;

enum class Kind { Bmp, Jpeg, Gif, Png, Webp, Heif, Jxl, Other };

Kind Sniff(const std::uint8_t* d, std::size_t n) {
  static constexpr std::uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (n >= 2 && d[0] == 'B' && d[1] == 'M') return Kind::Bmp;
  if (HasJpegSignature(d, n)) return Kind::Jpeg;
  if (n >= 4 && std::memcmp(d, "GIF8", 4) == 0) return Kind::Gif;
  if (n >= 8 && std::memcmp(d, kPng, 8) == 0) return Kind::Png;
  if (n >= 12 && std::memcmp(d, "RIFF", 4) == 0 && std::memcmp(d + 8, "WEBP", 4) == 0) {
    return Kind::Webp;
  }
  if (HasHeifSignature(d, n)) return Kind::Heif;
  if (HasJxlSignature(d, n)) return Kind::Jxl;
  return Kind::Other;
}

const char* FormatName(Kind k) {
  switch (k) {
    case Kind::Bmp:
      return "bmp";
    case Kind::Jpeg:
      return "jpeg";
    case Kind::Gif:
      return "gif";
    case Kind::Png:
      return "png";
    case Kind::Webp:
      return "webp";
    case Kind::Heif:
    case Kind::Jxl:  // read by our own decoders only
    case Kind::Other:
      break;
  }
  return nullptr;
}

std::string ExtensionFormat(const std::string& fileName) {
  std::string ext = PathUtf8(Utf8Path(fileName).extension());
  if (!ext.empty()) ext.erase(0, 1);
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext;
}

bool Bounded(int maxWidth, int maxHeight) {
  return maxWidth > 0 || maxHeight > 0;
}

bool ReadSize(const std::string& fileName, int& width, int& height);

// Bytes a file of a width × height picture can sensibly hold in any format we read ourselves:
// 8 bytes a pixel (16-bit RGBA without compression) and room for metadata. Whatever follows
// cannot be the picture's data (a video appended to a photo, say), so it is not read.
std::uint64_t MaxPictureFileBytes(int width, int height) {
  constexpr std::uint64_t kMetadataBytes = std::uint64_t{16} << 20;
  return static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) * 8 +
         kMetadataBytes;
}

// A WebP file holds the number of bytes its RIFF chunk says (chunks are padded to even
// sizes); fewer means it was cut off.
bool WebpDataComplete(const FileBytes& head) {
  const std::uint8_t* d = head.data.get();
  const std::uint64_t riff = std::uint64_t{d[4]} | std::uint64_t{d[5]} << 8 |
                             std::uint64_t{d[6]} << 16 | std::uint64_t{d[7]} << 24;
  return head.fileSize >= 8 + riff;
}

// A PNG ends with its IEND chunk; some writers leave bytes after it, so its type is looked for
// near the end rather than at it.
bool PngDataComplete(const std::string& fileName, std::uint64_t fileSize) {
  constexpr std::uint64_t kTail = 4096;
  std::ifstream in(Utf8Path(fileName), std::ios::binary);
  const std::uint64_t from = fileSize > kTail ? fileSize - kTail : 0;
  if (!in.seekg(static_cast<std::streamoff>(from))) return false;
  std::string tail(static_cast<std::size_t>(fileSize - from), '\0');
  if (!in.read(tail.data(), static_cast<std::streamsize>(tail.size()))) return false;
  return tail.find("IEND") != std::string::npos;
}

// The order of attempts: the content decides among bitmap, JPEG, GIF and PNG, and the decoder
// of the recognised format has the last word (so that Qt's JPEG reader does not turn a
// truncated file, which ours refuses, into a grey-filled picture after all). Only content none
// of them recognises goes to the reader registered for the file name's extension.
bool Load(const std::string& fileName, int maxWidth, int maxHeight, Bitmap24& bmp, TColor matte) {
  FileBytes file;
  if (!ReadFileBytes(fileName, kHeaderBytes, file)) return false;
  const Kind kind = Sniff(file.data.get(), file.size);
  if (kind == Kind::Other) {
    return other_readers::ReadFile(fileName, file.fileSize, ExtensionFormat(fileName), maxWidth,
                                   maxHeight, bmp, matte);
  }
  // Headers before bodies: a damaged or implausible header costs no read of the rest, and
  // no more is read than such a picture can fill.
  int width = 0, height = 0;
  if (!ReadSize(fileName, width, height)) return false;
  const std::uint64_t bound = MaxPictureFileBytes(width, height);
  if (!file.complete() && !ReadFileBytes(fileName, std::min(kMaxInMemoryBytes, bound), file)) {
    return false;
  }
  if (!file.complete() && file.size < bound) {
    // Too large to hold in memory: let the other readers stream it from the file.
    if (kind == Kind::Heif || kind == Kind::Jxl) return false;
    const char* format = FormatName(kind);
    return other_readers::ReadFile(fileName, file.fileSize,
                                   format ? format : ExtensionFormat(fileName), maxWidth, maxHeight,
                                   bmp, matte);
  }
  switch (kind) {
    case Kind::Bmp:
      switch (DecodeBmp(file.data.get(), file.size, bmp)) {
        case BmpResult::Decoded:
          return !Bounded(maxWidth, maxHeight) ||
                 other_readers::ShrinkInto(bmp, maxWidth, maxHeight);
        case BmpResult::Unsupported:
          return other_readers::ReadMemory(file, "bmp", maxWidth, maxHeight, bmp, matte);
        default:
          return false;
      }
    case Kind::Jpeg: {
      // Decoded as stored, into the box turned the same way, then turned upright.
      const int orientation = ReadJpegOrientation(file.data.get(), file.size);
      if (SwapsSides(orientation)) std::swap(maxWidth, maxHeight);
      bool ok = false;
      switch (DecodeJpeg(file.data.get(), file.size, bmp, maxWidth, maxHeight)) {
        case JpegResult::Decoded:
          ok = true;
          break;
        case JpegResult::Failed:  // CMYK and other colour spaces TurboJPEG does not convert
          ok = other_readers::ReadMemory(file, "jpeg", maxWidth, maxHeight, bmp);
          break;
        case JpegResult::Truncated:
          break;
      }
      return ok && TurnUpright(bmp, orientation);
    }
    case Kind::Gif:
    case Kind::Png:
      return other_readers::ReadMemory(file, FormatName(kind), maxWidth, maxHeight, bmp, matte);
    case Kind::Webp: {
      const int orientation = ReadWebpOrientation(file.data.get(), file.size);
      if (SwapsSides(orientation)) std::swap(maxWidth, maxHeight);
      return other_readers::ReadMemory(file, "webp", maxWidth, maxHeight, bmp, matte) &&
             TurnUpright(bmp, orientation);
    }
    case Kind::Heif:
      // Turned upright by libheif; a stored thumbnail may come back larger than the box.
      return DecodeHeif(file.data.get(), file.size, bmp, maxWidth, maxHeight) &&
             (!Bounded(maxWidth, maxHeight) || other_readers::ShrinkInto(bmp, maxWidth, maxHeight));
    case Kind::Jxl:
      return DecodeJxl(file.data.get(), file.size, bmp) &&
             (!Bounded(maxWidth, maxHeight) || other_readers::ShrinkInto(bmp, maxWidth, maxHeight));
    case Kind::Other:
      break;
  }
  return false;
}

void LoadSafely(const std::string& fileName, int maxWidth, int maxHeight, Bitmap24& bmp,
                TColor matte = other_readers::kOverWhite) {
  bool ok = false;
  try {
    ok = Load(fileName, maxWidth, maxHeight, bmp, matte);
  } catch (...) {
    ok = false;
  }
  if (!ok) bmp.clear();
}

bool ReadSize(const std::string& fileName, int& width, int& height) {
  FileBytes head;
  if (!ReadFileBytes(fileName, kHeaderBytes, head)) return false;
  const Kind kind = Sniff(head.data.get(), head.size);
  if (kind == Kind::Bmp) {
    BmpHeader h;
    const BmpResult r = ReadBmpHeader(head.data.get(), head.size, head.fileSize, h);
    if (r == BmpResult::Decoded) {
      width = h.width;
      height = h.height;
      return true;
    }
    if (r == BmpResult::Damaged) return false;
  }
  if (kind == Kind::Gif && head.size >= 10) {
    // The logical screen: what the reader allocates, whatever the first frame's size.
    const int w = head.data[6] | head.data[7] << 8;
    const int h = head.data[8] | head.data[9] << 8;
    if (!other_readers::Acceptable(w, h, head.fileSize)) return false;
    width = w;
    height = h;
    return true;
  }
  if (kind == Kind::Jpeg) {
    int w = 0, h = 0;
    bool ok = ReadJpegSize(head.data.get(), head.size, w, h);
    if (!ok && !head.complete()) {
      // The frame header lies beyond large metadata segments (previews, colour profiles);
      // a file without one in its first megabytes is not a picture we can show.
      FileBytes whole;
      ok = ReadFileBytes(fileName, kMaxHeaderSearchBytes, whole) &&
           ReadJpegSize(whole.data.get(), whole.size, w, h);
    }
    if (!ok || !other_readers::Acceptable(w, h, head.fileSize)) return false;
    const bool turned = SwapsSides(ReadJpegOrientation(head.data.get(), head.size));
    width = turned ? h : w;
    height = turned ? w : h;
    return true;
  }
  if (kind == Kind::Heif) return ReadHeifSize(fileName, width, height);
  if (kind == Kind::Jxl) {
    return ReadJxlSize(head.data.get(), head.size, head.fileSize, width, height);
  }
  const char* format = FormatName(kind);
  if (!other_readers::ReadFileSize(fileName, head.fileSize,
                                   format ? format : ExtensionFormat(fileName), width, height)) {
    return false;
  }
  if (kind == Kind::Webp && WebpHasExif(head.data.get(), head.size)) {
    // The EXIF chunk follows the picture's data.
    FileBytes whole;
    if (ReadFileBytes(fileName, kMaxHeaderSearchBytes, whole) &&
        SwapsSides(ReadWebpOrientation(whole.data.get(), whole.size))) {
      std::swap(width, height);
    }
  }
  return true;
}

}  // namespace

bool DesktopsMayNotRead(const std::uint8_t* head, std::size_t size) {
  const Kind kind = Sniff(head, size);
  return kind == Kind::Webp || kind == Kind::Heif || kind == Kind::Jxl;
}

bool LooksLikePicture(const std::string& fileName) {
  try {
    // Enough for the largest bitmap header (124 bytes) and every signature.
    FileBytes head;
    if (!ReadFileBytes(fileName, 256, head)) return false;
    switch (Sniff(head.data.get(), head.size)) {
      case Kind::Bmp: {
        BmpHeader h;
        const BmpResult r = ReadBmpHeader(head.data.get(), head.size, head.fileSize, h);
        return r == BmpResult::Decoded || r == BmpResult::Unsupported;
      }
      case Kind::Other:
        return other_readers::CanRead(fileName, ExtensionFormat(fileName));
      default:
        return true;
    }
  } catch (...) {
    return false;
  }
}

void LoadPicture(const std::string& fileName, Bitmap24& bmp) {
  LoadSafely(fileName, 0, 0, bmp);
}

void LoadPicture(const std::string& fileName, Bitmap24& bmp, TColor matte) {
  LoadSafely(fileName, 0, 0, bmp, matte);
}

bool PictureIsOpaque(const std::string& fileName) {
  FileBytes head;
  if (!ReadFileBytes(fileName, kHeaderBytes, head)) return false;
  const Kind kind = Sniff(head.data.get(), head.size);
  // A bitmap our decoder does not take (a compressed one) goes to Qt's reader, which keeps alpha.
  if (kind == Kind::Bmp) {
    BmpHeader h;
    return ReadBmpHeader(head.data.get(), head.size, head.fileSize, h) == BmpResult::Decoded;
  }
  return kind == Kind::Jpeg;
}

bool PictureDataComplete(const std::string& fileName) {
  FileBytes head;
  if (!ReadFileBytes(fileName, kHeaderBytes, head)) return false;
  switch (Sniff(head.data.get(), head.size)) {
    case Kind::Jpeg:
      break;
    case Kind::Webp:
      return WebpDataComplete(head);
    case Kind::Png:
      return PngDataComplete(fileName, head.fileSize);
    default:
      return true;
  }
  FileBytes file;
  if (!head.complete() && !ReadFileBytes(fileName, kMaxInMemoryBytes, file)) return false;
  const FileBytes& whole = head.complete() ? head : file;
  return whole.complete() && JpegDataComplete(whole.data.get(), whole.size);
}

void LoadPictureScaled(const std::string& fileName, int maxWidth, int maxHeight, Bitmap24& bmp) {
  LoadSafely(fileName, std::max(maxWidth, 0), std::max(maxHeight, 0), bmp);
}

bool ReadPictureSize(const std::string& fileName, int& width, int& height) {
  try {
    return ReadSize(fileName, width, height);
  } catch (...) {
    return false;
  }
}

}  // namespace tapestra
