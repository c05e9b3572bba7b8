#pragma once
// How a written temporary takes the place of a file where the system offers more than one way
// (Windows: ReplaceFileW, which keeps the old file's attributes, then a plain rename), and what
// is done when every way fails. Kept apart from the system calls so that the rule for the
// failures, which no system produces on demand, is tested.

#include <functional>
#include <string>

namespace tapestra {

struct PlaceSteps {
  std::function<bool()> targetExists;
  // The system's replacement of an existing file; may remove the old file and still fail.
  std::function<bool()> replace;
  // A plain rename of the temporary over the target's name.
  std::function<bool()> rename;
  std::function<void()> removeTemporary;
  // Moves the temporary out of the way of the sweep of stale temporaries; the name the content
  // is under afterwards (the temporary's own when that fails too).
  std::function<std::string()> keepTemporary;
};

struct PlaceResult {
  bool placed = false;
  // Not placed, and the old file is gone: the new content is only here, which is kept. Empty
  // otherwise (the temporary was removed; the old file, if there was one, is untouched).
  std::string keptAs;
};

PlaceResult PlaceTemporary(const PlaceSteps& steps);

// Where a temporary whose target was lost is kept: the target's name + ".new", which the sweep
// of stale temporaries (six letters or digits) leaves alone.
std::string KeptReplacementName(const std::string& path);

}  // namespace tapestra
