#pragma once

#include <cmath>
#include <cstdint>
#include <optional>

namespace tapestra {

// Rounds half away from zero (2.5 gives 3, -2.5 gives -3); nullopt when the result does not
// fit 32 bits or x is not a number.
inline std::optional<std::int32_t> RoundoffChecked(double x) {
  if (!std::isfinite(x)) return std::nullopt;
  const double r = std::trunc(x >= 0 ? x + 0.5 : x - 0.5);
  if (r < INT32_MIN || r > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(r);
}

// The same where the arithmetic keeps x in range (picture geometry); 0 otherwise.
inline std::int32_t Roundoff(double x) {
  return RoundoffChecked(x).value_or(0);
}

}  // namespace tapestra
