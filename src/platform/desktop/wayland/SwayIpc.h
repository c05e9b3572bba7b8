#pragma once
// A client of sway's IPC socket, and what its answers mean.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/desktop/Monitor.h"
#include "platform/desktop/wayland/SwayCommands.h"

namespace tapestra {

// SWAYSOCK; without it, a socket sway left for this user in XDG_RUNTIME_DIR; empty when none.
std::string FindSwaySocket();

// One connection to sway's socket; every request waits for its answer at most timeoutMs.
class SwayIpc {
 public:
  explicit SwayIpc(const std::string& socketPath, int timeoutMs = 5000);
  ~SwayIpc();
  SwayIpc(const SwayIpc&) = delete;
  SwayIpc& operator=(const SwayIpc&) = delete;

  bool connected() const { return fd_ >= 0; }
  // The answer's payload; nothing when the socket failed or sway did not answer in time (the
  // connection is then closed).
  std::optional<std::string> request(SwayIpcType type, std::string_view payload);

 private:
  bool sendAll(std::string_view bytes);
  bool receive(char* to, std::size_t count);
  void close();

  int fd_ = -1;
  int timeoutMs_;
};

// The active outputs of a get_outputs answer: the name, the rectangle in layout coordinates,
// the current mode in pixels (turned with the output), the scale; the focused output is the
// primary one (sway has none), else the first. Empty for anything that is not such an answer.
std::vector<Monitor> ParseSwayOutputs(std::string_view json);

// A run_command answer: empty when every command succeeded, else sway's first error text
// (or a word saying the answer was not understood).
std::string SwayCommandError(std::string_view json);

}  // namespace tapestra
