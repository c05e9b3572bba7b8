// The sweep of temporaries a crash left behind, the same on every system: both file-replacement
// implementations name their temporaries path + "." + six letters or digits.

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/system/FileBytes.h"
#include "platform/system/Utf8Path.h"

namespace tapestra {

namespace fs = std::filesystem;

void RemoveStaleReplacements(const std::string& path) {
  const fs::path file = Utf8Path(path);
  const std::string prefix = PathUtf8(file.filename()) + ".";
  std::error_code ec;
  for (fs::directory_iterator
           it(file.parent_path().empty() ? fs::path(".") : file.parent_path(), ec),
       end;
       !ec && it != end; it.increment(ec)) {
    const std::string name = PathUtf8(it->path().filename());
    if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) continue;
    const bool suffixOk = std::all_of(
        name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(), [](char c) {
          return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        });
    std::error_code typeError;
    if (suffixOk && it->symlink_status(typeError).type() == fs::file_type::regular) {
      fs::remove(it->path(), typeError);
    }
  }
}

}  // namespace tapestra
