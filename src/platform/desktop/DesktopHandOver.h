#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tapestra {

// The composer rewrites its pictures under fixed names ("_WallPaper.bmp", and
// "_WallPaper.<n>.bmp" for the n-th monitor's own composition), and a desktop that watches a
// setting ignores a value that did not change. A composed file is therefore handed over as a
// link or copy under a fresh name beside it ("_WallPaper-<n>.bmp"), and the earlier such
// copies are removed. Any other path is handed over as it is; so is a composed file when
// neither a link nor a copy can be made.
std::string HandOverPath(const std::string& path);

// What a file name of the data folder is to the composer, whose file is stem + extension
// ("_WallPaper" ".bmp"): that file, a monitor's own composition (stem.<n>.bmp), a temporary that
// a write killed half-way left (either name, a dot and six letters or digits), or none of these.
enum class ComposedName { Other, Composed, MonitorFile, Temporary };
ComposedName ClassifyComposedName(std::string_view name, std::string_view stem,
                                  std::string_view extension);
// The same for the pictures of one change: the fresh copies of all of them stay.
std::vector<std::string> HandOverPaths(const std::vector<std::string>& paths);
// The same for the lock screen, whose copies ("_LockScreen-<n>.bmp") are its own: the desktop's
// next copy does not take the lock screen's picture away, also once the lock screen no longer
// follows the wallpaper.
std::string LockScreenPath(const std::string& path);

// Every picture we hand to a desktop under a fresh name is named so: in folder, the prefix, the
// milliseconds since the epoch (new across restarts too; a name already taken steps on) and
// ".bmp". The name is free when this returns.
std::filesystem::path FreshPictureName(const std::filesystem::path& folder,
                                       const std::string& prefix);
// Removes the folder's pictures of that prefix but those in keep: the ones no desktop shows any
// more, also those an earlier run left.
void RemovePicturesOfPrefix(const std::filesystem::path& folder, const std::string& prefix,
                            const std::vector<std::filesystem::path>& keep);

}  // namespace tapestra
