#pragma once
// What the desktop backends' tests share: an environment variable set for one test, the
// application object Qt's screens, D-Bus and socket notifiers need, and stand-in commands.

#include <QGuiApplication>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/TempDir.h"

namespace tapestra::test {

// Sets an environment variable (nullptr: unsets it) until the end of the scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// The program's one application object, on the offscreen platform.
inline void EnsureGuiApp() {
  if (QGuiApplication::instance() == nullptr) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "desktop_tests";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
  }
}

// Runs the event loop until done() or, failing that, for at most ten seconds.
template <typename Done>
bool ProcessEventsUntil(Done done) {
  for (int i = 0; i < 2000 && !done(); ++i) {
    QCoreApplication::processEvents();
    if (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return done();
}

// Puts an executable stand-in for a desktop command first on PATH; it appends its
// arguments, one per line, and a blank line per call to <dir>/log.
class FakeCommand {
 public:
  FakeCommand(const std::string& name, const std::string& output)
      : path_("PATH", (dir_.path().string() + ":" + std::getenv("PATH")).c_str()) {
    const std::filesystem::path script = dir_.path() / name;
    std::ofstream(script) << "#!/bin/sh\n"
                             "for a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '"
                          << log().string()
                          << "'\n"
                             "echo >> '"
                          << log().string() << "'\nprintf '%s' '" << output << "'\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  }
  std::filesystem::path log() const { return dir_.path() / "log"; }
  // The calls so far, each as its arguments joined by spaces.
  std::vector<std::string> calls() const {
    std::vector<std::string> out;
    std::istringstream in(ReadFile(log()));
    std::string line, call;
    while (std::getline(in, line)) {
      if (line.empty()) {
        out.push_back(call);
        call.clear();
      } else {
        call += (call.empty() ? "" : " ") + line;
      }
    }
    return out;
  }

 private:
  TempDir dir_;
  ScopedEnv path_;
};

}  // namespace tapestra::test
