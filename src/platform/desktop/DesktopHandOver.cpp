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
constexpr char kLockScreenPrefix[] = "_LockScreen-";

bool AllOf(std::string_view text, bool (*is)(char)) {
  return std::all_of(text.begin(), text.end(), is);
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
bool IsLetterOrDigit(char c) {
  return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace

ComposedName ClassifyComposedName(std::string_view name, std::string_view stem,
                                  std::string_view extension) {
  if (!name.starts_with(stem)) return ComposedName::Other;
  name.remove_prefix(stem.size());
  bool monitor = false;
  if (name.starts_with('.') && !name.starts_with(extension)) {
    const std::size_t end = name.find('.', 1);
    if (end == std::string_view::npos || end == 1 || !AllOf(name.substr(1, end - 1), IsDigit)) {
      return ComposedName::Other;
    }
    name.remove_prefix(end);
    monitor = true;
  }
  if (!name.starts_with(extension)) return ComposedName::Other;
  name.remove_prefix(extension.size());
  if (name.empty()) return monitor ? ComposedName::MonitorFile : ComposedName::Composed;
  // The replacement's temporary: a dot and six letters or digits.
  return name.size() == 7 && name.front() == '.' && AllOf(name.substr(1), IsLetterOrDigit)
             ? ComposedName::Temporary
             : ComposedName::Other;
}

namespace {

// "_WallPaper.bmp" or "_WallPaper.<digits>.bmp".
bool IsComposed(const fs::path& p) {
  const ComposedName kind = ClassifyComposedName(PathUtf8(p.filename()), kComposedStem, ".bmp");
  return kind == ComposedName::Composed || kind == ComposedName::MonitorFile;
}

// A link (or copy) of the composed file under a fresh name; empty when neither can be made.
fs::path FreshCopy(const fs::path& original, const char* prefix) {
  std::error_code ec;
  const fs::path fresh = FreshPictureName(original.parent_path(), prefix);
  fs::create_hard_link(original, fresh, ec);
  if (ec) {
    ec.clear();
    fs::copy_file(original, fresh, ec);
    if (ec) return {};
  }
  return fresh;
}

std::vector<std::string> HandOverPathsAs(const std::vector<std::string>& paths,
                                         const char* prefix) {
  std::vector<std::string> out;
  std::vector<fs::path> fresh;
  for (const std::string& path : paths) {
    const fs::path original = Utf8Path(path);
    std::error_code ec;
    fs::path copy;
    if (IsComposed(original) && fs::is_regular_file(original, ec))
      copy = FreshCopy(original, prefix);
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
    RemovePicturesOfPrefix(copy.parent_path(), prefix, fresh);
  }
  return out;
}

}  // namespace

std::vector<std::string> HandOverPaths(const std::vector<std::string>& paths) {
  return HandOverPathsAs(paths, kCopyPrefix);
}

std::string LockScreenPath(const std::string& path) {
  return HandOverPathsAs({path}, kLockScreenPrefix).front();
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
