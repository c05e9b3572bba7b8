#pragma once

#include <string>
#include <vector>

#include "base/Colour.h"

namespace tapestra {

// "No colour": filling, outlining or writing in it leaves the pixels empty, so the desktop
// shows through them, and a text background in it is not drawn. It lies outside the 24-bit
// colours on purpose: every colour a user can choose, white included, is drawn as itself.
constexpr TColor kSeeThrough = -1;

struct FontSpec {
  std::string name;
  // Height of the character cell in pixels (ascent + descent, internal leading included);
  // 0 or less asks for the platform's default height.
  int height = 0;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;

  friend bool operator==(const FontSpec&, const FontSpec&) = default;
};

struct CanvasPoint {
  int x = 0;
  int y = 0;

  friend bool operator==(const CanvasPoint&, const CanvasPoint&) = default;
};

struct TextSize {
  int width = 0;
  int height = 0;
};

// A drawing surface with a brush (fills, shape interiors and the opaque text background), a
// one-pixel pen (shape outlines) and a font. The calendar and the clock draw through it, so
// their layout numbers can be checked on a recording canvas without a display.
//
// Rectangles are given as left, top, right, bottom with right and bottom exclusive. Texts
// are UTF-8.
class Canvas {
 public:
  virtual ~Canvas() = default;

  virtual int Width() const = 0;
  virtual int Height() const = 0;

  virtual void SetBrushColor(TColor color) = 0;
  virtual TColor BrushColor() const = 0;
  virtual void SetPenColor(TColor color) = 0;
  virtual void SetFont(const FontSpec& font) = 0;
  virtual const FontSpec& Font() const = 0;
  virtual void SetFontColor(TColor color) = 0;

  // Fills the rectangle with the brush.
  virtual void FillRect(int left, int top, int right, int bottom) = 0;
  // A one-pixel outline of the rectangle in the brush colour.
  virtual void FrameRect(int left, int top, int right, int bottom) = 0;
  // A closed polygon filled with the brush and outlined with the pen; no points, no drawing.
  virtual void Polygon(const std::vector<CanvasPoint>& points) = 0;
  // An ellipse inside the rectangle, filled with the brush and outlined with the pen.
  virtual void Ellipse(int left, int top, int right, int bottom) = 0;

  // Width and height of the text's cell in the current font.
  virtual TextSize TextExtent(const std::string& text) = 0;
  int TextWidth(const std::string& text) { return TextExtent(text).width; }
  int TextHeight(const std::string& text) { return TextExtent(text).height; }
  // Draws the text with its cell's top-left corner at (x, y) on an opaque background in the
  // brush colour.
  virtual void TextOut(int x, int y, const std::string& text) = 0;
};

}  // namespace tapestra
