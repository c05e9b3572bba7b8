#pragma once

// The rotation's view of the picture library: AppCore::LoadPictures asks it for the paths of
// the active group (or of all groups) and it reads them through the shared picture cursor,
// leaving both cursors where a row-by-row walk over that cursor would leave them.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/Interfaces.h"
#include "library/PictureDatabase.h"

namespace tapestra {

class LibraryRotation final : public PictureLibrary {
 public:
  explicit LibraryRotation(PictureDatabase& db);

  // suspendPreview(true) is called before the rows are read and suspendPreview(false) after,
  // so that the group dialog does not decode pictures while the cursor moves. The dialog
  // sets it while it exists.
  void setSuspendPreview(std::function<void(bool)> suspendPreview) {
    suspendPreview_ = std::move(suspendPreview);
  }

  // All groups: the picture filter is cleared. One group: GetCategoryId walks the group
  // cursor to the first group of that name (or to the last group when there is none) and the
  // picture cursor follows it. Only switched-on pictures (enabled 1) are listed; the picture
  // cursor ends on its last row, as after the walk.
  std::vector<std::string> RotationPaths(bool allCategories, const std::string& category) override;
  // The first group of that name, read without moving either cursor.
  std::vector<std::string> GroupPaths(const std::string& group) override;

 private:
  PictureDatabase& db_;
  std::function<void(bool)> suspendPreview_;
};

}  // namespace tapestra
