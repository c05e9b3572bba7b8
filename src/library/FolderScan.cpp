#include "library/FolderScan.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "platform/picture/PictureDecoder.h"

namespace tapestra {

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

char Lower(char c) {
  return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// Compares two runs of digits by value: leading zeros dropped, then length, then digits.
int CompareNumbers(std::string_view a, std::string_view b) {
  const auto strip = [](std::string_view s) {
    const std::size_t first = s.find_first_not_of('0');
    return first == std::string_view::npos ? std::string_view() : s.substr(first);
  };
  const std::string_view x = strip(a), y = strip(b);
  if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
  const int c = x.compare(y);
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

std::string_view DigitRun(std::string_view s, std::size_t at) {
  std::size_t end = at;
  while (end < s.size() && IsDigit(s[end])) ++end;
  return s.substr(at, end - at);
}

void Walk(const ScanOptions& o, const std::string& folder, const std::atomic<bool>* cancel,
          const std::function<void(const std::string&)>& found, ScanResult& result,
          std::vector<FolderEntry>& entries) {
  if (cancel != nullptr && *cancel) {
    result.cancelled = true;
    return;
  }
  const bool listed = o.list ? o.list(folder, entries) : ListFolder(folder, entries);
  if (!listed) {
    result.unreadable.push_back(folder);
    return;
  }
  if (result.folders.empty()) result.rootRead = true;
  result.folders.push_back(folder);
  std::vector<FolderEntry> sorted = std::move(entries);
  std::sort(sorted.begin(), sorted.end(),
            [](const FolderEntry& a, const FolderEntry& b) { return NameLess(a.name, b.name); });
  for (const FolderEntry& entry : sorted) {
    if (entry.name.empty() || entry.name[0] == '.') continue;
    if (cancel != nullptr && *cancel) {
      result.cancelled = true;
      return;
    }
    const std::string path = JoinPath(folder, entry.name);
    if (entry.folder) {
      if (o.subfolders) Walk(o, path, cancel, found, result, entries);
      if (result.cancelled) return;
      continue;
    }
    const bool picture =
        o.known.count(path) > 0 || (o.isPicture ? o.isPicture(path) : LooksLikePicture(path));
    if (!picture) {
      // A copy into the folder is seen when the file appears, perhaps before its first bytes.
      constexpr std::int64_t kShort = 64;
      if (FileSizeOf(path) < kShort) ++result.shortFiles;
      continue;
    }
    if (found) {
      found(path);
    } else {
      result.pictures.push_back(path);
    }
  }
}

}  // namespace

bool NameLess(std::string_view a, std::string_view b) {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (IsDigit(a[i]) && IsDigit(b[j])) {
      const std::string_view x = DigitRun(a, i), y = DigitRun(b, j);
      if (const int c = CompareNumbers(x, y); c != 0) return c < 0;
      i += x.size();
      j += y.size();
      continue;
    }
    const char x = Lower(a[i]), y = Lower(b[j]);
    if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    ++i;
    ++j;
  }
  if ((i < a.size()) != (j < b.size())) return j < b.size();
  return a < b;  // "img01" and "img1", "A" and "a": never equal unless the same bytes
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  if (!folder.empty() && folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

bool InFolder(const std::string& path, const std::string& folder, bool subfolders) {
  const std::string prefix = JoinPath(folder, "");
  if (path.size() <= prefix.size() || path.compare(0, prefix.size(), prefix) != 0) return false;
  return subfolders || path.find('/', prefix.size()) == std::string::npos;
}

ScanResult ScanFolder(const ScanOptions& options, const std::atomic<bool>* cancel,
                      const std::function<void(const std::string&)>& found) {
  ScanResult result;
  std::vector<FolderEntry> entries;
  Walk(options, options.root, cancel, found, result, entries);
  return result;
}

FolderChanges CompareWithGroup(const ScanResult& scan, const std::vector<std::string>& found,
                               const std::vector<std::string>& groupPaths, const ScanOptions& o) {
  FolderChanges changes;
  const std::unordered_set<std::string> inGroup(groupPaths.begin(), groupPaths.end());
  for (const std::string& path : found) {
    if (inGroup.count(path) == 0) changes.added.push_back(path);
  }
  if (scan.cancelled || !scan.rootRead) return changes;
  const std::unordered_set<std::string> present(found.begin(), found.end());
  for (const std::string& path : groupPaths) {
    if (!InFolder(path, o.root, o.subfolders) || present.count(path) > 0) continue;
    const bool belowUnreadable =
        std::any_of(scan.unreadable.begin(), scan.unreadable.end(),
                    [&](const std::string& folder) { return InFolder(path, folder, true); });
    if (!belowUnreadable) changes.removed.push_back(path);
  }
  return changes;
}

FolderScan::FolderScan(ScanOptions options) : options_(std::move(options)) {
  thread_ = std::thread([this] {
    ScanResult result;
    try {
      result = ScanFolder(options_, &cancel_, [this](const std::string& path) {
        ++seen_;
        const std::lock_guard<std::mutex> lock(mutex_);
        found_.push_back(path);
      });
    } catch (...) {
      result.cancelled = true;  // out of memory: treat as incomplete, remove nothing
    }
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      result_ = std::move(result);
    }
    done_ = true;
  });
}

FolderScan::~FolderScan() {
  cancel_ = true;
  if (thread_.joinable()) thread_.join();
}

std::vector<std::string> FolderScan::takeFound() {
  const std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::string> taken;
  taken.swap(found_);
  return taken;
}

const ScanResult& FolderScan::result() {
  if (thread_.joinable()) thread_.join();
  return result_;
}

}  // namespace tapestra
