#include "platform/picture/HeifReader.h"

#include <libheif/heif.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "platform/picture/PixelRows.h"
#include "platform/system/FileBytes.h"

namespace tapestra {

namespace {

struct ContextDeleter {
  void operator()(heif_context* c) const { heif_context_free(c); }
};
struct HandleDeleter {
  void operator()(const heif_image_handle* h) const { heif_image_handle_release(h); }
};
struct ImageDeleter {
  void operator()(const heif_image* i) const { heif_image_release(i); }
};
struct OptionsDeleter {
  void operator()(heif_decoding_options* o) const { heif_decoding_options_free(o); }
};
using Context = std::unique_ptr<heif_context, ContextDeleter>;
using Handle = std::unique_ptr<const heif_image_handle, HandleDeleter>;
using Image = std::unique_ptr<const heif_image, ImageDeleter>;

// Brands of files that hold HEIF still pictures: HEVC (heic, heix, …), AV1 (avif, avis) and
// the structural brands every such file names (mif1 for still pictures, msf1 for sequences).
bool IsHeifBrand(const std::uint8_t* b) {
  static constexpr const char* kBrands[] = {"heic", "heix", "heim", "heis", "hevc", "hevx",
                                            "hevm", "hevs", "mif1", "msf1", "avif", "avis"};
  return std::any_of(std::begin(kBrands), std::end(kBrands),
                     [&](const char* brand) { return std::memcmp(b, brand, 4) == 0; });
}

std::uint32_t BigEndian32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

bool Ok(const heif_error& e) {
  return e.code == heif_error_Ok;
}

// The largest side libheif may accept: its limit is this squared, our kMaxPixels.
constexpr int kMaxSide = 16384;
static_assert(std::int64_t{kMaxSide} * kMaxSide == Bitmap24::kMaxPixels);

Context NewContext() {
  Context ctx(heif_context_alloc());
  if (ctx) heif_context_set_maximum_image_size_limit(ctx.get(), kMaxSide);
  return ctx;
}

Handle PrimaryHandle(heif_context* ctx) {
  heif_image_handle* handle = nullptr;
  if (!Ok(heif_context_get_primary_image_handle(ctx, &handle))) return nullptr;
  return Handle(handle);
}

bool SizeAcceptable(int width, int height, std::uint64_t fileBytes) {
  return width > 0 && height > 0 &&
         static_cast<std::int64_t>(width) * height <= Bitmap24::kMaxPixels &&
         PlausiblePixelCount(width, height, fileBytes);
}

// The picture fitted into the box (a bound of 0 or less leaves that side free).
void Fitted(int width, int height, int maxWidth, int maxHeight, int& w, int& h) {
  double scale = 1.0;
  if (maxWidth > 0) scale = std::min(scale, static_cast<double>(maxWidth) / width);
  if (maxHeight > 0) scale = std::min(scale, static_cast<double>(maxHeight) / height);
  w = std::max(1, static_cast<int>(std::lround(width * scale)));
  h = std::max(1, static_cast<int>(std::lround(height * scale)));
}

// Phones store a small copy beside the photo; it serves a preview when it covers the box.
Handle CoveringThumbnail(const heif_image_handle* primary, int maxWidth, int maxHeight) {
  if (maxWidth <= 0 && maxHeight <= 0) return nullptr;
  const int width = heif_image_handle_get_width(primary);
  const int height = heif_image_handle_get_height(primary);
  int needW = 0, needH = 0;
  Fitted(width, height, maxWidth, maxHeight, needW, needH);
  const int count = heif_image_handle_get_number_of_thumbnails(primary);
  if (count <= 0 || count > 64) return nullptr;
  std::vector<heif_item_id> ids(static_cast<std::size_t>(count));
  const int listed = heif_image_handle_get_list_of_thumbnail_IDs(primary, ids.data(), count);
  Handle best;
  for (int i = 0; i < listed; ++i) {
    heif_image_handle* thumb = nullptr;
    if (!Ok(heif_image_handle_get_thumbnail(primary, ids[static_cast<std::size_t>(i)], &thumb))) {
      continue;
    }
    Handle candidate(thumb);
    const int w = heif_image_handle_get_width(thumb);
    const int h = heif_image_handle_get_height(thumb);
    // A thumbnail of other proportions (cropped, or not turned like the picture) is no copy.
    const bool sameShape =
        std::abs(static_cast<double>(w) / h - static_cast<double>(width) / height) < 0.02;
    if (!sameShape || w < needW || h < needH || w >= width) continue;
    if (!best || w < heif_image_handle_get_width(best.get())) best = std::move(candidate);
  }
  return best;
}

bool DecodeHandle(const heif_image_handle* handle, std::uint64_t fileBytes, Bitmap24& bmp) {
  const int width = heif_image_handle_get_width(handle);
  const int height = heif_image_handle_get_height(handle);
  if (!SizeAcceptable(width, height, fileBytes)) return false;
  const bool alpha = heif_image_handle_has_alpha_channel(handle) != 0;
  const bool premultiplied = alpha && heif_image_handle_is_premultiplied_alpha(handle) != 0;
  std::unique_ptr<heif_decoding_options, OptionsDeleter> options(heif_decoding_options_alloc());
  if (!options) return false;
  if (options->version >= 2) options->convert_hdr_to_8bit = 1;
  heif_image* decoded = nullptr;
  if (!Ok(heif_decode_image(handle, &decoded, heif_colorspace_RGB,
                            alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB,
                            options.get()))) {
    return false;
  }
  const Image image(decoded);
  // The decoded size can differ from the handle's (a crop, a damaged grid): trust the image.
  const int w = heif_image_get_width(decoded, heif_channel_interleaved);
  const int h = heif_image_get_height(decoded, heif_channel_interleaved);
  int stride = 0;
  const std::uint8_t* plane =
      heif_image_get_plane_readonly(decoded, heif_channel_interleaved, &stride);
  const int bytesPerPixel = alpha ? 4 : 3;
  if (plane == nullptr || w <= 0 || h <= 0 || stride < w * bytesPerPixel ||
      heif_image_get_bits_per_pixel(decoded, heif_channel_interleaved) != 8 * bytesPerPixel ||
      !SizeAcceptable(w, h, fileBytes) || !bmp.resize(w, h)) {
    return false;
  }
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* src = plane + static_cast<std::ptrdiff_t>(y) * stride;
    if (alpha) {
      pixel_rows::FromRgbaOverWhite(src, bmp.row(y), w, premultiplied);
    } else {
      pixel_rows::FromRgb(src, bmp.row(y), w);
    }
  }
  return true;
}

}  // namespace

