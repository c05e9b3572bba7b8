#pragma once

// Keeps groups in step with their kept folders while the program runs: each folder (and its
// subfolders) is watched, and a change seen there is looked at half a second later, when a copy
// or a move has usually settled. The look is a scan of the whole kept folder on a thread of its
// own, so the picture list follows the folder however the change came about (a rename is a
// removal and an addition). At start every kept folder is looked at once, for what changed while
// the program was not running. Where the system's limit on watches is reached, the folders are
// looked at every few minutes instead, and stderr says so once.

#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "library/FolderScan.h"
#include "library/PictureDatabase.h"

namespace tapestra {

class FolderKeeper final : public QObject {
 public:
  // groupChanged is told of each group whose pictures the keeper added or removed.
  FolderKeeper(PictureDatabase& db, std::function<void(RowId category)> groupChanged,
               QObject* parent = nullptr);
  ~FolderKeeper() override;

  // Reads the kept folders from the library, watches them and looks at each of them once.
  void Start();
  // The library's kept folders changed (a folder kept or forgotten, a group deleted).
  void Reload() { Start(); }
  // Looks at every kept folder again now.
  void SyncAll();

  // A look is waiting or running.
  bool busy() const { return scan_ != nullptr || !pending_.empty() || settle_.isActive(); }
  // The folders being watched now.
  QStringList watchedFolders() const { return watcher_.directories(); }
  bool watchLimitReached() const { return limitReached_; }

  // How long a change settles before the look; how often folders are looked at without watches.
  static constexpr int kSettleMs = 500;
  static constexpr int kRescanMs = 3 * 60 * 1000;

 private:
  void queue(RowId folderId);
  void startNext();
  void poll();
  void finish();
  void watch(const std::vector<std::string>& folders);
  void folderChanged(const QString& path);

  PictureDatabase& db_;
  std::function<void(RowId)> groupChanged_;
  std::vector<KeptFolder> folders_;
  std::deque<RowId> pending_;  // kept folders' ids, each at most once
  std::set<RowId> changed_;    // seen changing while settling
  std::unique_ptr<FolderScan> scan_;
  KeptFolder scanned_;
  std::vector<std::string> found_;
  int shortRetries_ = 0;
  QFileSystemWatcher watcher_;
  QTimer settle_;
  QTimer poll_;
  QTimer rescan_;
  QTimer retry_;
  bool limitReached_ = false;
  bool limitSaid_ = false;
};

}  // namespace tapestra
