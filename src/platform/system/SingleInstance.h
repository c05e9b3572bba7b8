#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/system/RemoteMessages.h"

namespace tapestra {

// A per-user lock held for the life of the process; a second start finds it taken. Beside the
// lock, the holder listens (a local socket; on Windows a named pipe), so that a later start
// can ask it for something: to show its commands where no tray shows them, or one of the
// command line's requests.
class SingleInstance {
 public:
  explicit SingleInstance(const std::string& name);
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // True when this process now holds the lock; false when another one holds it.
  bool acquire();

  // In the holder, once the application object exists: each request is answered from the
  // event loop by handle. False when the channel cannot be opened (said on standard error);
  // the program runs on without it.
  using Handler = std::function<RemoteAnswer(const RemoteRequest&)>;
  bool listen(Handler handle);
  // In a later start: sends the request and returns the holder's answer. A holder that is
  // still starting has not opened its channel yet: it is tried for patience. The answer may
  // take as long as the holder needs for the work (a composition, a dialog's message box), up
  // to a minute. Nothing when no holder answered.
  std::optional<RemoteAnswer> ask(const RemoteRequest& request,
                                  std::chrono::milliseconds patience = std::chrono::seconds(1));

 private:
  // The lock and the listener, of each system's own kind.
  struct Holder;
  std::unique_ptr<Holder> holder_;
};

// How long a later start waits for the holder's answer once it has sent its request.
constexpr std::chrono::milliseconds kAnswerWait = std::chrono::seconds(60);

}  // namespace tapestra
