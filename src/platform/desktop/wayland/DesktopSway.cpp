// sway keeps a background per output in its output configuration and draws it with its own
// swaybg; we change that configuration through sway's IPC socket. The socket rather than
// swaymsg: one connection for a change of several outputs, and an answer per command that
// says what sway refused.

#include <memory>

#include "platform/desktop/DesktopBackends.h"
#include "platform/desktop/WarnOnce.h"
#include "platform/desktop/wayland/OutputBackgrounds.h"
#include "platform/desktop/wayland/SwayIpc.h"

namespace tapestra {

namespace {

class SwayDesktop : public OutputBackgroundDesktop {
 public:
  std::vector<Monitor> monitors() override {
    const std::optional<std::string> answer = ask(SwayIpcType::GetOutputs, {});
    return answer ? ParseSwayOutputs(*answer) : std::vector<Monitor>{};
  }

 protected:
  // The wildcard also reaches the outputs that appear later.
  std::vector<std::string> everyOutput() override { return {"*"}; }

  bool apply(const std::vector<OutputBackground>& backgrounds) override {
    std::string commands;
    for (const OutputBackground& b : backgrounds) {
      const auto command = SwayBackgroundCommand(b.output, b.file, b.placement, b.colour);
      if (!command) {
        WarnOnce(warnedName_, "sway's commands cannot carry the output " + b.output +
                                  " or the file name " + b.file);
        return false;
      }
      // sway runs commands separated by ";" one after the other and answers for each.
      commands += (commands.empty() ? "" : "; ") + *command;
    }
    const std::optional<std::string> answer = ask(SwayIpcType::RunCommand, commands);
    if (!answer) return false;
    const std::string error = SwayCommandError(*answer);
    if (!error.empty()) WarnOnce(warnedRefused_, "sway refused the wallpaper: " + error);
    return error.empty();
  }

 private:
  std::optional<std::string> ask(SwayIpcType type, const std::string& payload) {
    if (socket_.empty()) socket_ = FindSwaySocket();
    SwayIpc ipc(socket_);
    if (!ipc.connected()) {
      // sway restarted under a new socket name, or SWAYSOCK is stale.
      socket_ = FindSwaySocket();
      if (auto again = SwayIpc(socket_); again.connected()) return again.request(type, payload);
      WarnOnce(warnedSocket_, "sway's IPC socket cannot be reached; the wallpaper cannot be set");
      return std::nullopt;
    }
    std::optional<std::string> answer = ipc.request(type, payload);
    if (!answer) WarnOnce(warnedSilent_, "sway did not answer in time");
    return answer;
  }

  std::string socket_;
  bool warnedSocket_ = false, warnedSilent_ = false, warnedRefused_ = false, warnedName_ = false;
};

}  // namespace

std::unique_ptr<Desktop> CreateSwayDesktop() {
  return std::make_unique<SwayDesktop>();
}

}  // namespace tapestra
