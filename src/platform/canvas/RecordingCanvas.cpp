#include "platform/canvas/RecordingCanvas.h"

#include <cstdint>

namespace tapestra {
namespace {

std::string Rect(int left, int top, int right, int bottom) {
  return std::to_string(left) + " " + std::to_string(top) + " " + std::to_string(right) + " " +
         std::to_string(bottom);
}

// Colours in decimal, the see-through one as "none".
std::string Colour(TColor color) {
  return color == kSeeThrough ? "none" : std::to_string(color);
}

std::string Quoted(const std::string& text) {
  return "\"" + text + "\"";
}

}  // namespace

std::string DescribeFont(const FontSpec& font) {
  std::string text = font.name + " " + std::to_string(font.height);
  if (font.bold) text += " bold";
  if (font.italic) text += " italic";
  if (font.underline) text += " underline";
  if (font.strikeOut) text += " strikeout";
  return text;
}

RecordingCanvas::RecordingCanvas(int width, int height) : width_(width), height_(height) {}

TextSize RecordingCanvas::Measure(const FontSpec& font, const std::string& text) {
  const int height = font.height > 0 ? font.height : kDefaultFontHeight;
  std::int64_t units = 0;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      units += 1;
    } else if ((byte & 0xC0) != 0x80) {
      units += 2;  // the lead byte of a character outside ASCII; continuation bytes add nothing
    }
  }
  return {static_cast<int>(units * height / 2), height};
}

std::vector<std::string> RecordingCanvas::LinesStartingWith(const std::string& prefix) const {
  std::vector<std::string> found;
  for (const std::string& line : lines_) {
    if (line.compare(0, prefix.size(), prefix) == 0) found.push_back(line);
  }
  return found;
}

void RecordingCanvas::SetBrushColor(TColor color) {
  brush_ = color;
  lines_.push_back("brush " + Colour(color));
}

void RecordingCanvas::SetPenColor(TColor color) {
  pen_ = color;
  lines_.push_back("pen " + Colour(color));
}

void RecordingCanvas::SetFont(const FontSpec& font) {
  font_ = font;
  lines_.push_back("font " + DescribeFont(font));
}

void RecordingCanvas::SetFontColor(TColor color) {
  fontColor_ = color;
  lines_.push_back("color " + Colour(color));
}

void RecordingCanvas::FillRect(int left, int top, int right, int bottom) {
  lines_.push_back("fill " + Rect(left, top, right, bottom) + " brush=" + Colour(brush_));
}

void RecordingCanvas::FrameRect(int left, int top, int right, int bottom) {
  lines_.push_back("frame " + Rect(left, top, right, bottom) + " brush=" + Colour(brush_));
}

void RecordingCanvas::Polygon(const std::vector<CanvasPoint>& points) {
  std::string line = "polygon";
  for (const CanvasPoint& p : points) line += " " + std::to_string(p.x) + "," + std::to_string(p.y);
  lines_.push_back(line + " brush=" + Colour(brush_) + " pen=" + Colour(pen_));
}

void RecordingCanvas::Ellipse(int left, int top, int right, int bottom) {
  lines_.push_back("ellipse " + Rect(left, top, right, bottom) + " brush=" + Colour(brush_) +
                   " pen=" + Colour(pen_));
}

TextSize RecordingCanvas::TextExtent(const std::string& text) {
  const TextSize size = Measure(font_, text);
  lines_.push_back("extent " + Quoted(text) + " " + std::to_string(size.width) + " " +
                   std::to_string(size.height));
  return size;
}

void RecordingCanvas::TextOut(int x, int y, const std::string& text) {
  lines_.push_back("text " + std::to_string(x) + " " + std::to_string(y) + " " + Quoted(text) +
                   " font=" + DescribeFont(font_) + " color=" + Colour(fontColor_) +
                   " brush=" + Colour(brush_));
}

}  // namespace tapestra
