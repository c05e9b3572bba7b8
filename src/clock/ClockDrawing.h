#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/Colour.h"
#include "clock/HandsData.h"
#include "platform/canvas/Canvas.h"

namespace tapestra {

// The appearance settings the clock is drawn from, with the defaults a missing configuration
// gives. The window fills it from the settings model.
struct ClockLook {
  std::int32_t BGType = 1;
  std::int32_t HandType = 0;
  std::int32_t HandLength = 75;
  TColor ColorHur = 255;
  TColor ColorMin = 255;
  TColor ColorSec = 16711680;
  std::int32_t ClockSize = 128;
  bool ShowDigit = false;
  std::string ClockFontName = "ＭＳ ゴシック";
  bool ClockFontBold = false;
  bool ClockFontItalic = false;
  bool ClockFontUnderline = false;
  bool ClockFontStrikeOut = false;
  TColor ClockFontColor = 0;
  std::uint8_t ClockTransparentValue = 100;
  bool ClockTransparentOnMove = true;

  friend bool operator==(const ClockLook&, const ClockLook&) = default;
};

// The settings offer 96, 128 and 160 pixels; a hand-edited size is kept within these bounds,
// so that a stray number cannot ask for layers of gigabytes.
constexpr std::int32_t kMinClockSize = 16;
constexpr std::int32_t kMaxClockSize = 1024;
std::int32_t ClampClockSize(std::int32_t size);

constexpr double kPi = 3.141592653589793;
// The number of dial faces; BGType 1 … kDialCount has one, any other number none.
constexpr int kDialCount = 21;
bool HasDial(std::int32_t bgType);

// Hand directions in radians, counter-clockwise from 3 o'clock with y pointing up. hour runs
// from 0 to 12 with fractions, minute and second are whole numbers 0 … 59.
double HourHandAngle(double hour);
double MinuteHandAngle(double minute);
double SecondHandAngle(double second);
// The hour value the hour hand is drawn with: hours past 12 count from 0 again, and the
// minutes move the hand between the hours.
double HourHandValue(int hour, int minute);

// Rounds to the nearest integer, ties to even. Values beyond what a drawing can use (a
// hand-edited hand length or outline of astronomic size) are held at a bound instead of
// overflowing the integer.
int RoundCoordinate(double value);

// A hand's outline turned into pixel positions (arPos) for direction rad, the clock centre
// and the hand length in percent.
std::vector<CanvasPoint> HandPositions(const HandOutline& outline, double rad, int centerW,
                                       int centerH, std::int32_t handLength);

struct BoxRect {
  int left = 0;
  int top = 0;
  int right = 0;   // exclusive
  int bottom = 0;  // exclusive

  friend bool operator==(const BoxRect&, const BoxRect&) = default;
};

// The centre cap's box for a cap radius (a fraction of half the clock width; the hand length
// does not apply); nothing when the radius is 0.
std::optional<BoxRect> CapBox(double capRadius, int centerW, int centerH);

struct DigitBox {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;

  friend bool operator==(const DigitBox&, const DigitBox&) = default;
};

// The read-out box for a dial of width × height pixels: 40 % by 9 % of it, centred
// horizontally, its middle at 70 % of the height.
DigitBox DigitBoxFor(int width, int height);
// White digits get a black box, any other colour a see-through one.
TColor DigitBoxColor(TColor fontColor);
// "HH:mm:ss", 24-hour, two digits each.
std::string DigitText(int hour, int minute, int second);

// A window rectangle (outer geometry).
struct WindowRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;

  friend bool operator==(const WindowRect&, const WindowRect&) = default;
};

// Where a window of outer size old goes when its outer size becomes newWidth × newHeight and
// it keeps its centre (half the difference, truncated toward zero).
WindowRect KeepCentre(const WindowRect& old, int newWidth, int newHeight);

// The drawing state of the clock: the hand shapes and the geometry of the client area. Each
// Put… call clears its own layer and draws one thing, so the second hand can be redrawn
// every second without touching the others.
class ClockFace {
 public:
  explicit ClockFace(HandTables hands = {});

  const HandTables& Hands() const { return hands_; }

  // A new client size (the clock's width and height): the centre and the read-out box.
  void SetClientSize(int width, int height);
  int Center_W() const { return centerW_; }
  int Center_H() const { return centerH_; }
  const DigitBox& Digit() const { return digit_; }

  // The hour, minute and second layers. A hand type that names no loaded hand type, and an
  // empty outline, leave the layer cleared and draw nothing.
  void PutTanshin(Canvas& layer, double hour, const ClockLook& look) const;
  void PutChoshin(Canvas& layer, double minute, const ClockLook& look) const;
  // The second hand and, when the hand type has one, the centre cap.
  void PutByoshin(Canvas& layer, double second, const ClockLook& look) const;
  // The read-out box (a canvas of Digit()'s size) showing the given time.
  void PutDigit(Canvas& box, int hour, int minute, int second, const ClockLook& look) const;

  // The pixel positions each Put… call draws, for the command-line tool and the tests.
  std::vector<CanvasPoint> HourPositions(double hour, const ClockLook& look) const;
  std::vector<CanvasPoint> MinutePositions(double minute, const ClockLook& look) const;
  std::vector<CanvasPoint> SecondPositions(double second, const ClockLook& look) const;
  std::optional<BoxRect> Cap(const ClockLook& look) const;

 private:
  std::vector<CanvasPoint> Positions(const std::vector<HandOutline>& table, double rad,
                                     const ClockLook& look) const;
  void DrawHand(Canvas& layer, const std::vector<CanvasPoint>& positions, TColor color) const;

  HandTables hands_;
  int centerW_ = 64;
  int centerH_ = 64;
  DigitBox digit_ = DigitBoxFor(128, 128);
};

}  // namespace tapestra
