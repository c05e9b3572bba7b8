#include "core/ChangeHook.h"

#include <utility>

namespace tapestra {
namespace {

// A desktop entry's reserved characters: an argument holding one must be quoted.
constexpr std::string_view kReserved = "\"'\\><~|&;$*?#()`\n";
// What a backslash may stand before inside quotes to mean the character itself.
constexpr std::string_view kQuotedEscapes = "\"`$\\";

constexpr int kPollWhileWatchedMs = 250;
// A run left alone is still looked at now and then, so that its end is collected.
constexpr int kPollWhileLeftAloneMs = 5000;

std::string QuoteHint(char c) {
  return c == '\n' ? std::string("改行") : std::string("記号 ") + c;
}

// Checks the placeholders of one argument; empty when they are all known.
std::string PlaceholderError(const std::string& arg) {
  for (std::size_t i = 0; i < arg.size(); ++i) {
    if (arg[i] != '%') continue;
    if (i + 1 == arg.size()) return "% の後に文字がありません (% そのものは %%)";
    const char code = arg[++i];
    if (code != 'f' && code != 'w' && code != 'm' && code != '%')
      return std::string("%") + code +
             " は使えません (%f 画像, %w 壁紙のファイル, %m モニター, %% %)";
  }
  return {};
}

}  // namespace

HookCommand SplitHookCommand(std::string_view text) {
  HookCommand command;
  std::string arg;
  bool inArgument = false;
  bool quoted = false;
  const auto error = [&](std::string why) {
    command.args.clear();
    command.error = std::move(why);
    return command;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c == '"') {
        quoted = false;
      } else if (c == '\\' && i + 1 < text.size() &&
                 kQuotedEscapes.find(text[i + 1]) != std::string_view::npos) {
        arg += text[++i];
      } else {
        arg += c;
      }
    } else if (c == ' ' || c == '\t') {
      if (inArgument) command.args.push_back(std::exchange(arg, {}));
      inArgument = false;
    } else if (c == '"') {
      quoted = true;
      inArgument = true;
    } else if (kReserved.find(c) != std::string_view::npos) {
      return error(QuoteHint(c) +
                   " を含む引数は \"…\" で囲んでください (シェルは使いません: リダイレクトや"
                   "パイプは働きません)");
    } else {
      arg += c;
      inArgument = true;
    }
  }
  if (quoted) return error("閉じていない \" があります");
  if (inArgument) command.args.push_back(std::move(arg));
  if (!command.args.empty() && command.args.front().empty())
    return error("実行するプログラムの名前がありません");
  for (const std::string& a : command.args) {
    if (std::string why = PlaceholderError(a); !why.empty()) return error(std::move(why));
  }
  return command;
}

std::vector<std::string> ExpandHookArguments(const std::vector<std::string>& args,
                                             const TakenChange& change) {
  std::vector<std::string> expanded;
  for (const std::string& arg : args) {
    std::string out;
    for (std::size_t i = 0; i < arg.size(); ++i) {
      if (arg[i] != '%' || i + 1 == arg.size()) {
        out += arg[i];
        continue;
      }
      switch (arg[++i]) {
        case 'f':
          out += change.picture;
          break;
        case 'w':
          out += change.handedFile;
          break;
        case 'm':
          out += change.monitor;
          break;
        default:
          out += arg[i];
          break;
      }
    }
    expanded.push_back(std::move(out));
  }
  return expanded;
}

ChangeHook::ChangeHook(Starter start, const Clock& clock)
    : start_(std::move(start)), clock_(clock) {}

void ChangeHook::Changed(const std::string& command, const TakenChange& change) {
  if (running_) {
    kept_ = Kept{command, change};
    return;
  }
  start(command, change);
}

void ChangeHook::start(const std::string& command, const TakenChange& change) {
  const HookCommand split = SplitHookCommand(command);
  if (!split.error.empty()) return fail("変更後に実行するコマンドを解釈できません: " + split.error);
  if (split.args.empty()) return;
  const std::vector<std::string> args = ExpandHookArguments(split.args, change);
  std::string why;
  running_ = start_(args, &why);
  if (!running_)
    return fail("変更後に実行するコマンドを起動できません: " + args.front() + ": " + why);
  runningProgram_ = args.front();
  startedAt_ = clock_.now();
  leftAlone_ = false;
}

void ChangeHook::Poll() {
  if (!running_) return;
  const RunningProgram::State state = running_->poll();
  if (state == RunningProgram::State::Running) {
    if ((clock_.now() - startedAt_) * kSecondsPerDay >= kLeaveAloneSeconds) leftAlone_ = true;
    return;
  }
  // A run left alone may be something that stays (a viewer): how it ended says nothing.
  if (!leftAlone_) {
    if (state == RunningProgram::State::Failed) {
      fail("変更後に実行したコマンドが失敗しました (" + running_->howItEnded() +
           "): " + runningProgram_);
    } else {
      failure_.clear();
    }
  }
  running_.reset();
  if (std::optional<Kept> kept = std::exchange(kept_, std::nullopt))
    start(kept->command, kept->change);
}

int ChangeHook::NextPollDelay() const {
  if (!running_) return -1;
  return leftAlone_ ? kPollWhileLeftAloneMs : kPollWhileWatchedMs;
}

void ChangeHook::fail(std::string message) {
  failure_ = std::move(message);
  if (!noticeGiven_) noticePending_ = true;
}

std::optional<std::string> ChangeHook::TakeNotice() {
  if (!noticePending_) return std::nullopt;
  noticePending_ = false;
  noticeGiven_ = true;
  return failure_;
}

}  // namespace tapestra
