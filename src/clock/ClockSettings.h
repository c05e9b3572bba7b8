#pragma once

#include "clock/ClockDrawing.h"
#include "core/Settings.h"

namespace tapestra {

// The clock's appearance from the settings model; a hand-edited size is kept drawable.
inline ClockLook ClockLookFrom(const Settings& s) {
  ClockLook look;
  look.BGType = s.BGType;
  look.HandType = s.HandType;
  look.HandLength = s.HandLength;
  look.ColorHur = s.ColorHur;
  look.ColorMin = s.ColorMin;
  look.ColorSec = s.ColorSec;
  look.ClockSize = ClampClockSize(s.ClockSize);
  look.ShowDigit = s.ShowDigit;
  look.ClockFontName = s.ClockFontName;
  look.ClockFontBold = s.ClockFontBold;
  look.ClockFontItalic = s.ClockFontItalic;
  look.ClockFontUnderline = s.ClockFontUnderline;
  look.ClockFontStrikeOut = s.ClockFontStrikeOut;
  look.ClockFontColor = s.ClockFontColor;
  look.ClockTransparentValue = s.ClockTransparentValue;
  look.ClockTransparentOnMove = s.ClockTransparentOnMove;
  return look;
}

}  // namespace tapestra
