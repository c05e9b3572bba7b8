#include "platform/picture/JxlReader.h"

#include <jxl/decode.h>
#include <jxl/thread_parallel_runner.h>

#include <memory>
#include <utility>
#include <vector>

#include "platform/picture/PixelRows.h"
#include "platform/system/FileBytes.h"

namespace tapestra {

namespace {

struct DecoderDeleter {
  void operator()(JxlDecoder* d) const { JxlDecoderDestroy(d); }
};
struct RunnerDeleter {
  void operator()(void* r) const { JxlThreadParallelRunnerDestroy(r); }
};
using Decoder = std::unique_ptr<JxlDecoder, DecoderDeleter>;
using Runner = std::unique_ptr<void, RunnerDeleter>;

// Below this many pixels, starting worker threads costs more than it saves.
constexpr std::int64_t kThreadedPixels = std::int64_t{1} << 20;

// The size as shown: orientations 5 to 8 turn the picture by a quarter.
void UprightSize(const JxlBasicInfo& info, int& width, int& height) {
  const bool turned = info.orientation >= JXL_ORIENT_TRANSPOSE;
  width = static_cast<int>(turned ? info.ysize : info.xsize);
  height = static_cast<int>(turned ? info.xsize : info.ysize);
}

bool SizeAcceptable(const JxlBasicInfo& info, std::uint64_t fileBytes) {
  const std::uint64_t pixels = std::uint64_t{info.xsize} * info.ysize;
  return info.xsize > 0 && info.ysize > 0 && info.xsize <= (1u << 30) && info.ysize <= (1u << 30) &&
         pixels <= static_cast<std::uint64_t>(Bitmap24::kMaxPixels) &&
         pixels <= MaxPlausiblePixels(fileBytes);
}

}  // namespace

bool HasJxlSignature(const std::uint8_t* data, std::size_t size) {
  const JxlSignature s = JxlSignatureCheck(data, size);
  return s == JXL_SIG_CODESTREAM || s == JXL_SIG_CONTAINER;
}

bool DecodeJxl(const std::uint8_t* data, std::size_t size, Bitmap24& bmp) {
  if (!HasJxlSignature(data, size)) return false;
  const Decoder dec(JxlDecoderCreate(nullptr));
  if (!dec ||
      JxlDecoderSubscribeEvents(dec.get(), JXL_DEC_BASIC_INFO | JXL_DEC_FULL_IMAGE) !=
          JXL_DEC_SUCCESS ||
      JxlDecoderSetInput(dec.get(), data, size) != JXL_DEC_SUCCESS) {
    return false;
  }
  JxlDecoderCloseInput(dec.get());
  Runner runner;
  JxlBasicInfo info{};
  bool alpha = false;
  // Three channels land in the bitmap's own rows (both padded to four bytes); with alpha the
  // decoder writes four into a buffer of its own, composited over white afterwards.
  JxlPixelFormat format{3, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 4};
  std::vector<std::uint8_t> rgba;
  for (;;) {
    switch (JxlDecoderProcessInput(dec.get())) {
      case JXL_DEC_BASIC_INFO: {
        if (JxlDecoderGetBasicInfo(dec.get(), &info) != JXL_DEC_SUCCESS ||
            !SizeAcceptable(info, size)) {
          return false;
        }
        int width = 0, height = 0;
        UprightSize(info, width, height);
        if (!bmp.resize(width, height)) return false;
        alpha = info.alpha_bits > 0;
        if (alpha) format = JxlPixelFormat{4, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
        if (static_cast<std::int64_t>(width) * height >= kThreadedPixels) {
          runner.reset(JxlThreadParallelRunnerCreate(
              nullptr, JxlThreadParallelRunnerDefaultNumWorkerThreads()));
          if (runner && JxlDecoderSetParallelRunner(dec.get(), JxlThreadParallelRunner,
                                                    runner.get()) != JXL_DEC_SUCCESS) {
            return false;
          }
        }
        break;
      }
      case JXL_DEC_NEED_IMAGE_OUT_BUFFER: {
        std::size_t bytes = 0;
        if (JxlDecoderImageOutBufferSize(dec.get(), &format, &bytes) != JXL_DEC_SUCCESS) {
          return false;
        }
        if (alpha) {
          if (bytes != static_cast<std::size_t>(bmp.width()) * bmp.height() * 4) return false;
          rgba.resize(bytes);
          if (JxlDecoderSetImageOutBuffer(dec.get(), &format, rgba.data(), bytes) !=
              JXL_DEC_SUCCESS) {
            return false;
          }
        } else {
          if (bytes != bmp.stride() * static_cast<std::size_t>(bmp.height())) return false;
          if (JxlDecoderSetImageOutBuffer(dec.get(), &format, bmp.data(), bytes) !=
              JXL_DEC_SUCCESS) {
            return false;
          }
        }
        break;
      }
      case JXL_DEC_FULL_IMAGE:
        // The first frame is all we show.
        for (int y = 0; y < bmp.height(); ++y) {
          if (alpha) {
            pixel_rows::FromRgbaOverWhite(
                rgba.data() + static_cast<std::size_t>(y) * bmp.width() * 4, bmp.row(y),
                bmp.width(), info.alpha_premultiplied);
          } else {
            pixel_rows::FromRgb(bmp.row(y), bmp.row(y), bmp.width());
          }
        }
        return true;
      case JXL_DEC_SUCCESS:          // ended without a frame
      case JXL_DEC_NEED_MORE_INPUT:  // truncated
      case JXL_DEC_ERROR:
      default:
        return false;
    }
  }
}

bool ReadJxlSize(const std::uint8_t* data, std::size_t size, std::uint64_t fileBytes, int& width,
                 int& height) {
  if (!HasJxlSignature(data, size)) return false;
  const Decoder dec(JxlDecoderCreate(nullptr));
  if (!dec || JxlDecoderSubscribeEvents(dec.get(), JXL_DEC_BASIC_INFO) != JXL_DEC_SUCCESS ||
      JxlDecoderSetInput(dec.get(), data, size) != JXL_DEC_SUCCESS) {
    return false;
  }
  JxlDecoderCloseInput(dec.get());
  JxlBasicInfo info{};
  if (JxlDecoderProcessInput(dec.get()) != JXL_DEC_BASIC_INFO ||
      JxlDecoderGetBasicInfo(dec.get(), &info) != JXL_DEC_SUCCESS ||
      !SizeAcceptable(info, fileBytes)) {
    return false;
  }
  UprightSize(info, width, height);
  return true;
}

}  // namespace tapestra
