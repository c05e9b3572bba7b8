#pragma once
// What the desktop backends' tests share: an environment variable set for one test, and the
// application object Qt's screens, D-Bus and socket notifiers need.

#include <QGuiApplication>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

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

}  // namespace tapestra::test
