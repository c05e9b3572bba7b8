#include "platform/system/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

extern char** environ;

namespace tapestra {
namespace {

class PosixProgram final : public RunningProgram {
 public:
  explicit PosixProgram(pid_t pid) : pid_(pid) {}

  State poll() override {
    if (state_ != State::Running) return state_;
    int status = 0;
    const pid_t ended = waitpid(pid_, &status, WNOHANG);
    if (ended == 0) return state_;
    if (ended < 0) {
      // Someone else collected it: it has ended, how is not known.
      state_ = State::Succeeded;
    } else if (WIFEXITED(status)) {
      state_ = WEXITSTATUS(status) == 0 ? State::Succeeded : State::Failed;
      how_ = "status " + std::to_string(WEXITSTATUS(status));
    } else if (WIFSIGNALED(status)) {
      state_ = State::Failed;
      how_ = "signal " + std::to_string(WTERMSIG(status));
    }
    return state_;
  }
  std::string howItEnded() const override { return how_; }

 private:
  pid_t pid_;
  State state_ = State::Running;
  std::string how_;
};

bool StandardErrorIsAPipe() {
  struct stat st {};
  return fstat(STDERR_FILENO, &st) == 0 && S_ISFIFO(st.st_mode);
}

// posix_spawn's two attribute objects, freed whichever way the start ends.
struct SpawnSetup {
  SpawnSetup() {
    posix_spawn_file_actions_init(&files);
    posix_spawnattr_init(&attributes);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attributes);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
  posix_spawn_file_actions_t files;
  posix_spawnattr_t attributes;
};

}  // namespace

std::unique_ptr<RunningProgram> StartNamedProgram(const std::vector<std::string>& args,
                                                  bool keepStandardError, std::string* why) {
  SpawnSetup setup;
  posix_spawn_file_actions_addopen(&setup.files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&setup.files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  if (!keepStandardError || StandardErrorIsAPipe())
    posix_spawn_file_actions_addopen(&setup.files, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
  // Nothing of ours beyond the three: a descriptor someone forgot to mark close-on-exec
  // would keep our lock, socket or display connection alive in the child.
  posix_spawn_file_actions_addclosefrom_np(&setup.files, STDERR_FILENO + 1);
#endif
  // Our signal handlers and blocked signals are ours; the child starts with the defaults.
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  sigdelset(&all, SIGKILL);
  sigdelset(&all, SIGSTOP);
  posix_spawnattr_setsigmask(&setup.attributes, &none);
  posix_spawnattr_setsigdefault(&setup.attributes, &all);
  short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
#ifdef POSIX_SPAWN_SETSID
  // Out of our session and terminal: a terminal closed later does not take it along.
  flags |= POSIX_SPAWN_SETSID;
#endif
  posix_spawnattr_setflags(&setup.attributes, flags);

  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int error =
      posix_spawnp(&pid, argv.front(), &setup.files, &setup.attributes, argv.data(), environ);
  if (error != 0) {
    if (why != nullptr) *why = std::strerror(error);
    return nullptr;
  }
  return std::make_unique<PosixProgram>(pid);
}

std::string OwnExecutable() {
  std::array<char, 4096> path{};
  const ssize_t length = readlink("/proc/self/exe", path.data(), path.size() - 1);
  return length > 0 ? std::string(path.data(), static_cast<std::size_t>(length)) : std::string();
}

}  // namespace tapestra
