#pragma once
// A client of sway's IPC socket, and what its answers mean.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/desktop/Monitor.h"
#include "platform/desktop/wayland/SwayCommands.h"

namespace tapestra {

// How long one request may take in all, from sending to the last byte of the answer.
constexpr int kSwayIpcTimeoutMs = 2000;

// The socket of the sway that runs: SWAYSOCK when sway answers there, else a socket sway left in
// XDG_RUNTIME_DIR (a stale SWAYSOCK is inherited from an earlier sway, or from a session that
// started us inside another one); empty when no sway answers anywhere.
std::string FindSwaySocket();

// One connection to sway's socket, never blocking for longer than one request's time limit:
// a stopped sway or a peer that trickles its answer byte by byte gives up at the deadline.
class SwayIpc {
 public:
  explicit SwayIpc(const std::string& socketPath, int timeoutMs = kSwayIpcTimeoutMs);
  ~SwayIpc();
  SwayIpc(const SwayIpc&) = delete;
  SwayIpc& operator=(const SwayIpc&) = delete;

  bool connected() const { return fd_ >= 0; }
  int fd() const { return fd_; }

  // Sends a request and starts its time limit; false when the socket failed (then closed).
  bool send(SwayIpcType type, std::string_view payload);
  enum class Progress { Waiting, Answered, Failed };
  // Takes what has arrived without waiting. Answered: answer() holds the payload. Failed: the
  // socket failed, the time limit passed, or what came is no answer to the request sent.
  Progress readAvailable();
  const std::string& answer() const { return answer_; }
  // The time left until the request's deadline, never negative.
  std::chrono::milliseconds remaining() const;

  // Waits for the answer to the request sent: its payload; nothing when the socket failed or
  // the time limit passed (the connection is then closed).
  std::optional<std::string> awaitAnswer();
  // send, then waits for the answer: its payload; nothing when the socket failed or sway did
  // not answer in time (the connection is then closed).
  std::optional<std::string> request(SwayIpcType type, std::string_view payload);

 private:
  bool sendAll(std::string_view bytes);
  bool waitFor(short events);
  void close();

  int fd_ = -1;
  std::chrono::milliseconds timeout_;
  std::chrono::steady_clock::time_point deadline_;
  std::uint32_t expectedType_ = 0;
  std::string received_;
  std::string answer_;
};

// The active outputs of a get_outputs answer: the name, the rectangle in layout coordinates,
// the current mode in pixels (turned with the output), the scale and the rotation; the output
// at the layout's origin is the primary one (sway has none; focus moves with the pointer, so it
// cannot be it), else the first in reading order. Empty for anything that is not such an answer.
std::vector<Monitor> ParseSwayOutputs(std::string_view json);

// A run_command answer: empty when every command succeeded, else sway's first error text
// (or a word saying the answer was not understood).
std::string SwayCommandError(std::string_view json);

}  // namespace tapestra
