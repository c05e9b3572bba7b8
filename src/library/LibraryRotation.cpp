#include "library/LibraryRotation.h"

#include "core/ScopeGuard.h"

namespace tapestra {

LibraryRotation::LibraryRotation(PictureDatabase& db) : db_(db) {}

std::vector<std::string> LibraryRotation::RotationPaths(bool allCategories,
                                                        const std::string& category) {
  if (!db_.isOpen()) return {};
  RowId id = -1;
  if (allCategories) {
    db_.FilterPictures(-1);
  } else {
    // With a match the picture cursor is now filtered to that group. Without one, a filter
    // "category_id=-1" would leave it empty; ours cannot name a group that does not exist, so
    // it keeps following the last group. No dialog is open then (the group dialog only
    // reloads its active group, which exists), and the group dialog re-filters when shown.
    id = db_.GetCategoryId(category);
  }
  const auto suspend = [this](bool suspended) {
    if (suspendPreview_) suspendPreview_(suspended);
  };
  suspend(true);
  const ScopeGuard resume([&] { suspend(false); });
  std::vector<std::string> paths;
  if (allCategories) {
    paths = db_.ReadAllEnabledPaths();
  } else if (id >= 0) {
    paths = db_.ReadEnabledPaths(id);
  }
  // The walk over the rows ends on the last one.
  if (db_.pictureCount() > 0) db_.SelectPicture(db_.pictureCount() - 1);
  return paths;
}

std::vector<std::string> LibraryRotation::GroupPaths(const std::string& group) {
  if (!db_.isOpen()) return {};
  const auto category = db_.categoryAt(db_.categoryRowOf(group));
  return category ? db_.ReadEnabledPaths(category->id) : std::vector<std::string>();
}

}  // namespace tapestra
