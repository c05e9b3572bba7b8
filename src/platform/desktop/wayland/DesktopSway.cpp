// sway keeps a background per output in its output configuration and draws it with its own
// swaybg; we change that configuration through sway's IPC socket. The socket rather than
// swaymsg: one connection for a change of several outputs, and an answer per command that
// says what sway refused.
//
// The change is sent and the call returns; sway's answer is read when it comes, by a socket
// notifier, so a stopped or slow sway never holds the tray. What sway refused, or its silence,
// is reported late (onLateRefusal).

#include <QCoreApplication>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <cstdlib>
#include <list>
#include <memory>

#include "platform/desktop/DesktopBackends.h"
#include "platform/desktop/wayland/OutputBackgrounds.h"
#include "platform/desktop/wayland/SwayIpc.h"

namespace tapestra {

namespace {

// A run_command sent whose answer has not come yet. The context owns the notifier and the
// deadline timer, and goes when the answer has been heard.
struct PendingAnswer {
  std::unique_ptr<SwayIpc> ipc;
  QObject* context = nullptr;
};

class SwayDesktop : public OutputBackgroundDesktop {
 public:
  ~SwayDesktop() override {
    for (PendingAnswer& p : pending_) delete p.context;
  }

 protected:
  // A sway that does not answer has not lost its outputs: the last list stands.
  std::vector<Monitor> readMonitors() override {
    if (std::unique_ptr<SwayIpc> ipc = connect()) {
      if (const std::optional<std::string> answer = ipc->request(SwayIpcType::GetOutputs, {})) {
        outputs_ = ParseSwayOutputs(*answer);
      } else {
        refuse("sway-silent", "sway が時間内に応答しません。モニターの一覧を読めませんでした");
      }
    }
    return outputs_;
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
    std::unique_ptr<SwayIpc> ipc = connect();
    if (!ipc) return false;
    if (!ipc->send(SwayIpcType::RunCommand, commands)) return refuseSilence();
    // Without an event loop (the tools, the end-to-end test) the answer is awaited here.
    if (QCoreApplication::instance() == nullptr) {
      const std::optional<std::string> answer = ipc->awaitAnswer();
      if (!answer) return refuseSilence();
      const std::string error = SwayCommandError(*answer);
      return error.empty() || refuse("sway-refused", RefusedMessage(error));
    }
    hearLater(std::move(ipc));
    return true;
  }

 private:
  static std::string RefusedMessage(const std::string& error) {
    return "sway が壁紙を設定しませんでした: " + error;
  }
  static constexpr char kSilence[] = "sway が時間内に応答しません。壁紙を設定できませんでした";
  bool refuseSilence() { return refuse("sway-silent", kSilence); }

  // A connection to the live socket: the one used last, else the one sway has now (it
  // restarted under a new name, or SWAYSOCK is stale).
  std::unique_ptr<SwayIpc> connect() {
    if (!socket_.empty()) {
      if (auto ipc = std::make_unique<SwayIpc>(socket_); ipc->connected()) return ipc;
    }
    socket_ = FindSwaySocket();
    if (!socket_.empty()) {
      if (auto ipc = std::make_unique<SwayIpc>(socket_); ipc->connected()) return ipc;
    }
    const char* named = std::getenv("SWAYSOCK");
    refuse("sway-socket", std::string("sway の IPC ソケット（SWAYSOCK=") +
                              (named != nullptr ? named : "") +
                              "）に接続できません。壁紙を設定できません");
    return nullptr;
  }

  void hearLater(std::unique_ptr<SwayIpc> ipc) {
    auto* context = new QObject;
    auto* notifier = new QSocketNotifier(ipc->fd(), QSocketNotifier::Read, context);
    auto* timer = new QTimer(context);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    const auto it = pending_.insert(pending_.end(), {std::move(ipc), context});
    const auto hear = [this, it, notifier, timer] {
      // Off while reading: a failed read closes the socket under the notifier.
      notifier->setEnabled(false);
      const SwayIpc::Progress progress = it->ipc->readAvailable();
      if (progress == SwayIpc::Progress::Waiting) {
        notifier->setEnabled(true);
        // A timer may fire a little early: then it waits for the rest.
        if (!timer->isActive()) timer->start(static_cast<int>(it->ipc->remaining().count()) + 1);
        return;
      }
      if (progress == SwayIpc::Progress::Failed) {
        refuseLate("sway-silent", kSilence);
      } else if (const std::string error = SwayCommandError(it->ipc->answer()); !error.empty()) {
        refuseLate("sway-refused", RefusedMessage(error));
      }
      // Heard once: neither the deadline nor a late byte comes back here.
      timer->stop();
      QObject::disconnect(notifier, nullptr, it->context, nullptr);
      QObject::disconnect(timer, nullptr, it->context, nullptr);
      it->context->deleteLater();
      pending_.erase(it);
    };
    QObject::connect(notifier, &QSocketNotifier::activated, context, hear);
    QObject::connect(timer, &QTimer::timeout, context, hear);
    timer->start(static_cast<int>(it->ipc->remaining().count()) + 1);
  }

  std::string socket_;
  std::vector<Monitor> outputs_;
  std::list<PendingAnswer> pending_;
};

}  // namespace

std::unique_ptr<Desktop> CreateSwayDesktop() {
  return std::make_unique<SwayDesktop>();
}

}  // namespace tapestra
