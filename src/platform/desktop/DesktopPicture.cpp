#include "platform/desktop/DesktopPicture.h"

#include <QBrush>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>

#include "platform/desktop/DesktopHandOver.h"
#include "platform/picture/PictureDecoder.h"
#include "platform/system/DataFolder.h"
#include "platform/system/Utf8Path.h"

namespace tapestra {

QImage BitmapView(Bitmap24& bmp) {
  return QImage(bmp.data(), bmp.width(), bmp.height(), static_cast<qsizetype>(bmp.stride()),
                QImage::Format_BGR888);
}

QImage BitmapView(const Bitmap24& bmp) {
  return QImage(bmp.data(), bmp.width(), bmp.height(), static_cast<qsizetype>(bmp.stride()),
                QImage::Format_BGR888);
}

QImage ScaledPiece(const QImage& source, const ScaledPart& part) {
  const Rect& s = part.source;
  const Rect& t = part.target;
  QImage piece = source.copy(s.x, s.y, s.width, s.height);
  if (piece.size() != QSize(t.width, t.height)) {
    piece = piece.scaled(t.width, t.height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  }
  return piece;
}

namespace {

// The part of a scaled drawing inside its clip, scaled from the source pixels under it only.
void PaintScaled(QPainter& painter, const QImage& source, const PictureDrawing& d) {
  const auto part = VisibleScaledPart(d, source.width(), source.height());
  if (!part) return;
  const QImage piece = ScaledPiece(source, *part);
  const Rect& t = part->target;
  const Rect visible = Intersect(d.clip, d.picture);
  painter.setClipRect(QRect(visible.x, visible.y, visible.width, visible.height));
  painter.drawImage(QPoint(t.x, t.y), piece);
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

std::vector<Bitmap24> SpannedShares(const std::string& file, const std::vector<Monitor>& monitors,
                                    TColor colour) {
  std::vector<MonitorWallpaper> shares;
  for (const Monitor& m : monitors) shares.push_back({m, file, 22, 0, colour});
  const Rect box = MonitorsBox(shares);
  double scale = 1.0;
  for (const Monitor& m : monitors) scale = std::max(scale, m.scale);
  // One "monitor" covering the box, painted at the largest scale, then cut.
  Monitor whole{"", box, {}, scale, true};
  const Bitmap24 canvas = PaintMonitorWallpapers({{whole, file, 22, 0, colour}}, box, colour);
  if (canvas.empty()) return {};
  const QImage view = BitmapView(canvas);
  const auto px = [scale](int v) { return static_cast<int>(std::lround(v * scale)); };
  std::vector<Bitmap24> out;
  for (const Monitor& m : monitors) {
    const Rect& g = m.geometry;
    QImage part = view.copy(px(g.x - box.x), px(g.y - box.y), px(g.width), px(g.height));
    if (part.width() != m.pixels.width || part.height() != m.pixels.height) {
      part = part.scaled(m.pixels.width, m.pixels.height, Qt::IgnoreAspectRatio,
                         Qt::SmoothTransformation);
    }
    Bitmap24 share;
    if (!share.resize(m.pixels.width, m.pixels.height)) return {};
    QImage target = BitmapView(share);
    QPainter(&target).drawImage(0, 0, part);
    out.push_back(std::move(share));
  }
  return out;
}

namespace {

namespace fs = std::filesystem;

std::string PicturesFolder() {
  return DataFolderIn(GetAppDataPath());
}

}  // namespace

std::vector<std::string> WriteFreshPictures(const std::vector<Bitmap24>& pictures,
                                            const std::string& prefix) {
  const std::string dir = PicturesFolder();
  PrepareDataFolder(dir);
  std::vector<std::string> files;
  for (const Bitmap24& picture : pictures) {
    const std::string file = PathUtf8(FreshPictureName(Utf8Path(dir), prefix));
    if (!SaveBmp24(picture, file)) {
      for (const std::string& written : files) {
        std::error_code ignored;
        fs::remove(written, ignored);
      }
      return {};
    }
    files.push_back(file);
  }
  return files;
}

void RemoveFreshPictures(const std::string& prefix, const std::vector<std::string>& keep) {
  std::vector<fs::path> kept;
  for (const std::string& file : keep) kept.push_back(Utf8Path(file));
  RemovePicturesOfPrefix(Utf8Path(PicturesFolder()), prefix, kept);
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
