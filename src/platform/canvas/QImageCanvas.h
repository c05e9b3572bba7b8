#pragma once

#include <QFont>
#include <QImage>
#include <QPainter>
#include <memory>

#include "platform/canvas/Canvas.h"

namespace tapestra {

// A canvas over a QImage in premultiplied ARGB, drawn with anti-aliasing, for the desktop
// widgets: it starts empty (alpha 0), and every colour, white included, is painted opaque;
// only kSeeThrough clears (fills and shapes) or erases (texts and outlines). Letters and edges
// are anti-aliased against transparency, so a widget over a dark wallpaper shows no white
// fringe around them.
//
// Font heights are character cell heights: the pixel size is the largest whose ascent +
// descent does not exceed the height asked for (the platform's default size for 0).
class QImageCanvas : public Canvas {
 public:
  // An empty picture of the given size.
  QImageCanvas(int width, int height);
  ~QImageCanvas() override;
  QImageCanvas(const QImageCanvas&) = delete;
  QImageCanvas& operator=(const QImageCanvas&) = delete;

  // The picture as drawn so far (Format_ARGB32_Premultiplied).
  const QImage& Image();
  // The picture laid over white (the look of a widget on a white desktop).
  QImage FlattenedOverWhite();

  // The pixel size whose cell height comes closest to height from below; 0 or less gives the
  // platform default. Sizes stop at 16 384 pixels, below where the platform's metrics overflow,
  // and a face whose cells stop growing ends the search where they stopped: a hand-edited
  // height of millions costs a few dozen measurements. Exposed for tests.
  static int PixelSizeForHeight(const FontSpec& font, int height);

  int Width() const override { return image_.width(); }
  int Height() const override { return image_.height(); }

  void SetBrushColor(TColor color) override { brush_ = color; }
  TColor BrushColor() const override { return brush_; }
  void SetPenColor(TColor color) override { pen_ = color; }
  void SetFont(const FontSpec& font) override;
  const FontSpec& Font() const override { return font_; }
  void SetFontColor(TColor color) override { fontColor_ = color; }

  void FillRect(int left, int top, int right, int bottom) override;
  void FrameRect(int left, int top, int right, int bottom) override;
  void Polygon(const std::vector<CanvasPoint>& points) override;
  void Ellipse(int left, int top, int right, int bottom) override;

  TextSize TextExtent(const std::string& text) override;
  void TextOut(int x, int y, const std::string& text) override;

 private:
  QPainter& Painter();
  void EndPainting();
  // Sets the composition for painting in color: erase for kSeeThrough, over otherwise.
  void UseColor(QPainter& painter, TColor color);

  QImage image_;
  std::unique_ptr<QPainter> painter_;
  TColor brush_ = kSeeThrough;
  TColor pen_ = 0;
  TColor fontColor_ = 0;
  FontSpec font_;
  QFont qfont_;
};

}  // namespace tapestra
