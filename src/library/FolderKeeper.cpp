#include "library/FolderKeeper.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <exception>
#include <iostream>
#include <utility>

#include "platform/system/FolderEntries.h"

namespace tapestra {

namespace {

constexpr int kPollMs = 50;
// A file seen before its first bytes were written is looked at again this much later, a few
// times.
constexpr int kShortRetryMs = 2000;
constexpr int kMaxShortRetries = 5;

}  // namespace

FolderKeeper::FolderKeeper(PictureDatabase& db, std::function<void(RowId)> groupChanged,
                           QObject* parent)
    : QObject(parent), db_(db), groupChanged_(std::move(groupChanged)) {
  settle_.setSingleShot(true);
  settle_.setInterval(kSettleMs);
  poll_.setInterval(kPollMs);
  rescan_.setInterval(kRescanMs);
  retry_.setSingleShot(true);
  retry_.setInterval(kShortRetryMs);
  connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &FolderKeeper::folderChanged);
  connect(&settle_, &QTimer::timeout, this, [this] {
    for (const RowId id : changed_) queue(id);
    changed_.clear();
    startNext();
  });
  connect(&poll_, &QTimer::timeout, this, &FolderKeeper::poll);
  connect(&rescan_, &QTimer::timeout, this, &FolderKeeper::SyncAll);
  connect(&retry_, &QTimer::timeout, this, [this] {
    if (scanned_.id != 0) queue(scanned_.id);
    startNext();
  });
}

FolderKeeper::~FolderKeeper() = default;

void FolderKeeper::Start() {
  try {
    folders_ = db_.KeptFolders();
  } catch (const std::exception& e) {
    std::cerr << "tapestra: kept folders cannot be read: " << e.what() << std::endl;
    folders_.clear();
  }
  if (!watcher_.directories().isEmpty()) watcher_.removePaths(watcher_.directories());
  pending_.erase(std::remove_if(pending_.begin(), pending_.end(),
                                [this](RowId id) {
                                  return std::none_of(
                                      folders_.begin(), folders_.end(),
                                      [id](const KeptFolder& f) { return f.id == id; });
                                }),
                 pending_.end());
  if (folders_.empty()) rescan_.stop();
  SyncAll();
}

void FolderKeeper::SyncAll() {
  for (const KeptFolder& folder : folders_) queue(folder.id);
  startNext();
}

void FolderKeeper::queue(RowId folderId) {
  if (std::find(pending_.begin(), pending_.end(), folderId) == pending_.end()) {
    pending_.push_back(folderId);
  }
}

void FolderKeeper::folderChanged(const QString& path) {
  const std::string changed = path.toStdString();
  for (const KeptFolder& folder : folders_) {
    if (changed == folder.path || InFolder(changed, folder.path, folder.subfolders)) {
      changed_.insert(folder.id);
    }
  }
  // Not restarted by every event: a long copy must not put the look off for good.
  if (!changed_.empty() && !settle_.isActive()) settle_.start();
}

void FolderKeeper::startNext() {
  if (scan_ != nullptr) return;
  while (!pending_.empty()) {
    const RowId id = pending_.front();
    pending_.pop_front();
    const auto it = std::find_if(folders_.begin(), folders_.end(),
                                 [id](const KeptFolder& f) { return f.id == id; });
    if (it == folders_.end()) continue;
    scanned_ = *it;
    ScanOptions options;
    options.root = scanned_.path;
    options.subfolders = scanned_.subfolders;
    try {
      const std::vector<std::string> held = db_.GroupPaths(scanned_.categoryId);
      options.known.insert(held.begin(), held.end());
    } catch (const std::exception&) {
      // Without the group's paths every file is read: slower, not wrong.
    }
    found_.clear();
    scan_ = std::make_unique<FolderScan>(std::move(options));
    poll_.start();
    return;
  }
}

void FolderKeeper::poll() {
  if (scan_ == nullptr) {
    poll_.stop();
    return;
  }
  std::vector<std::string> batch = scan_->takeFound();
  found_.insert(found_.end(), std::make_move_iterator(batch.begin()),
                std::make_move_iterator(batch.end()));
  if (scan_->done()) finish();
}

void FolderKeeper::finish() {
  poll_.stop();
  std::vector<std::string> batch = scan_->takeFound();
  found_.insert(found_.end(), std::make_move_iterator(batch.begin()),
                std::make_move_iterator(batch.end()));
  const ScanResult result = scan_->result();
  const ScanOptions options = scan_->options();
  scan_.reset();
  try {
    // The group is read again now: the user may have edited it while the scan ran.
    const FolderChanges changes =
        CompareWithGroup(result, found_, db_.GroupPaths(scanned_.categoryId), options);
    const int added = db_.AppendPicturesTo(scanned_.categoryId, changes.added);
    const int removed = db_.RemovePicturesFrom(scanned_.categoryId, changes.removed);
    if ((added > 0 || removed > 0) && groupChanged_) groupChanged_(scanned_.categoryId);
  } catch (const std::exception& e) {
    std::cerr << "tapestra: the pictures of " << scanned_.path
              << " cannot be brought in step: " << e.what() << std::endl;
  }
  found_.clear();
  watch(result.rootRead ? result.folders : std::vector<std::string>{scanned_.path});
  // A folder that is not there now (a disk not mounted) cannot be watched: it is looked for
  // again from time to time.
  if (!result.rootRead && !rescan_.isActive()) rescan_.start();
  if (result.shortFiles > 0 && shortRetries_ < kMaxShortRetries) {
    ++shortRetries_;
    retry_.start();
  } else if (result.shortFiles == 0) {
    shortRetries_ = 0;
  }
  startNext();
}

void FolderKeeper::watch(const std::vector<std::string>& folders) {
  QStringList wanted;
  const QStringList watched = watcher_.directories();
  for (const std::string& folder : folders) {
    const QString path = QString::fromStdString(folder);
    if (!watched.contains(path) && QFileInfo(path).isDir()) wanted << path;
  }
  if (wanted.isEmpty()) return;
  const QStringList failed = watcher_.addPaths(wanted);
  // A folder that is still there and cannot be watched: the system's limit on watches.
  const bool limit = std::any_of(failed.begin(), failed.end(),
                                 [](const QString& path) { return QFileInfo(path).isDir(); });
  if (!limit) return;
  limitReached_ = true;
  if (!rescan_.isActive()) rescan_.start();
  if (!limitSaid_) {
    limitSaid_ = true;
    std::cerr << "tapestra: the system's limit on watched folders is reached; kept folders are "
                 "looked at every "
              << kRescanMs / 60000
              << " minutes instead (raise fs.inotify.max_user_watches to see changes at once)"
              << std::endl;
  }
}

}  // namespace tapestra
