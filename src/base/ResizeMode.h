#pragma once

#include <cstdint>

namespace tapestra {

// The resampling filter; the numbering is stored in the configuration by name.
enum class TResizeMode : std::uint8_t {
  rmNearest,
  rmBilinear,
  rmBicubic,
  rmBSpline,
  rmHermite,
  rmMitchell,
  rmBell,
  rmLanczos,
  rmLagrange,
};

}  // namespace tapestra
