#include "platform/desktop/DesktopPicture.h"

#include <QBrush>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/picture/PictureDecoder.h"

namespace tapestra {

QImage BitmapView(Bitmap24& bmp) {
  return QImage(bmp.data(), bmp.width(), bmp.height(), static_cast<qsizetype>(bmp.stride()),
                QImage::Format_BGR888);
}

QImage BitmapView(const Bitmap24& bmp) {
  return QImage(bmp.data(), bmp.width(), bmp.height(), static_cast<qsizetype>(bmp.stride()),
                QImage::Format_BGR888);
}

namespace {

// The part of a scaled drawing inside its clip, scaled from the source pixels under it only,
// so a large scale factor never makes a huge intermediate image.
void PaintScaled(QPainter& painter, const QImage& source, const PictureDrawing& d) {
  const Rect visible = Intersect(d.clip, d.picture);
  if (visible.empty()) return;
  const int w = source.width(), h = source.height();
  const Rect& p = d.picture;
  const auto srcLo = [](int offset, int srcLen, int dstLen) {
    return static_cast<int>(static_cast<std::int64_t>(offset) * srcLen / dstLen);
  };
  const auto srcHi = [](int offset, int srcLen, int dstLen) {
    return static_cast<int>((static_cast<std::int64_t>(offset) * srcLen + dstLen - 1) / dstLen);
  };
  const auto dst = [](int src, int srcLen, int dstLen, int origin) {
    return origin + static_cast<int>(static_cast<std::int64_t>(src) * dstLen / srcLen);
  };
  const int sx0 = srcLo(visible.x - p.x, w, p.width);
  const int sx1 = std::min(w, srcHi(visible.right() - p.x, w, p.width));
  const int sy0 = srcLo(visible.y - p.y, h, p.height);
  const int sy1 = std::min(h, srcHi(visible.bottom() - p.y, h, p.height));
  const int dx0 = dst(sx0, w, p.width, p.x), dx1 = dst(sx1, w, p.width, p.x);
  const int dy0 = dst(sy0, h, p.height, p.y), dy1 = dst(sy1, h, p.height, p.y);
  if (dx1 <= dx0 || dy1 <= dy0 || sx1 <= sx0 || sy1 <= sy0) return;
  QImage part = source.copy(sx0, sy0, sx1 - sx0, sy1 - sy0);
  if (part.width() != dx1 - dx0 || part.height() != dy1 - dy0) {
    part = part.scaled(dx1 - dx0, dy1 - dy0, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  }
  painter.setClipRect(QRect(visible.x, visible.y, visible.width, visible.height));
  painter.drawImage(QPoint(dx0, dy0), part);
}

void PaintTiled(QPainter& painter, const QImage& source, const PictureDrawing& d) {
  painter.setClipRect(QRect(d.clip.x, d.clip.y, d.clip.width, d.clip.height));
  painter.setBrushOrigin(d.picture.x, d.picture.y);
  painter.fillRect(QRect(d.clip.x, d.clip.y, d.clip.width, d.clip.height), QBrush(source));
}

QColor ToQColor(TColor c) {
  return QColor(RedOf(c), GreenOf(c), BlueOf(c));
}

}  // namespace

void PaintDrawing(QPainter& painter, const QImage& source, const PictureDrawing& drawing) {
  if (drawing.tiled) {
    PaintTiled(painter, source, drawing);
  } else {
    PaintScaled(painter, source, drawing);
  }
}

namespace {

bool PaintShares(Bitmap24& canvas, const std::vector<MonitorWallpaper>& wallpapers,
                 const Rect& area, double scale) {
  const auto px = [scale](int v) { return static_cast<int>(std::lround(v * scale)); };
  QImage view = BitmapView(canvas);
  QPainter painter(&view);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  const ScreenSize size{canvas.width(), canvas.height()};
  for (const MonitorWallpaper& w : wallpapers) {
    const Rect& g = w.monitor.geometry;
    const Rect monitor{px(g.x - area.x), px(g.y - area.y), px(g.width), px(g.height)};
    painter.setClipping(false);
    painter.fillRect(QRect(monitor.x, monitor.y, monitor.width, monitor.height),
                     ToQColor(w.background));
    if (w.file.empty()) continue;
    Bitmap24 picture;
    LoadPicture(w.file, picture);
    if (picture.empty()) return false;
    const QImage source = BitmapView(std::as_const(picture));
    for (const PictureDrawing& d :
         LayoutWallpaper(PlacementFromValues(w.wallpaperStyle, w.tileWallpaper), picture.width(),
                         picture.height(), {monitor}, size)) {
      PaintDrawing(painter, source, d);
    }
  }
  return true;
}

}  // namespace

Rect MonitorsBox(const std::vector<MonitorWallpaper>& wallpapers) {
  std::vector<Rect> rects;
  for (const MonitorWallpaper& w : wallpapers) rects.push_back(w.monitor.geometry);
  return BoundingBox(rects);
}

Bitmap24 PaintMonitorWallpapers(const std::vector<MonitorWallpaper>& wallpapers, const Rect& area,
                                TColor gapColour) {
  double scale = 1.0;
  for (const MonitorWallpaper& w : wallpapers) scale = std::max(scale, w.monitor.scale);
  const auto px = [scale](int v) { return static_cast<int>(std::lround(v * scale)); };
  Bitmap24 canvas;
  if (area.empty() || !canvas.resize(px(area.width), px(area.height))) return {};
  canvas.fill(BlueOf(gapColour), GreenOf(gapColour), RedOf(gapColour));
  if (!PaintShares(canvas, wallpapers, area, scale)) return {};
  return canvas;
}

bool SetSpannedWallpapers(Desktop& desktop, const std::vector<MonitorWallpaper>& wallpapers,
                          const std::string& spanFile) {
  if (wallpapers.empty()) return false;
  const MonitorWallpaper* primary = &wallpapers.front();
  for (const MonitorWallpaper& w : wallpapers) {
    if (w.monitor.primary) primary = &w;
  }
  const Bitmap24 picture =
      PaintMonitorWallpapers(wallpapers, MonitorsBox(wallpapers), primary->background);
  if (picture.empty() || !SaveBmp24(picture, spanFile)) return false;
  constexpr int kSpan = 22;
  return desktop.setPlacement(kSpan, 0, 0, 0) && desktop.setWallpaper(spanFile);
}

}  // namespace tapestra
