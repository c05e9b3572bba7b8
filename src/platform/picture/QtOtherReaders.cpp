// Qt's image readers, for the formats we do not decode ourselves.
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QSize>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/picture/OtherReaders.h"

namespace tapestra::other_readers {

namespace {

// Qt's own bound on one decoded image, in MiB: kMaxPixels at 4 bytes a pixel.
constexpr int kQtAllocationLimitMb = static_cast<int>(Bitmap24::kMaxPixels * 4 >> 20);

bool Acceptable(const QSize& s, std::uint64_t fileBytes) {
  return !s.isEmpty() && other_readers::Acceptable(s.width(), s.height(), fileBytes);
}

// The largest size with the picture's aspect ratio inside the box; the picture's own size when
// it already fits. A bound of 0 or less leaves that side free.
QSize FitInto(const QSize& picture, int maxWidth, int maxHeight) {
  const int w = picture.width(), h = picture.height();
  double scale = 1.0;
  if (maxWidth > 0) scale = std::min(scale, static_cast<double>(maxWidth) / w);
  if (maxHeight > 0) scale = std::min(scale, static_cast<double>(maxHeight) / h);
  if (scale >= 1.0) return picture;
  return QSize(std::max(1, static_cast<int>(std::lround(w * scale))),
               std::max(1, static_cast<int>(std::lround(h * scale))));
}

bool Bounded(int maxWidth, int maxHeight) {
  return maxWidth > 0 || maxHeight > 0;
}

// Copies any QImage into 24-bit BGR rows; transparency is composited over the matte colour.
bool FromQImage(const QImage& image, Bitmap24& bmp, TColor matte = kOverWhite) {
  if (image.isNull() || !bmp.resize(image.width(), image.height())) return false;
  const int w = image.width();
  if (image.format() == QImage::Format_BGR888) {
    for (int y = 0; y < image.height(); ++y) {
      std::memcpy(bmp.row(y), image.constScanLine(y), static_cast<std::size_t>(w) * 3);
    }
    return true;
  }
  const bool alpha = image.hasAlphaChannel();
  const QImage argb =
      image.convertToFormat(alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
  if (argb.isNull()) return false;
  const int matteBlue = BlueOf(matte), matteGreen = GreenOf(matte), matteRed = RedOf(matte);
  for (int y = 0; y < argb.height(); ++y) {
    const QRgb* src = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
    std::uint8_t* dst = bmp.row(y);
    for (int x = 0; x < w; ++x, dst += 3) {
      const QRgb px = src[x];
      // Premultiplied colour + (1 − alpha) × matte, rounded.
      const int clear = alpha ? 255 - qAlpha(px) : 0;
      const auto over = [clear](int colour, int under) {
        return static_cast<std::uint8_t>(std::min(255, colour + (clear * under + 127) / 255));
      };
      dst[0] = over(qBlue(px), matteBlue);
      dst[1] = over(qGreen(px), matteGreen);
      dst[2] = over(qRed(px), matteRed);
    }
  }
  return true;
}

bool ReadWithQt(QImageReader& reader, std::uint64_t fileBytes, int maxWidth, int maxHeight,
                Bitmap24& bmp, TColor matte) {
  // Some readers allocate more than size() tells (GIF: the logical screen, not the first
  // frame), so Qt's own limit follows the file's size too.
  const std::uint64_t plausibleMb = MaxPlausiblePixels(fileBytes) * 4 >> 20;
  reader.setAllocationLimit(static_cast<int>(
      std::min<std::uint64_t>(plausibleMb + 1, static_cast<std::uint64_t>(kQtAllocationLimitMb))));
  const QSize size = reader.size();
  // Only some readers decode at a smaller size; the others scale the whole picture in its own
  // format afterwards, which turns palette and 1-bit pictures into noise. Those are read whole
  // and scaled here in full colour. (The reader's imageFormat() is not asked: some readers
  // answer it with garbage for a damaged file.)
  const QByteArray kind = reader.format();
  const bool decodesScaled =
      kind == "jpeg" || kind == "jpg" || kind == "webp" || kind == "svg" || kind == "svgz";
  bool scaleAfterRead = Bounded(maxWidth, maxHeight);
  if (size.isValid()) {
    if (!Acceptable(size, fileBytes)) return false;
    if (scaleAfterRead && decodesScaled) {
      const QSize fitted = FitInto(size, maxWidth, maxHeight);
      if (fitted != size) reader.setScaledSize(fitted);
      scaleAfterRead = false;
    }
  }
  QImage image;
  if (!reader.read(&image) || !Acceptable(image.size(), fileBytes)) return false;
  if (scaleAfterRead) {
    const QSize fitted = FitInto(image.size(), maxWidth, maxHeight);
    if (fitted != image.size()) {
      if (image.colorCount() > 0) {
        image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32
                                                              : QImage::Format_RGB32);
      }
      image = image.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
  }
  return FromQImage(image, bmp, matte);
}

}  // namespace

bool ReadMemory(const FileBytes& file, const char* format, int maxWidth, int maxHeight,
                Bitmap24& bmp, TColor matte) {
  QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(file.data.get()),
                                             static_cast<qsizetype>(file.size));
  QBuffer buffer(&bytes);
  if (!buffer.open(QIODevice::ReadOnly)) return false;
  QImageReader reader(&buffer, format);
  reader.setAutoDetectImageFormat(false);
  reader.setAutoTransform(false);  // a JPEG's orientation is applied by the caller
  return ReadWithQt(reader, file.fileSize, maxWidth, maxHeight, bmp, matte);
}

bool ReadFile(const std::string& fileName, std::uint64_t fileBytes, const std::string& format,
              int maxWidth, int maxHeight, Bitmap24& bmp, TColor matte) {
  if (format.empty()) return false;
  QImageReader reader(QString::fromStdString(fileName), QByteArray::fromStdString(format));
  reader.setAutoDetectImageFormat(false);
  return ReadWithQt(reader, fileBytes, maxWidth, maxHeight, bmp, matte);
}

bool ReadFileSize(const std::string& fileName, std::uint64_t fileBytes, const std::string& format,
                  int& width, int& height) {
  QImageReader reader(QString::fromStdString(fileName), QByteArray::fromStdString(format));
  reader.setAutoDetectImageFormat(false);
  const QSize s = reader.size();
  if (!s.isValid() || !Acceptable(s, fileBytes)) return false;
  width = s.width();
  height = s.height();
  return true;
}

bool CanRead(const std::string& fileName, const std::string& format) {
  if (format.empty()) return false;
  QImageReader reader(QString::fromStdString(fileName), QByteArray::fromStdString(format));
  reader.setAutoDetectImageFormat(false);
  return reader.canRead();
}

bool ShrinkInto(Bitmap24& bmp, int maxWidth, int maxHeight) {
  const QSize size(bmp.width(), bmp.height());
  const QSize fitted = FitInto(size, maxWidth, maxHeight);
  if (fitted == size) return true;
  const QImage view(bmp.data(), bmp.width(), bmp.height(), static_cast<qsizetype>(bmp.stride()),
                    QImage::Format_BGR888);
  Bitmap24 small;
  if (!FromQImage(view.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), small)) {
    return false;
  }
  bmp = std::move(small);
  return true;
}

}  // namespace tapestra::other_readers