bool HasHeifSignature(const std::uint8_t* data, std::size_t size) {
  // The first box is "ftyp": its size, the type, the major brand, a version, then the
  // compatible brands up to the box's end.
  if (size < 16 || std::memcmp(data + 4, "ftyp", 4) != 0) return false;
  const std::uint32_t boxSize = BigEndian32(data);
  if (boxSize < 16) return false;
  if (IsHeifBrand(data + 8)) return true;
  const std::size_t end = std::min<std::size_t>(boxSize, size);
  for (std::size_t p = 16; p + 4 <= end; p += 4) {
    if (IsHeifBrand(data + p)) return true;
  }
  return false;
}

bool DecodeHeif(const std::uint8_t* data, std::size_t size, Bitmap24& bmp, int maxWidth,
                int maxHeight) {
  if (!HasHeifSignature(data, size)) return false;
  const Context ctx = NewContext();
  if (!ctx || !Ok(heif_context_read_from_memory_without_copy(ctx.get(), data, size, nullptr))) {
    return false;
  }
  const Handle primary = PrimaryHandle(ctx.get());
  if (!primary || !SizeAcceptable(heif_image_handle_get_width(primary.get()),
                                  heif_image_handle_get_height(primary.get()), size)) {
    return false;
  }
  if (const Handle thumb = CoveringThumbnail(primary.get(), maxWidth, maxHeight)) {
    if (DecodeHandle(thumb.get(), size, bmp)) return true;
  }
  return DecodeHandle(primary.get(), size, bmp);
}

bool ReadHeifSize(const std::string& fileName, int& width, int& height) {
  FileBytes head;
  if (!ReadFileBytes(fileName, 64, head) || !HasHeifSignature(head.data.get(), head.size)) {
    return false;
  }
  const Context ctx = NewContext();
  if (!ctx || !Ok(heif_context_read_from_file(ctx.get(), fileName.c_str(), nullptr))) return false;
  const Handle primary = PrimaryHandle(ctx.get());
  if (!primary) return false;
  const int w = heif_image_handle_get_width(primary.get());
  const int h = heif_image_handle_get_height(primary.get());
  if (!SizeAcceptable(w, h, head.fileSize)) return false;
  width = w;
  height = h;
  return true;
}

bool ReadHeifExif(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& tiff) {
  if (!HasHeifSignature(data, size)) return false;
  const Context ctx = NewContext();
  if (!ctx || !Ok(heif_context_read_from_memory_without_copy(ctx.get(), data, size, nullptr))) {
    return false;
  }
  const Handle primary = PrimaryHandle(ctx.get());
  if (!primary) return false;
  heif_item_id id = 0;
  if (heif_image_handle_get_list_of_metadata_block_IDs(primary.get(), "Exif", &id, 1) < 1) {
    return false;
  }
  const std::size_t length = heif_image_handle_get_metadata_size(primary.get(), id);
  if (length < 4 || length > size) return false;
  std::vector<std::uint8_t> block(length);
  if (!Ok(heif_image_handle_get_metadata(primary.get(), id, block.data()))) return false;
  // The block begins with the distance from its fifth byte to the TIFF header (usually 6,
  // skipping "Exif\0\0"); some writers put 0 there and the "Exif\0\0" before the header all the
  // same.
  std::size_t start = 4 + std::size_t{BigEndian32(block.data())};
  if (start + 6 <= length && std::memcmp(block.data() + start, "Exif\0\0", 6) == 0) start += 6;
  if (start + 8 > length) return false;
  const std::uint8_t* t = block.data() + start;
  if (!(std::memcmp(t, "II*\0", 4) == 0 || std::memcmp(t, "MM\0*", 4) == 0)) return false;
  tiff.assign(t, t + (length - start));
  return true;
}

}  // namespace tapestra
