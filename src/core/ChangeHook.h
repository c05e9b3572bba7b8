#pragma once

// The command the user has run after each change the desktop took (表示設定's
// 変更後に実行するコマンド), e.g. a colour-scheme generator fed with the new picture.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/DateTime.h"
#include "platform/system/ChildProcess.h"
#include "platform/system/Clock.h"

namespace tapestra {

// A change the desktop took: the picture of the primary monitor, the file the desktop was
// handed for it (the picture itself or our composition of it), and that monitor's name.
struct TakenChange {
  std::string picture;
  std::string handedFile;
  std::string monitor;
};

// The command text split into a program and its arguments as a desktop entry's Exec line is:
// blanks separate; "…" quotes, and inside it \" \` \$ \\ stand for the character itself (any
// other backslash is kept, so Windows paths can be quoted as they are); outside quotes the
// characters a shell would treat specially must not appear. The placeholders %f (the picture),
// %w (the file handed to the desktop), %m (the monitor) and %% (a percent sign) are checked
// here and replaced by ExpandHookArguments. A blank text gives no arguments and no error.
struct HookCommand {
  std::vector<std::string> args;
  std::string error;  // in the user's words; empty when the text is usable
};
HookCommand SplitHookCommand(std::string_view text);

// The arguments with the placeholders replaced, each value staying within its one argument.
std::vector<std::string> ExpandHookArguments(const std::vector<std::string>& args,
                                             const TakenChange& change);

// Runs the command after each change, detached, never through a shell and never twice at once:
// a change that comes while the last run still goes is kept (the latest only) and run when it
// ends. A run still going after 30 seconds is left alone: not ended, not waited for by the
// user, its end no longer judged. A command that cannot be split or started, or that ends
// with a failure, is a failure; the first one of the program's run is notified, the latest
// stands in the tooltip until a run succeeds.
class ChangeHook {
 public:
  using Starter = std::function<std::unique_ptr<RunningProgram>(
      const std::vector<std::string>& args, std::string* why)>;
  ChangeHook(Starter start, const Clock& clock);

  // After a change the desktop took: command is the setting's text now.
  void Changed(const std::string& command, const TakenChange& change);
  // Looks at the run going; starts the kept one once it has ended.
  void Poll();
  // Milliseconds until Poll should look again; -1 while nothing runs.
  int NextPollDelay() const;

  // The latest failure, for the tooltip; empty when there is none or a later run succeeded.
  const std::string& Failure() const { return failure_; }
  // The first failure of the program's run, given out once, for a notification.
  std::optional<std::string> TakeNotice();

  static constexpr double kLeaveAloneSeconds = 30;

 private:
  void start(const std::string& command, const TakenChange& change);
  void fail(std::string message);

  Starter start_;
  const Clock& clock_;
  std::unique_ptr<RunningProgram> running_;
  std::string runningProgram_;  // its first argument, for messages
  TDateTime startedAt_ = 0;
  bool leftAlone_ = false;
  struct Kept {
    std::string command;
    TakenChange change;
  };
  std::optional<Kept> kept_;
  std::string failure_;
  bool noticeGiven_ = false;
  bool noticePending_ = false;
};

}  // namespace tapestra
