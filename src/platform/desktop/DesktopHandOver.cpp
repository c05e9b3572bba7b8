#include "platform/desktop/DesktopHandOver.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <system_error>

#include "platform/system/Utf8Path.h"

namespace tapestra {

namespace fs = std::filesystem;

namespace {

constexpr char kComposedStem[] = "_WallPaper";
constexpr char kCopyPrefix[] = "_WallPaper-";

// "_WallPaper.bmp" or "_WallPaper.<digits>.bmp".
bool IsComposed(const fs::path& p) {
  const std::string name = PathUtf8(p.filename());
  if (!name.starts_with(kComposedStem) || !name.ends_with(".bmp")) return false;
  const std::string middle =
      name.substr(sizeof kComposedStem - 1, name.size() - 4 - (sizeof kComposedStem - 1));
  if (middle.empty()) return true;
  return middle.size() > 1 && middle[0] == '.' &&
         std::all_of(middle.begin() + 1, middle.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A link (or copy) of the composed file under a fresh name; empty when neither can be made.
fs::path FreshCopy(const fs::path& original) {
  std::error_code ec;
  const fs::path fresh = FreshPictureName(original.parent_path(), kCopyPrefix);
  fs::create_hard_link(original, fresh, ec);
  if (ec) {
    ec.clear();
    fs::copy_file(original, fresh, ec);
    if (ec) return {};
  }
  return fresh;
}

}  // namespace

std::vector<std::string> HandOverPaths(const std::vector<std::string>& paths) {
  std::vector<std::string> out;
  std::vector<fs::path> fresh;
  for (const std::string& path : paths) {
    const fs::path original = Utf8Path(path);
    std::error_code ec;
    fs::path copy;
    if (IsComposed(original) && fs::is_regular_file(original, ec)) copy = FreshCopy(original);
    if (copy.empty()) {
      out.push_back(path);
    } else {
      out.push_back(PathUtf8(copy));
      fresh.push_back(copy);
    }
  }
  // Each folder once: the copies of one change may lie in several.
  std::vector<fs::path> folders;
  for (const fs::path& copy : fresh) {
    if (std::find(folders.begin(), folders.end(), copy.parent_path()) != folders.end()) continue;
    folders.push_back(copy.parent_path());
    RemovePicturesOfPrefix(copy.parent_path(), kCopyPrefix, fresh);
  }
  return out;
}

fs::path FreshPictureName(const fs::path& folder, const std::string& prefix) {
  auto n = std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
               .count();
  fs::path file;
  std::error_code ec;
  do {
    file = folder / Utf8Path(prefix + std::to_string(n++) + ".bmp");
  } while (fs::exists(file, ec));
  return file;
}

void RemovePicturesOfPrefix(const fs::path& folder, const std::string& prefix,
                            const std::vector<fs::path>& keep) {
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
    const std::string name = PathUtf8(e.path().filename());
    if (!name.starts_with(prefix) || !name.ends_with(".bmp") ||
        std::find(keep.begin(), keep.end(), e.path()) != keep.end()) {
      continue;
    }
    std::error_code ignored;
    fs::remove(e.path(), ignored);
  }
}

std::string HandOverPath(const std::string& path) {
  return HandOverPaths({path}).front();
}

}  // namespace tapestra
