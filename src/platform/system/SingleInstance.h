#pragma once

#include <functional>
#include <memory>
#include <string>

namespace tapestra {

// A per-user lock held for the life of the process; a second start finds it taken. Beside the
// lock, the holder listens (a local socket; on Windows a named event), so that a second start
// can ask it to show its commands where no tray shows them.
class SingleInstance {
 public:
  explicit SingleInstance(const std::string& name);
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // True when this process now holds the lock; false when another one holds it.
  bool acquire();

  // In the holder, once the application object exists: secondStart runs from the event loop
  // each time a later start asks. False when the socket cannot be opened (said on standard
  // error); the program runs on without it.
  bool listen(std::function<void()> secondStart);
  // In a later start: asks the holder to show its commands. activationToken is the launcher's
  // leave to bring a window to the front (XDG_ACTIVATION_TOKEN on Wayland), handed on so that
  // the holder's window comes to the front even when it was open already. Waits a moment for
  // a holder that is still starting; false when none answers.
  bool askHolder(const std::string& activationToken = {});

 private:
  // The lock and the listener, of each system's own kind.
  struct Holder;
  std::unique_ptr<Holder> holder_;
};

}  // namespace tapestra
