#include "imaging/ChangePreparer.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "imaging/Composer.h"
#include "platform/desktop/RecordingDesktop.h"
#include "platform/system/ThreadPriority.h"
#include "platform/system/Utf8Path.h"

namespace tapestra {

namespace {

void RemoveFolder(const std::string& folder) {
  std::error_code ec;
  std::filesystem::remove_all(Utf8Path(folder), ec);
}

}  // namespace

std::optional<FileStamp> StampOf(const std::string& fileName) {
  std::error_code ec;
  const std::filesystem::path path = Utf8Path(fileName);
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) return std::nullopt;
  const auto written = std::filesystem::last_write_time(path, ec);
  if (ec) return std::nullopt;
  return FileStamp{size, static_cast<std::int64_t>(written.time_since_epoch().count())};
}

std::optional<PreparedChange> PrepareChange(const ChangeKey& key, const Settings& settings,
                                            const std::string& folder,
                                            const std::atomic<bool>* cancel) {
  if (key.files.empty()) return std::nullopt;
  // Stamped again before decoding: a file rewritten since the key was made has another key.
  for (std::size_t i = 0; i < key.files.size(); ++i) {
    if (!key.stamps[i] || StampOf(key.files[i]) != key.stamps[i] ||
        WallpaperComposer::WhyNotShowable(key.files[i])) {
      return std::nullopt;
    }
  }
  std::error_code ec;
  const std::filesystem::path where = Utf8Path(folder);
  std::filesystem::create_directories(where, ec);
  if (ec) return std::nullopt;

  // The desktop as the key describes it, keeping every call instead of making it.
  RecordingDesktop desktop(key.monitors);
  desktop.setPicturePerMonitor(key.picturePerMonitor);
  desktop.setInitialBackground(key.desktopColour);
  Settings own = settings;
  own.OriginalFile = PathUtf8(where / Utf8Path(settings.OriginalFile).filename());
  WallpaperComposer composer(own, desktop);
  composer.setFastPipeline(key.fastPipeline);
  composer.setCancel(cancel);
  const bool made = key.perMonitor ? composer.ChangeWallpapers(key.files)
                                   : composer.ChangeWallpaper(key.files[0]);
  const bool cancelled = cancel != nullptr && cancel->load();
  if (!made || cancelled || composer.LastPictureUndecodable()) {
    RemoveFolder(folder);
    return std::nullopt;
  }
  PreparedChange prepared;
  prepared.key = key;
  prepared.calls = desktop.takeMade();
  prepared.folder = PathUtf8(where);
  prepared.handedFile = composer.HandedFile();
  prepared.backgroundColor = own.BackgroundColor;
  prepared.wallPaperStyle = own.WallPaperStyle;
  return prepared;
}

void DiscardPrepared(const PreparedChange& prepared) {
  RemoveFolder(prepared.folder);
}

ChangePreparer::ChangePreparer(std::string folder) : folder_(std::move(folder)) {
  RemoveFolder(folder_);
}

ChangePreparer::~ChangePreparer() {
  {
    std::lock_guard<std::mutex> hold(mutex_);
    stopping_ = true;
    cancelRunning_ = true;
    pending_.reset();
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
  RemoveFolder(folder_);
}

void ChangePreparer::Prepare(const ChangeKey& key, const Settings& settings) {
  {
    std::lock_guard<std::mutex> hold(mutex_);
    if (ready_ && ready_->key == key) return;
    if (pending_ && pending_->key == key) return;
    if (!pending_ && running_ && *running_ == key && !cancelRunning_) return;
    DropLocked();
    // A folder of its own per change: one given up may still be written while the next begins.
    pending_ = Job{key, settings, PathUtf8(Utf8Path(folder_) / std::to_string(++jobs_))};
    if (!thread_.joinable()) {
      try {
        thread_ = std::thread([this] { Run(); });
      } catch (const std::system_error&) {
        pending_.reset();  // no thread: every change is made at once, as without preparing
        return;
      }
    }
  }
  wake_.notify_all();
}

std::optional<PreparedChange> ChangePreparer::Take(const ChangeKey& key) {
  std::lock_guard<std::mutex> hold(mutex_);
  std::optional<PreparedChange> taken;
  if (ready_ && ready_->key == key) taken = std::exchange(ready_, std::nullopt);
  DropLocked();
  return taken;
}

void ChangePreparer::Drop() {
  std::lock_guard<std::mutex> hold(mutex_);
  DropLocked();
}

void ChangePreparer::DropLocked() {
  if (ready_) DiscardPrepared(*ready_);
  ready_.reset();
  pending_.reset();
  if (running_) cancelRunning_ = true;
}

void ChangePreparer::WaitUntilIdle() {
  std::unique_lock<std::mutex> hold(mutex_);
  idle_.wait(hold, [this] { return !pending_ && !running_; });
}

void ChangePreparer::Run() {
  LowerCurrentThreadPriority();
  std::unique_lock<std::mutex> hold(mutex_);
  for (;;) {
    wake_.wait(hold, [this] { return stopping_ || pending_; });
    if (stopping_) break;
    Job job = std::move(*pending_);
    pending_.reset();
    running_ = job.key;
    cancelRunning_ = false;
    hold.unlock();
    std::optional<PreparedChange> made =
        PrepareChange(job.key, job.settings, job.folder, &cancelRunning_);
    hold.lock();
    running_.reset();
    if (made && !cancelRunning_ && !stopping_) {
      ready_ = std::move(made);
    } else if (made) {
      DiscardPrepared(*made);
    }
    idle_.notify_all();
  }
  idle_.notify_all();
}

}  // namespace tapestra
