#include "platform/system/FolderEntries.h"

#include <filesystem>
#include <system_error>

#include "platform/system/Utf8Path.h"

namespace tapestra {

namespace fs = std::filesystem;

bool ListFolder(const std::string& path, std::vector<FolderEntry>& entries) {
  entries.clear();
  std::error_code ec;
  fs::directory_iterator it(Utf8Path(path), fs::directory_options::skip_permission_denied, ec);
  if (ec) return false;
  for (const fs::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) return true;  // what was listed so far
    const fs::directory_entry& entry = *it;
    std::error_code kind;
    // The kinds come from the listing itself where the system gives them (no stat per file).
    if (entry.is_symlink(kind)) {
      if (entry.is_regular_file(kind))
        entries.push_back({PathUtf8(entry.path().filename()), false});
    } else if (entry.is_directory(kind)) {
      entries.push_back({PathUtf8(entry.path().filename()), true});
    } else if (entry.is_regular_file(kind)) {
      entries.push_back({PathUtf8(entry.path().filename()), false});
    }
  }
  return true;
}

bool IsFolder(const std::string& path) {
  std::error_code ec;
  return fs::is_directory(Utf8Path(path), ec);
}

}  // namespace tapestra

namespace tapestra {

std::int64_t FileSizeOf(const std::string& path) {
  std::error_code ec;
  const auto p = Utf8Path(path);
  if (!std::filesystem::is_regular_file(p, ec)) return -1;
  const auto size = std::filesystem::file_size(p, ec);
  return ec ? -1 : static_cast<std::int64_t>(size);
}

}  // namespace tapestra
