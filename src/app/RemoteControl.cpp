#include "app/RemoteControl.h"

#include <iostream>
#include <thread>

#include "app/UnitMain.h"
#include "core/Scheduler.h"
#include "platform/desktop/Desktop.h"
#include "platform/system/ChildProcess.h"
#include "platform/system/CommandLine.h"
#include "platform/system/SingleInstance.h"

namespace tapestra {
namespace {

using namespace std::chrono_literals;

// A program started by us needs a while before it listens: its library, its first change.
constexpr auto kStartPatience = 30s;
// The holder ends after its answer; saving the configuration and closing the windows follow.
constexpr auto kEndWait = 30s;

bool Running(const std::string& lockName) {
  SingleInstance probe(lockName);
  return !probe.acquire();
}

bool EndedWithin(const std::string& lockName, std::chrono::milliseconds wait) {
  for (auto waited = 0ms; waited < wait; waited += 100ms) {
    if (!Running(lockName)) return true;
    std::this_thread::sleep_for(100ms);
  }
  return !Running(lockName);
}

StatusReport Status(TFormMain& main, Desktop& desktop) {
  const AppCore& core = main.core();
  StatusReport report;
  const std::vector<Monitor> monitors = InReadingOrder(desktop.monitors());
  const std::vector<std::string>& perMonitor = core.CurrentPictures();
  const Monitor* primary = PrimaryMonitor(monitors);
  for (std::size_t i = 0; i < monitors.size(); ++i) {
    const std::string& picture =
        perMonitor.empty() ? core.settings().CurrentPicture : perMonitor[i % perMonitor.size()];
    report.monitors.push_back({monitors[i].name, picture, &monitors[i] == primary});
  }
  if (monitors.empty()) report.monitors.push_back({"", core.settings().CurrentPicture, true});
  report.autoChange = core.menu().PM_Auto;
  if (report.autoChange && DecidingMode(core.settings()) != TimingMode::None)
    report.nextChange = core.NextChangeTime();
  return report;
}

}  // namespace

int AskRunningProgram(const std::string& lockName, const std::string& program,
                      RemoteRequest request) {
  if (request.command == RemoteCommand::Show) request.file = AbsoluteFile(request.file);
  std::chrono::milliseconds patience = 2s;
  if (!Running(lockName)) {
    if (request.command == RemoteCommand::Status || request.command == RemoteCommand::Quit) {
      std::cerr << "tapestra: Tapestra is not running\n";
      return 1;
    }
    std::string why;
    if (StartProgram({program}, true, &why) == nullptr) {
      std::cerr << "tapestra: cannot start " << program << ": " << why << "\n";
      return 1;
    }
    patience = kStartPatience;
  }
  const std::optional<RemoteAnswer> answer = SingleInstance(lockName).ask(request, patience);
  if (!answer) {
    std::cerr << "tapestra: the running Tapestra did not answer\n";
    return 1;
  }
  if (!answer->done) {
    std::cerr << "tapestra: " << answer->text << "\n";
    return 1;
  }
  std::cout << answer->text << std::flush;
  if (request.command == RemoteCommand::Quit && !EndedWithin(lockName, kEndWait)) {
    std::cerr << "tapestra: Tapestra has not ended yet\n";
    return 1;
  }
  return 0;
}

RemoteAnswer CarryOut(TFormMain& main, Desktop& desktop, const RemoteRequest& request) {
  AppCore& core = main.core();
  switch (request.command) {
    case RemoteCommand::ShowCommands:
      main.SecondStart();
      break;
    case RemoteCommand::Next:
    case RemoteCommand::Previous:
      if (core.Pictures().empty()) return {false, "the rotation has no pictures to show"};
      if (request.command == RemoteCommand::Next) {
        main.PM_NextClick();
      } else {
        main.PM_PrevClick();
      }
      break;
    case RemoteCommand::Pause:
    case RemoteCommand::Resume:
      if (core.menu().PM_Auto != (request.command == RemoteCommand::Resume)) main.PM_AutoClick();
      break;
    case RemoteCommand::Show:
      if (const auto why = core.changer().WhyNotShowable(request.file)) {
        return {false, (*why == ChangeResult::Missing ? "no such file: "
                                                      : "not a picture Tapestra reads: ") +
                           request.file};
      }
      // As 壁紙読込 does: the picture stays until the automatic change is switched on again.
      core.LoadWallpaperByHand(request.file);
      main.showMenuState();
      break;
    case RemoteCommand::Calendar:
      if (core.menu().PM_Show_Calendar != request.on) main.PM_Show_CalendarClick();
      break;
    case RemoteCommand::Clock:
      if (core.menu().PM_Show_Clock != request.on) main.PM_Show_ClockClick();
      break;
    case RemoteCommand::Status: {
      const StatusReport report = Status(main, desktop);
      return {true, request.json ? StatusJson(report) : StatusText(report)};
    }
    case RemoteCommand::Quit:
      main.PM_ExitClick();
      break;
  }
  return {};
}

}  // namespace tapestra
