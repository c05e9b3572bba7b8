#include "core/Settings.h"

namespace tapestra {

std::uint8_t WallPaperStyleFor(int wallpaperStyleNo) {
  // fill, fit, stretch, tile, centre, span, blurred margins, and the three automatic styles
  static constexpr std::uint8_t kPlacement[] = {
      kPlaceFill, kPlaceFit,    kPlaceStretch, kPlaceTile,   kPlaceCenter,
      kPlaceSpan, kPlaceCenter, kPlaceCenter,  kPlaceCenter, kPlaceTile};
  if (wallpaperStyleNo < 0 || wallpaperStyleNo > 9) return 0;
  return kPlacement[wallpaperStyleNo];
}

}  // namespace tapestra
