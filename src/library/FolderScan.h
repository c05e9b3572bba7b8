#pragma once

// The pictures of a folder (and of its subfolders), found by their content and listed in name
// order, for adding a folder to a group and for keeping a group in step with one. The walk runs
// on a thread of its own, so that a folder on a slow disk does not stop the program; the caller
// takes what was found in batches and may cancel. No Qt.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_set>
#include <vector>

#include "platform/system/FolderEntries.h"

namespace tapestra {

// Name order as a person reads it: runs of digits by their value ("img2" before "img10"),
// letters without regard to ASCII case; names equal so far by their bytes.
bool NameLess(std::string_view a, std::string_view b);

// folder + "/" + name (no doubled separator).
std::string JoinPath(const std::string& folder, const std::string& name);

// Whether path names a file in folder (or, with subfolders, anywhere below it).
bool InFolder(const std::string& path, const std::string& folder, bool subfolders);

struct ScanOptions {
  std::string root;
  bool subfolders = true;
  // Files already known to be pictures (a group's own): found without being read again.
  std::unordered_set<std::string> known;
  // Empty: LooksLikePicture and ListFolder, the platform's.
  std::function<bool(const std::string& path)> isPicture;
  std::function<bool(const std::string& path, std::vector<FolderEntry>& entries)> list;
};

struct ScanResult {
  std::vector<std::string> pictures;    // in name order (empty when taken in batches)
  std::vector<std::string> folders;     // every folder read, the root first
  std::vector<std::string> unreadable;  // folders seen that could not be read
  bool rootRead = false;
  bool cancelled = false;
  // Files too short to tell what they are: perhaps still being written (a copy has just begun).
  int shortFiles = 0;
};

// The walk itself, on the caller's thread: each folder's entries in name order, files and
// subfolders alike, names beginning with a dot (hidden) left out. found (when given) is told of
// each picture as it is found, instead of collecting them in the result.
ScanResult ScanFolder(const ScanOptions& options, const std::atomic<bool>* cancel = nullptr,
                      const std::function<void(const std::string&)>& found = {});

// What keeps a group in step with its folder after a scan: the pictures found that the group
// lacks, in name order, and the group's pictures in the folder that were not found. Nothing is
// removed after a cancelled scan or when the root could not be read (an unmounted disk must
// not empty a group), nor below a folder that could not be read.
struct FolderChanges {
  std::vector<std::string> added;
  std::vector<std::string> removed;
};
FolderChanges CompareWithGroup(const ScanResult& scan, const std::vector<std::string>& found,
                               const std::vector<std::string>& groupPaths, const ScanOptions& o);

// ScanFolder on a thread of its own, started at once; destroying it cancels and waits.
class FolderScan {
 public:
  explicit FolderScan(ScanOptions options);
  ~FolderScan();
  FolderScan(const FolderScan&) = delete;
  FolderScan& operator=(const FolderScan&) = delete;

  const ScanOptions& options() const { return options_; }
  void cancel() { cancel_ = true; }
  bool done() const { return done_; }
  // The pictures found since the last call, in name order.
  std::vector<std::string> takeFound();
  // Pictures found so far, for a progress read-out.
  int picturesFound() const { return seen_; }
  // Waits for the walk to end; then the folders read and whether it was complete.
  const ScanResult& result();

 private:
  ScanOptions options_;
  std::atomic<bool> cancel_{false};
  std::atomic<bool> done_{false};
  std::atomic<int> seen_{0};
  std::mutex mutex_;
  std::vector<std::string> found_;
  ScanResult result_;
  std::thread thread_;
};

}  // namespace tapestra
