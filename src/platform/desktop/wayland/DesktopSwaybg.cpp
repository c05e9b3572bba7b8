// wlroots compositors other than sway keep no wallpaper of their own: swaybg draws it on the
// background layer, one process of ours per output, replaced at each change and ended with us.

#include <unistd.h>

#include <QProcess>
#include <QStringList>
#include <memory>

#include "platform/desktop/DesktopBackends.h"
#include "platform/desktop/wayland/OutputBackgrounds.h"
#include "platform/desktop/wayland/SwayCommands.h"
#include "platform/desktop/wayland/WaylandOutputs.h"
#include "platform/system/EndWithParent.h"

namespace tapestra {

namespace {

constexpr int kStartTimeoutMs = 5000;
constexpr int kEndTimeoutMs = 2000;

// Waits for a process already asked to end (asked once: a second SIGTERM could interrupt its
// own clean-up), and kills it when it does not.
void AwaitEnd(QProcess& process) {
  if (process.state() == QProcess::NotRunning) return;
  if (!process.waitForFinished(kEndTimeoutMs)) {
    process.kill();
    process.waitForFinished(kEndTimeoutMs);
  }
}

class SwaybgDesktop : public OutputBackgroundDesktop {
 public:
  ~SwaybgDesktop() override { endAll(running_); }

 protected:
  // swaybg knows the outputs by the compositor's names, whatever Qt's platform sees (Xwayland's
  // XWAYLAND0 under QT_QPA_PLATFORM=xcb); a compositor that does not answer has not lost them.
  std::vector<Monitor> readMonitors() override {
    if (std::optional<std::vector<Monitor>> outputs = ReadWaylandMonitors()) outputs_ = *outputs;
    return outputs_;
  }

  // A monitor without a name (no output names from the compositor) leaves only the wildcard.
  std::vector<std::string> everyOutput() override {
    std::vector<std::string> names;
    for (const Monitor& m : monitors()) {
      if (m.name.empty()) return {"*"};
      names.push_back(m.name);
    }
    if (names.empty()) names.push_back("*");
    return names;
  }

  // The new processes start before the old ones end, so no output flashes empty between.
  bool apply(const std::vector<OutputBackground>& backgrounds) override {
    std::vector<std::unique_ptr<QProcess>> started;
    for (const OutputBackground& b : backgrounds) {
      started.push_back(start(b));
      if (!started.back()) {
        started.pop_back();
        endAll(started);
        return false;
      }
    }
    endAll(running_);
    running_ = std::move(started);
    return true;
  }

 private:
  std::unique_ptr<QProcess> start(const OutputBackground& b) {
    QStringList args;
    for (const std::string& a : SwaybgArgs(b.output, b.file, b.placement, b.colour)) {
      args << QString::fromStdString(a);
    }
    auto process = std::make_unique<QProcess>();
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setChildProcessModifier([parent = getpid()] { EndWithParent(parent); });
    process->start(QStringLiteral("swaybg"), args);
    if (!process->waitForStarted(kStartTimeoutMs)) {
      refuse("swaybg-missing", "swaybg が見つかりません。壁紙を設定できません");
      return nullptr;
    }
    return process;
  }

  static void endAll(std::vector<std::unique_ptr<QProcess>>& processes) {
    for (auto& p : processes) p->terminate();
    for (auto& p : processes) AwaitEnd(*p);
    processes.clear();
  }

  std::vector<std::unique_ptr<QProcess>> running_;
  std::vector<Monitor> outputs_;
};

}  // namespace

std::unique_ptr<Desktop> CreateSwaybgDesktop() {
  return std::make_unique<SwaybgDesktop>();
}

}  // namespace tapestra
