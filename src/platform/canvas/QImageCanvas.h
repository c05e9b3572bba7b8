#pragma once

#include <QFont>
#include <QImage>
#include <QPainter>
#include <memory>

#include "platform/canvas/Canvas.h"

namespace tapestra {

// A canvas over a QImage in premultiplied ARGB, drawn with anti-aliasing.
//
// Keyed (the desktop widgets): the key colour kKeyColor means "nothing here". Fills and
// shapes in it clear to alpha 0, texts and outlines in it erase, and the opaque text
// background is left out when it is the key colour. Everything else is anti-aliased against
// transparency, so a widget over a dark wallpaper shows no white fringe around its letters.
// Unkeyed: white is an ordinary colour and is painted.
//
// Font heights are character cell heights: the pixel size is the largest whose ascent +
// descent does not exceed the height asked for (the platform's default size for 0).
class QImageCanvas : public Canvas {
 public:
  // A picture of the given size, fully transparent when keyed and white otherwise.
  QImageCanvas(int width, int height, bool keyed);
  ~QImageCanvas() override;
  QImageCanvas(const QImageCanvas&) = delete;
  QImageCanvas& operator=(const QImageCanvas&) = delete;

  bool Keyed() const { return keyed_; }
  // The picture as drawn so far (Format_ARGB32_Premultiplied).
  const QImage& Image();
  // The picture laid over white, as a desktop without the key would show it.
  QImage FlattenedOverWhite();

  // The pixel size whose cell height comes closest to height from below; 0 or less gives the
  // platform default. Exposed for tests.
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
  bool IsKey(TColor color) const { return keyed_ && color == kKeyColor; }
  // Sets the composition for painting in color: erase for the key, over otherwise.
  void UseColor(QPainter& painter, TColor color);

  QImage image_;
  bool keyed_;
  std::unique_ptr<QPainter> painter_;
  TColor brush_ = kKeyColor;
  TColor pen_ = 0;
  TColor fontColor_ = 0;
  FontSpec font_;
  QFont qfont_;
};

}  // namespace tapestra
