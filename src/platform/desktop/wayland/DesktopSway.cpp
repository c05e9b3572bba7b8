// sway keeps a background per output in its output configuration and draws it with its own
// swaybg; we change that configuration through sway's IPC socket. The socket rather than
// swaymsg: one connection for a change of several outputs, and an answer per command that
// says what sway refused.

#include <memory>

#include "platform/desktop/DesktopBackends.h"
#include "platform/desktop/wayland/OutputBackgrounds.h"
#include "platform/desktop/wayland/SwayIpc.h"

namespace tapestra {

namespace {

class SwayDesktop : public OutputBackgroundDesktop {
 protected:
  std::vector<Monitor> readMonitors() override {
    const std::optional<std::string> answer = ask(SwayIpcType::GetOutputs, {});
    return answer ? ParseSwayOutputs(*answer) : std::vector<Monitor>{};
  }

  // The wildcard also reaches the outputs that appear later.
  std::vector<std::string> everyOutput() override { return {"*"}; }

  bool apply(const std::vector<OutputBackground>& backgrounds) override {
    std::string commands;
    for (const OutputBackground& b : backgrounds) {
      const auto command = SwayBackgroundCommand(b.output, b.file, b.placement, b.colour);
      if (!command) {
        return refuse("sway-name", "sway のコマンドで扱えない文字が出力名 " + b.output +
                                       " かファイル名 " + b.file + " にあります");
      }
      // sway runs commands separated by ";" one after the other and answers for each.
      commands += (commands.empty() ? "" : "; ") + *command;
    }
    const std::optional<std::string> answer = ask(SwayIpcType::RunCommand, commands);
    if (!answer) return false;
    const std::string error = SwayCommandError(*answer);
    return error.empty() || refuse("sway-refused", "sway が壁紙を設定しませんでした: " + error);
  }

 private:
  std::optional<std::string> ask(SwayIpcType type, const std::string& payload) {
    if (socket_.empty()) socket_ = FindSwaySocket();
    SwayIpc ipc(socket_);
    if (!ipc.connected()) {
      // sway restarted under a new socket name, or SWAYSOCK is stale.
      socket_ = FindSwaySocket();
      if (auto again = SwayIpc(socket_); again.connected()) return again.request(type, payload);
      refuse("sway-socket", "sway の IPC ソケットに接続できません。壁紙を設定できません");
      return std::nullopt;
    }
    std::optional<std::string> answer = ipc.request(type, payload);
    if (!answer) refuse("sway-silent", "sway が時間内に応答しません。壁紙を設定できませんでした");
    return answer;
  }

  std::string socket_;
};

}  // namespace

std::unique_ptr<Desktop> CreateSwayDesktop() {
  return std::make_unique<SwayDesktop>();
}

}  // namespace tapestra
