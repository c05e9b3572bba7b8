#include "clock/ClockDrawing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace tapestra {
namespace {

// Far outside any clock, yet small enough that adding the centre cannot overflow and that a
// polygon with such corners is still cheap to clip.
constexpr double kCoordinateLimit = 1 << 20;

constexpr TColor kBlack = 0x000000;
constexpr TColor kWhite = 0xFFFFFF;

// Rounding to nearest with ties to even, as nearbyint does in the default rounding mode.
double RoundHalfEven(double value) {
  return std::nearbyint(value);
}

}  // namespace

std::int32_t ClampClockSize(std::int32_t size) {
  return std::clamp(size, kMinClockSize, kMaxClockSize);
}

bool HasDial(std::int32_t bgType) {
  return bgType >= 1 && bgType <= kDialCount;
}

double HourHandAngle(double hour) {
  return (15 - hour) / 6 * kPi;
}
double MinuteHandAngle(double minute) {
  return (75 - minute) / 30 * kPi;
}
double SecondHandAngle(double second) {
  return (75 - second) / 30 * kPi;
}

double HourHandValue(int hour, int minute) {
  const int h = hour > 12 ? hour - 12 : hour;
  return h + minute / 60.0;
}

int RoundCoordinate(double value) {
  if (std::isnan(value)) return 0;
  return static_cast<int>(std::clamp(RoundHalfEven(value), -kCoordinateLimit, kCoordinateLimit));
}

std::vector<CanvasPoint> HandPositions(const HandOutline& outline, double rad, int centerW,
                                       int centerH, std::int32_t handLength) {
  const double scale = handLength / 100.0;
  std::vector<CanvasPoint> positions;
  positions.reserve(outline.size());
  for (const RECHand& p : outline) {
    // Products strictly left to right, so every build gives the same pixels.
    const double x = std::cos(rad + p.RAD) * centerW * p.LEN * scale;
    const double y = -std::sin(rad + p.RAD) * centerH * p.LEN * scale;
    positions.push_back({RoundCoordinate(x) + centerW, RoundCoordinate(y) + centerH});
  }
  return positions;
}

std::optional<BoxRect> CapBox(double capRadius, int centerW, int centerH) {
  if (capRadius == 0) return std::nullopt;
  // A negative radius draws the same disc, as a box given corner-swapped does.
  const int c = std::abs(RoundCoordinate(centerW * capRadius));
  return BoxRect{centerW - c, centerH - c, centerW + c, centerH + c};
}

DigitBox DigitBoxFor(int width, int height) {
  DigitBox box;
  box.width = static_cast<int>(RoundHalfEven(0.4 * width));
  box.height = static_cast<int>(RoundHalfEven(0.09 * height));
  box.left = static_cast<int>(RoundHalfEven((width - box.width) / 2.0));
  box.top = static_cast<int>(RoundHalfEven(0.7 * height - box.height / 2.0));
  return box;
}

TColor DigitBoxColor(TColor fontColor) {
  return (fontColor & 0xFFFFFF) == kWhite ? kBlack : kSeeThrough;
}

std::string DigitText(int hour, int minute, int second) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", hour, minute, second);
  return text;
}

WindowRect KeepCentre(const WindowRect& old, int newWidth, int newHeight) {
  // Growing moves the window up and left by half the growth, shrinking the other way.
  return {old.left + (old.width - newWidth) / 2, old.top + (old.height - newHeight) / 2, newWidth,
          newHeight};
}

ClockFace::ClockFace(HandTables hands) : hands_(std::move(hands)) {}

void ClockFace::SetClientSize(int width, int height) {
  centerW_ = width / 2;
  centerH_ = height / 2;
  digit_ = DigitBoxFor(width, height);
}

std::vector<CanvasPoint> ClockFace::Positions(const std::vector<HandOutline>& table, double rad,
                                              const ClockLook& look) const {
  // A hand type beyond the loaded ones (no file, a section that failed, a hand-edited
  // number) draws no hand rather than reading past the tables.
  if (!hands_.Has(look.HandType)) return {};
  return HandPositions(table[static_cast<std::size_t>(look.HandType)], rad, centerW_, centerH_,
                       look.HandLength);
}

std::vector<CanvasPoint> ClockFace::HourPositions(double hour, const ClockLook& look) const {
  return Positions(hands_.ARHandH, HourHandAngle(hour), look);
}

std::vector<CanvasPoint> ClockFace::MinutePositions(double minute, const ClockLook& look) const {
  return Positions(hands_.ARHandM, MinuteHandAngle(minute), look);
}

std::vector<CanvasPoint> ClockFace::SecondPositions(double second, const ClockLook& look) const {
  return Positions(hands_.ARHandS, SecondHandAngle(second), look);
}

std::optional<BoxRect> ClockFace::Cap(const ClockLook& look) const {
  if (!hands_.Has(look.HandType)) return std::nullopt;
  return CapBox(hands_.ARCTR[static_cast<std::size_t>(look.HandType)], centerW_, centerH_);
}

void ClockFace::DrawHand(Canvas& layer, const std::vector<CanvasPoint>& positions,
                         TColor color) const {
  layer.SetBrushColor(kSeeThrough);
  layer.FillRect(0, 0, layer.Width(), layer.Height());
  if (positions.empty()) return;
  layer.SetBrushColor(color);
  layer.SetPenColor(kBlack);
  layer.Polygon(positions);
}

void ClockFace::PutTanshin(Canvas& layer, double hour, const ClockLook& look) const {
  DrawHand(layer, HourPositions(hour, look), look.ColorHur);
}

void ClockFace::PutChoshin(Canvas& layer, double minute, const ClockLook& look) const {
  DrawHand(layer, MinutePositions(minute, look), look.ColorMin);
}

void ClockFace::PutByoshin(Canvas& layer, double second, const ClockLook& look) const {
  DrawHand(layer, SecondPositions(second, look), look.ColorSec);
  if (const auto cap = Cap(look)) {
    layer.SetBrushColor(look.ColorSec);
    layer.SetPenColor(kBlack);
    layer.Ellipse(cap->left, cap->top, cap->right, cap->bottom);
  }
}

void ClockFace::PutDigit(Canvas& box, int hour, int minute, int second,
                         const ClockLook& look) const {
  const TColor fill = DigitBoxColor(look.ClockFontColor);
  box.SetBrushColor(fill);
  box.FillRect(0, 0, box.Width(), box.Height());

  const std::string text = DigitText(hour, minute, second);
  FontSpec font{look.ClockFontName,      box.Height(),
                look.ClockFontBold,      look.ClockFontItalic,
                look.ClockFontUnderline, look.ClockFontStrikeOut};
  box.SetFont(font);
  box.SetFontColor(look.ClockFontColor);
  TextSize size = box.TextExtent(text);
  // The largest cell height whose text fits the box; one pixel is the floor, and a font too
  // wide even then is drawn clipped by the box.
  while (size.width > box.Width() && font.height > 1) {
    --font.height;
    box.SetFont(font);
    size = box.TextExtent(text);
  }
  box.TextOut((box.Width() - size.width) / 2, (box.Height() - size.height) / 2, text);
}

}  // namespace tapestra
