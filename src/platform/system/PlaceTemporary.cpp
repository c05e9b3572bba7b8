#include "platform/system/PlaceTemporary.h"

namespace tapestra {

PlaceResult PlaceTemporary(const PlaceSteps& steps) {
  const bool existed = steps.targetExists();
  if (existed && steps.replace()) return {true, {}};
  if (steps.rename()) return {true, {}};
  // A replacement that failed after removing the old file leaves the temporary as the only
  // copy of the content; removing it would lose the file altogether.
  if (existed && !steps.targetExists()) return {false, steps.keepTemporary()};
  steps.removeTemporary();
  return {false, {}};
}

std::string KeptReplacementName(const std::string& path) {
  return path + ".new";
}

}  // namespace tapestra
