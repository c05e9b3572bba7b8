#pragma once

#include <string>
#include <vector>

#include "platform/canvas/Canvas.h"

namespace tapestra {

// A canvas that draws nothing and writes every call down as one readable line, so tests can
// check the layout numbers of a drawing without a display and without fonts.
//
// Text metrics are fixed so that the numbers are predictable: a text is as high as the
// font's height (kDefaultFontHeight for a height of 0 or less), and each character is half
// that height wide, characters outside ASCII (Japanese ones) a whole height:
//   width = trunc(height × units / 2), units = 1 per ASCII character, 2 per other character.
//
// The lines (numbers in decimal, colours as decimal 0x00BBGGRR values or "none" for
// kSeeThrough, texts in quotes):
//   brush C | pen C | font NAME HEIGHT[ bold][ italic][ underline][ strikeout] | color C
//   fill L T R B brush=C
//   frame L T R B brush=C
//   polygon X,Y X,Y ... brush=C pen=C
//   ellipse L T R B brush=C pen=C
//   extent "TEXT" W H
//   text X Y "TEXT" font=NAME HEIGHT[ bold]... color=C brush=C
class RecordingCanvas : public Canvas {
 public:
  static constexpr int kDefaultFontHeight = 16;

  RecordingCanvas(int width, int height);

  // The metrics described above, usable without a canvas.
  static TextSize Measure(const FontSpec& font, const std::string& text);

  const std::vector<std::string>& Lines() const { return lines_; }
  // The lines that start with prefix, in order.
  std::vector<std::string> LinesStartingWith(const std::string& prefix) const;
  void Clear() { lines_.clear(); }

  int Width() const override { return width_; }
  int Height() const override { return height_; }

  void SetBrushColor(TColor color) override;
  TColor BrushColor() const override { return brush_; }
  void SetPenColor(TColor color) override;
  void SetFont(const FontSpec& font) override;
  const FontSpec& Font() const override { return font_; }
  void SetFontColor(TColor color) override;

  void FillRect(int left, int top, int right, int bottom) override;
  void FrameRect(int left, int top, int right, int bottom) override;
  void Polygon(const std::vector<CanvasPoint>& points) override;
  void Ellipse(int left, int top, int right, int bottom) override;

  TextSize TextExtent(const std::string& text) override;
  void TextOut(int x, int y, const std::string& text) override;

 private:
  int width_;
  int height_;
  TColor brush_ = kSeeThrough;
  TColor pen_ = 0;
  TColor fontColor_ = 0;
  FontSpec font_;
  std::vector<std::string> lines_;
};

// "NAME HEIGHT[ bold][ italic][ underline][ strikeout]", as the recording canvas writes fonts.
std::string DescribeFont(const FontSpec& font);

}  // namespace tapestra
