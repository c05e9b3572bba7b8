#include "platform/canvas/QImageCanvas.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPolygonF>
#include <algorithm>
#include <cstdint>
#include <map>
#include <mutex>
#include <tuple>

namespace tapestra {
namespace {

QColor ToQColor(TColor color) {
  return QColor(RedOf(color), GreenOf(color), BlueOf(color));
}

QFont MakeFont(const FontSpec& spec, int pixelSize) {
  QFont font(QString::fromStdString(spec.name));
  font.setPixelSize(pixelSize);
  font.setBold(spec.bold);
  font.setItalic(spec.italic);
  font.setUnderline(spec.underline);
  font.setStrikeOut(spec.strikeOut);
  return font;
}

int CellHeight(const FontSpec& spec, int pixelSize) {
  return QFontMetrics(MakeFont(spec, pixelSize)).height();
}

int DefaultPixelSize() {
  const int size = QFontInfo(QGuiApplication::font()).pixelSize();
  return size > 0 ? size : 12;
}

// Qt's metrics overflow a little above 17 000 pixels (cell heights turn negative, then stay at
// a constant), and no widget holds a text that tall; sizes stop here.
constexpr int kMaxPixelSize = 1 << 14;
// Cell heights stand still for up to four sizes in a row as rounding goes; longer, and the
// face has stopped growing.
constexpr int kLongestPlateau = 8;

bool CellFits(const FontSpec& spec, int pixelSize, int height) {
  const int cell = CellHeight(spec, pixelSize);
  return cell > 0 && cell <= height;
}

// The largest size below tooBig that fits, by doubling steps down and then halving the gap.
int FitBelow(const FontSpec& spec, int tooBig, int height) {
  int step = 1;
  int fits = tooBig;
  while (true) {
    fits = std::max(1, tooBig - step);
    if (fits == 1 || CellFits(spec, fits, height)) break;
    tooBig = fits;
    step *= 2;
  }
  if (fits == 1 && !CellFits(spec, 1, height)) return 1;
  while (tooBig - fits > 1) {
    const int middle = fits + (tooBig - fits) / 2;
    (CellFits(spec, middle, height) ? fits : tooBig) = middle;
  }
  return fits;
}

// Cell heights grow roughly in proportion to the pixel size: start from that estimate (in 64
// bits: height² leaves an int from 46 341 on) and go to the largest size that still fits.
int FitPixelSize(const FontSpec& spec, int height) {
  const std::int64_t atHeight = CellHeight(spec, std::min(height, kMaxPixelSize));
  const std::int64_t estimate =
      atHeight > 0 ? std::int64_t{height} * height / atHeight : std::int64_t{height};
  int size = static_cast<int>(std::clamp<std::int64_t>(estimate, 1, kMaxPixelSize));
  if (!CellFits(spec, size, height)) return FitBelow(spec, size, height);
  int cell = CellHeight(spec, size);
  int grownAt = size;
  while (size < kMaxPixelSize) {
    const int next = CellHeight(spec, size + 1);
    if (next > height || next < cell) break;
    ++size;
    if (next > cell) {
      cell = next;
      grownAt = size;
    } else if (size - grownAt >= kLongestPlateau) {
      return grownAt;
    }
  }
  return size;
}

}  // namespace

QImageCanvas::QImageCanvas(int width, int height)
    : image_(width > 0 ? width : 0, height > 0 ? height : 0, QImage::Format_ARGB32_Premultiplied) {
  image_.fill(Qt::transparent);
  SetFont(font_);
}

QImageCanvas::~QImageCanvas() {
  EndPainting();
}

int QImageCanvas::PixelSizeForHeight(const FontSpec& font, int height) {
  if (height <= 0) return DefaultPixelSize();
  // Fitting loops ask for the same few heights again and again; metrics are costly.
  using Key = std::tuple<std::string, bool, bool, int>;
  static std::mutex mutex;
  static std::map<Key, int> cache;
  const Key key{font.name, font.bold, font.italic, height};
  {
    const std::lock_guard lock(mutex);
    if (const auto it = cache.find(key); it != cache.end()) return it->second;
  }
  const int size = FitPixelSize(font, height);
  const std::lock_guard lock(mutex);
  cache.emplace(key, size);
  return size;
}

void QImageCanvas::SetFont(const FontSpec& font) {
  font_ = font;
  qfont_ = MakeFont(font, PixelSizeForHeight(font, font.height));
}

QPainter& QImageCanvas::Painter() {
  if (!painter_) {
    painter_ = std::make_unique<QPainter>(&image_);
    painter_->setRenderHint(QPainter::Antialiasing);
    painter_->setRenderHint(QPainter::TextAntialiasing);
  }
  return *painter_;
}

void QImageCanvas::EndPainting() {
  if (painter_) {
    painter_->end();
    painter_.reset();
  }
}

const QImage& QImageCanvas::Image() {
  EndPainting();
  return image_;
}

QImage QImageCanvas::FlattenedOverWhite() {
  QImage flat(image_.size(), QImage::Format_RGB32);
  flat.fill(Qt::white);
  if (!flat.isNull()) {
    QPainter painter(&flat);
    painter.drawImage(0, 0, Image());
  }
  return flat;
}

void QImageCanvas::UseColor(QPainter& painter, TColor color) {
  painter.setCompositionMode(color == kSeeThrough ? QPainter::CompositionMode_DestinationOut
                                                  : QPainter::CompositionMode_SourceOver);
}

void QImageCanvas::FillRect(int left, int top, int right, int bottom) {
  if (image_.isNull() || right <= left || bottom <= top) return;
  QPainter& painter = Painter();
  const QRect rect(left, top, right - left, bottom - top);
  if (brush_ == kSeeThrough) {
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect, Qt::transparent);
  } else {
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.fillRect(rect, ToQColor(brush_));
  }
}

