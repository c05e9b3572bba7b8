#pragma once

// Pictures of today's formats made inside the tests: HEIC and AVIF through libheif's encoders,
// JPEG XL through libjxl's, and WebP containers put together around a still that Qt encodes
// (extended format with an EXIF chunk, animations).

#include <jxl/encode.h>
#include <libheif/heif.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/Bitmap24.h"
#include "support/PictureFixtures.h"

namespace tapestra::test {

enum class HeifCodec { Hevc, Av1 };

struct HeifOptions {
  HeifCodec codec = HeifCodec::Hevc;
  int orientation = 1;           // stored as irot/imir: the file shows the picture turned so
  Bytes exif;                    // a TIFF structure, stored as the picture's Exif block
  bool halfTransparent = false;  // an alpha plane of 128 everywhere
  // When not empty: scaled to fit a square of thumbnailSide and stored as the picture's
  // thumbnail (a picture of its own, so a test can tell which one was decoded).
  Bitmap24 thumbnailSource;
  int thumbnailSide = 0;
};

namespace detail {

inline heif_error WriteToBytes(heif_context*, const void* data, size_t size, void* userdata) {
  auto* out = static_cast<Bytes*>(userdata);
  const auto* p = static_cast<const std::uint8_t*>(data);
  out->insert(out->end(), p, p + size);
  return heif_error{heif_error_Ok, heif_suberror_Unspecified, ""};
}

inline heif_image* HeifImageOf(const Bitmap24& bmp, bool halfTransparent) {
  heif_image* img = nullptr;
  const heif_chroma chroma =
      halfTransparent ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB;
  heif_image_create(bmp.width(), bmp.height(), heif_colorspace_RGB, chroma, &img);
  heif_image_add_plane(img, heif_channel_interleaved, bmp.width(), bmp.height(), 8);
  int stride = 0;
  std::uint8_t* plane = heif_image_get_plane(img, heif_channel_interleaved, &stride);
  const int n = halfTransparent ? 4 : 3;
  for (int y = 0; y < bmp.height(); ++y) {
    for (int x = 0; x < bmp.width(); ++x) {
      const std::uint8_t* s = bmp.row(y) + 3 * x;
      std::uint8_t* d = plane + y * stride + n * x;
      d[0] = s[2];
      d[1] = s[1];
      d[2] = s[0];
      if (halfTransparent) d[3] = 128;
    }
  }
  return img;
}

}  // namespace detail

// The stored picture is bmp; a reader that honours the orientation shows TurnUpright(bmp, o).
inline Bytes EncodeHeif(const Bitmap24& bmp, const HeifOptions& o = {}) {
  heif_context* ctx = heif_context_alloc();
  heif_encoder* encoder = nullptr;
  heif_context_get_encoder_for_format(
      ctx, o.codec == HeifCodec::Hevc ? heif_compression_HEVC : heif_compression_AV1, &encoder);
  Bytes out;
  if (encoder == nullptr) {
    heif_context_free(ctx);
    return out;
  }
  heif_encoder_set_lossy_quality(encoder, 95);
  if (o.codec == HeifCodec::Av1) heif_encoder_set_parameter(encoder, "chroma", "420");
  heif_encoding_options* options = heif_encoding_options_alloc();
  if (options->version >= 5)
    options->image_orientation = static_cast<heif_orientation>(o.orientation);
  heif_image* img = detail::HeifImageOf(bmp, o.halfTransparent);
  heif_image_handle* handle = nullptr;
  heif_error e = heif_context_encode_image(ctx, img, encoder, options, &handle);
  if (e.code == heif_error_Ok && !o.thumbnailSource.empty()) {
    // Scaled down by libheif to fit a square of the thumbnail's longer side.
    heif_image* source = detail::HeifImageOf(o.thumbnailSource, o.halfTransparent);
    heif_image_handle* thumb = nullptr;
    e = heif_context_encode_thumbnail(ctx, source, handle, encoder, options, o.thumbnailSide,
                                      &thumb);
    if (thumb != nullptr) heif_image_handle_release(thumb);
    heif_image_release(source);
  }
  if (e.code == heif_error_Ok && !o.exif.empty()) {
    heif_context_add_exif_metadata(ctx, handle, o.exif.data(), static_cast<int>(o.exif.size()));
  }
  if (e.code == heif_error_Ok) {
    heif_writer writer{1, detail::WriteToBytes};
    heif_context_write(ctx, &writer, &out);
  }
  if (handle != nullptr) heif_image_handle_release(handle);
  heif_image_release(img);
  heif_encoding_options_free(options);
  heif_encoder_release(encoder);
  heif_context_free(ctx);
  return out;
}

struct JxlOptions {
  int orientation = 1;
  bool halfTransparent = false;
};

// Lossless, so the decoded pixels can be compared exactly.
inline Bytes EncodeJxl(const Bitmap24& bmp, const JxlOptions& o = {}) {
  JxlEncoder* enc = JxlEncoderCreate(nullptr);
  JxlBasicInfo info;
  JxlEncoderInitBasicInfo(&info);
  info.xsize = static_cast<std::uint32_t>(bmp.width());
  info.ysize = static_cast<std::uint32_t>(bmp.height());
  info.bits_per_sample = 8;
  info.num_color_channels = 3;
  info.uses_original_profile = JXL_TRUE;
  info.orientation = static_cast<JxlOrientation>(o.orientation);
  if (o.halfTransparent) {
    info.num_extra_channels = 1;
    info.alpha_bits = 8;
  }
  Bytes out;
  if (JxlEncoderSetBasicInfo(enc, &info) != JXL_ENC_SUCCESS) {
    JxlEncoderDestroy(enc);
    return out;
  }
  JxlColorEncoding colour;
  JxlColorEncodingSetToSRGB(&colour, JXL_FALSE);
  JxlEncoderSetColorEncoding(enc, &colour);
  JxlEncoderFrameSettings* frame = JxlEncoderFrameSettingsCreate(enc, nullptr);
  JxlEncoderSetFrameLossless(frame, JXL_TRUE);
  const std::uint32_t n = o.halfTransparent ? 4 : 3;
  const JxlPixelFormat format{n, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
  std::vector<std::uint8_t> pixels;
  for (int y = 0; y < bmp.height(); ++y) {
    for (int x = 0; x < bmp.width(); ++x) {
      const std::uint8_t* s = bmp.row(y) + 3 * x;
      pixels.insert(pixels.end(), {s[2], s[1], s[0]});
      if (o.halfTransparent) pixels.push_back(128);
    }
  }
  JxlEncoderAddImageFrame(frame, &format, pixels.data(), pixels.size());
  JxlEncoderCloseInput(enc);
  out.resize(4096);
  std::uint8_t* next = out.data();
  std::size_t avail = out.size();
  JxlEncoderStatus status;
  while ((status = JxlEncoderProcessOutput(enc, &next, &avail)) == JXL_ENC_NEED_MORE_OUTPUT) {
    const std::size_t used = static_cast<std::size_t>(next - out.data());
    out.resize(out.size() * 2);
    next = out.data() + used;
    avail = out.size() - used;
  }
  out.resize(status == JXL_ENC_SUCCESS ? static_cast<std::size_t>(next - out.data()) : 0);
  JxlEncoderDestroy(enc);
  return out;
}

// A TIFF structure holding only the Orientation tag, little-endian.
inline Bytes ExifWithOrientation(int orientation) {
  return {'I',
          'I',
          42,
          0,
          8,
          0,
          0,
          0,  // header, 0th IFD at 8
          1,
          0,  // one entry
          0x12,
          0x01,
          3,
          0,
          1,
          0,
          0,
          0,  // Orientation, SHORT, 1
          static_cast<std::uint8_t>(orientation),
          0,
          0,
          0,  // its value
          0,
          0,
          0,
          0};  // no 1st IFD
}

// A still WebP of the picture as Qt's plug-in writes it (lossless at quality 100).
inline Bytes EncodeWebp(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "WEBP", 100);
  return Bytes(bytes.begin(), bytes.end());
}

namespace detail {

inline void PutLe(Bytes& b, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

inline void PutChunk(Bytes& out, const char* name, const Bytes& payload) {
  out.insert(out.end(), name, name + 4);
  PutLe(out, static_cast<std::uint32_t>(payload.size()), 4);
  out.insert(out.end(), payload.begin(), payload.end());
  if (payload.size() % 2) out.push_back(0);
}

// The picture chunk(s) of a simple-format WebP: everything after "RIFF" size "WEBP".
inline Bytes WebpBody(const Bytes& simple) {
  return Bytes(simple.begin() + 12, simple.end());
}

inline Bytes Riff(const Bytes& chunks) {
  Bytes out = {'R', 'I', 'F', 'F'};
  PutLe(out, static_cast<std::uint32_t>(chunks.size() + 4), 4);
  out.insert(out.end(), {'W', 'E', 'B', 'P'});
  out.insert(out.end(), chunks.begin(), chunks.end());
  return out;
}

inline Bytes Vp8x(std::uint8_t flags, int width, int height) {
  Bytes p = {flags, 0, 0, 0};
  PutLe(p, static_cast<std::uint32_t>(width - 1), 3);
  PutLe(p, static_cast<std::uint32_t>(height - 1), 3);
  return p;
}

}  // namespace detail

// The extended format with an EXIF chunk after the picture, as cameras and editors write it.
inline Bytes WebpWithExif(const QImage& image, const Bytes& tiff) {
  Bytes chunks;
  detail::PutChunk(chunks, "VP8X", detail::Vp8x(0x08, image.width(), image.height()));
  const Bytes body = detail::WebpBody(EncodeWebp(image));
  chunks.insert(chunks.end(), body.begin(), body.end());
  detail::PutChunk(chunks, "EXIF", tiff);
  return detail::Riff(chunks);
}

// An animation of the frames (all of the first frame's size), a tenth of a second each.
inline Bytes AnimatedWebp(const std::vector<QImage>& frames) {
  const int w = frames.front().width(), h = frames.front().height();
  Bytes chunks;
  detail::PutChunk(chunks, "VP8X", detail::Vp8x(0x02, w, h));
  detail::PutChunk(chunks, "ANIM", Bytes{255, 255, 255, 255, 0, 0});
  for (const QImage& frame : frames) {
    Bytes anmf;
    detail::PutLe(anmf, 0, 3);
    detail::PutLe(anmf, 0, 3);
    detail::PutLe(anmf, static_cast<std::uint32_t>(w - 1), 3);
    detail::PutLe(anmf, static_cast<std::uint32_t>(h - 1), 3);
    detail::PutLe(anmf, 100, 3);
    anmf.push_back(0);
    const Bytes body = detail::WebpBody(EncodeWebp(frame));
    anmf.insert(anmf.end(), body.begin(), body.end());
    detail::PutChunk(chunks, "ANMF", anmf);
  }
  return detail::Riff(chunks);
}

}  // namespace tapestra::test
