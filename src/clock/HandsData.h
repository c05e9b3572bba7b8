#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tapestra {

class IniFile;

// One outline point of a hand, polar and relative to the hand: RAD is the angle from the
// hand's own direction (counter-clockwise positive, 0 towards the tip), LEN the distance from
// the centre as a fraction of half the clock's width and height before the hand length applies.
struct RECHand {
  double RAD = 0;
  double LEN = 0;

  friend bool operator==(const RECHand&, const RECHand&) = default;
};

using HandOutline = std::vector<RECHand>;

// The hand shapes of "Hands.dat", indexed by hand type. The four tables always have the same
// length; any outline may be empty; a cap radius of 0 means no cap.
struct HandTables {
  std::vector<HandOutline> ARHandH;
  std::vector<HandOutline> ARHandM;
  std::vector<HandOutline> ARHandS;
  std::vector<double> ARCTR;

  int Count() const { return static_cast<int>(ARCTR.size()); }
  // Whether handType names a loaded hand type; nothing else may be looked up.
  bool Has(std::int32_t handType) const { return handType >= 0 && handType < Count(); }
};

// The full turn the mirrored half of a hand is reflected with.
constexpr double kTwoPi = 6.283185307179586;

// Builds the tables from the sections of a hand-shape file, in file order. A section whose
// name does not end in "X" or "x" gives one half of a symmetric hand and is mirrored across
// the hand's axis; a section with a value that is not a number is left out.
HandTables ReadHandsData(const IniFile& file);
// The same from a file; a missing file gives empty tables.
HandTables ReadHandsData(const std::string& path);

// The number of sections, whether they load or not (the settings dialog's largest hand type
// is this minus 1).
std::int32_t CountHands(const IniFile& file);
std::int32_t CountHands(const std::string& path);

// A decimal number with a point as separator, an optional sign and exponent and blanks
// around it, read the same under every locale. Empty text, hexadecimal, "inf", "nan" and
// numbers beyond the double range are not numbers.
bool ParseHandNumber(std::string_view text, double& value);

}  // namespace tapestra
