#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "core/Settings.h"
#include "imaging/PreparedChange.h"

namespace tapestra {

// Composes the change of `key` now, as the composer would make it with these settings on the
// key's monitors, without touching the desktop: the compositions are written into `folder`
// (made if missing) and the desktop calls are kept. Nothing (and the folder removed) when the
// change would not show a picture: a file missing, changed since the key was made or not
// decodable, a composition that fails, or `cancel` turned true.
std::optional<PreparedChange> PrepareChange(const ChangeKey& key, const Settings& settings,
                                            const std::string& folder,
                                            const std::atomic<bool>* cancel = nullptr);

// Removes a prepared change's compositions.
void DiscardPrepared(const PreparedChange& prepared);

// Prepares the next change on a thread of its own at the lowest priority, so that the change
// itself only hands files over. At most one change is prepared or being prepared; a new one
// replaces it. The thread starts with the first change asked for and sleeps while there is
// nothing to prepare.
class ChangePreparer {
 public:
  // `folder` holds the prepared compositions, one folder per change; what a killed run left
  // there is removed now.
  explicit ChangePreparer(std::string folder);
  // Stops the work in progress at its next step and waits for the thread.
  ~ChangePreparer();
  ChangePreparer(const ChangePreparer&) = delete;
  ChangePreparer& operator=(const ChangePreparer&) = delete;

  // Prepares the change of `key` in place of any other; nothing new when it is prepared or being
  // prepared already.
  void Prepare(const ChangeKey& key, const Settings& settings);
  // The prepared change of `key`, handed over. Anything else prepared or in progress is dropped:
  // the change is made now, and the next one is asked for after it. A change still in progress
  // is not waited for, since its thread may wait long for the processor.
  std::optional<PreparedChange> Take(const ChangeKey& key);
  // Drops what is prepared or in progress.
  void Drop();
  // Returns once nothing is in progress (for tests and benchmarks).
  void WaitUntilIdle();

 private:
  struct Job {
    ChangeKey key;
    Settings settings;
    std::string folder;
  };
  void Run();
  void DropLocked();

  std::string folder_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::optional<Job> pending_;
  std::optional<ChangeKey> running_;
  std::optional<PreparedChange> ready_;
  std::atomic<bool> cancelRunning_{false};
  bool stopping_ = false;
  unsigned jobs_ = 0;
  std::thread thread_;
};

}  // namespace tapestra