void QImageCanvas::FrameRect(int left, int top, int right, int bottom) {
  if (right <= left || bottom <= top) return;
  FillRect(left, top, right, top + 1);
  FillRect(left, bottom - 1, right, bottom);
  FillRect(left, top, left + 1, bottom);
  FillRect(right - 1, top, right, bottom);
}

// Shapes are drawn through pixel centres, so a one-pixel outline covers exactly the pixels
// of its corner points instead of smearing over two half-covered rows.
void QImageCanvas::Polygon(const std::vector<CanvasPoint>& points) {
  if (image_.isNull() || points.empty()) return;
  QPolygonF polygon;
  polygon.reserve(static_cast<qsizetype>(points.size()));
  for (const CanvasPoint& p : points) polygon << QPointF(p.x + 0.5, p.y + 0.5);
  QPainter& painter = Painter();
  painter.setPen(Qt::NoPen);
  painter.setBrush(ToQColor(brush_));
  UseColor(painter, brush_);
  painter.drawPolygon(polygon);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(ToQColor(pen_), 1));
  UseColor(painter, pen_);
  painter.drawPolygon(polygon);
}

void QImageCanvas::Ellipse(int left, int top, int right, int bottom) {
  if (image_.isNull() || right <= left || bottom <= top) return;
  const QRectF rect(left + 0.5, top + 0.5, right - left - 1, bottom - top - 1);
  QPainter& painter = Painter();
  painter.setPen(Qt::NoPen);
  painter.setBrush(ToQColor(brush_));
  UseColor(painter, brush_);
  painter.drawEllipse(rect);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(ToQColor(pen_), 1));
  UseColor(painter, pen_);
  painter.drawEllipse(rect);
}

TextSize QImageCanvas::TextExtent(const std::string& text) {
  const QFontMetrics metrics(qfont_);
  return {metrics.horizontalAdvance(QString::fromStdString(text)), metrics.height()};
}

void QImageCanvas::TextOut(int x, int y, const std::string& text) {
  if (image_.isNull()) return;
  const QString qtext = QString::fromStdString(text);
  const QFontMetrics metrics(qfont_);
  QPainter& painter = Painter();
  if (brush_ != kSeeThrough) {
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.fillRect(QRect(x, y, metrics.horizontalAdvance(qtext), metrics.height()),
                     ToQColor(brush_));
  }
  painter.setFont(qfont_);
  painter.setPen(ToQColor(fontColor_));
  UseColor(painter, fontColor_);
  painter.drawText(QPointF(x, y + metrics.ascent()), qtext);
}

}  // namespace tapestra
