#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <fstream>
#include <sstream>
#include <thread>

#include "Fakes.h"
#include "core/ChangeHook.h"
#include "support/TempDir.h"

namespace tapestra {
namespace {

using Args = std::vector<std::string>;

TEST(ChangeHookTest, SplitAsADesktopEntrysExecLine) {
  struct Case {
    const char* text;
    Args args;
  };
  const Case cases[] = {
      {"", {}},
      {"  \t ", {}},
      {"wal -i %f", {"wal", "-i", "%f"}},
      {"notify-send   \"新しい 壁紙\"\t%f", {"notify-send", "新しい 壁紙", "%f"}},
      {R"("/opt/my tools/hook" --file=%f)", {"/opt/my tools/hook", "--file=%f"}},
      {R"(printf "a\"b\\c\$d\`e")", {"printf", R"(a"b\c$d`e)"}},
      // Any other backslash inside quotes stays, so a Windows path is written as it is.
      {R"("C:\Program Files\wal\wal.exe" -i %f)", {R"(C:\Program Files\wal\wal.exe)", "-i", "%f"}},
      {R"(cmd "" a"b c"d)", {"cmd", "", "ab cd"}},
      {"echo 100%% %w %m", {"echo", "100%%", "%w", "%m"}},
      {"\"line\nbreak\"", {"line\nbreak"}},
      // The README's example of a shell of the command's own.
      {R"(sh -c "wal -n -q -i \"\$1\" && pkill -USR1 waybar" hook %f)",
       {"sh", "-c", R"(wal -n -q -i "$1" && pkill -USR1 waybar)", "hook", "%f"}},
  };
  for (const Case& c : cases) {
    const HookCommand command = SplitHookCommand(c.text);
    EXPECT_EQ(command.error, "") << c.text;
    EXPECT_EQ(command.args, c.args) << c.text;
  }
}

TEST(ChangeHookTest, WhatAShellWouldReadIsRefusedWithAReason) {
  struct Case {
    const char* text;
    const char* reason;
  };
  const Case cases[] = {
      {"wal -i %f > /dev/null", "記号 >"},
      {"wal -i %f | tee log", "記号 |"},
      {"sh -c 'echo hi'", "記号 '"},
      {"echo $HOME", "記号 $"},
      {"~/bin/hook %f", "記号 ~"},
      {R"(C:\hook.exe)", "記号 \\"},
      {"echo a\nb", "改行"},
      {"\"unclosed %f", "閉じていない"},
      {"\"\" %f", "プログラムの名前"},
      {"echo %F", "%F は使えません"},
      {"echo %u", "%u は使えません"},
      {"echo 100%", "% の後に"},
  };
  for (const Case& c : cases) {
    const HookCommand command = SplitHookCommand(c.text);
    EXPECT_NE(command.error.find(c.reason), std::string::npos) << c.text << ": " << command.error;
    EXPECT_TRUE(command.args.empty()) << c.text;
  }
}

TEST(ChangeHookTest, PlaceholdersStayWithinTheirArgument) {
  const TakenChange change{"/p/夏 休み/\"a\".png", "/c/_WallPaper.bmp", "HDMI-A-1"};
  const Args args = {"hook", "%f", "--file=%f", "%w", "%m", "100%%", "%%f", "%f%m"};
  const Args expanded = {"hook",
                         "/p/夏 休み/\"a\".png",
                         "--file=/p/夏 休み/\"a\".png",
                         "/c/_WallPaper.bmp",
                         "HDMI-A-1",
                         "100%",
                         "%f",
                         "/p/夏 休み/\"a\".pngHDMI-A-1"};
  EXPECT_EQ(ExpandHookArguments(args, change), expanded);
}

// A program whose end the test decides.
class FakeProgram final : public RunningProgram {
 public:
  explicit FakeProgram(State* state) : state_(state) {}
  State poll() override { return *state_; }
  std::string howItEnded() const override { return "status 3"; }

 private:
  State* state_;
};

class ChangeHookRunTest : public ::testing::Test {
 protected:
  using State = RunningProgram::State;
  testing::FakeClock clock{testing::At(2025, 5, 1, 12, 0)};
  bool startable = true;
  std::vector<Args> started;
  std::deque<State> states;
  ChangeHook hook{[this](const Args& args, std::string* why) -> std::unique_ptr<RunningProgram> {
                    if (!startable) {
                      *why = "No such file or directory";
                      return nullptr;
                    }
                    started.push_back(args);
                    states.push_back(State::Running);
                    return std::make_unique<FakeProgram>(&states.back());
                  },
                  clock};
  static TakenChange Change(const std::string& picture) { return {picture, picture, "DP-1"}; }
  // Ends the latest run and lets the hook see it.
  void end(State how) {
    states.back() = how;
    hook.Poll();
  }
};

TEST_F(ChangeHookRunTest, NeverTwiceAtOnceAndTheLatestChangeWaitsForTheRun) {
  hook.Changed("hook %f", Change("/a.png"));
  ASSERT_EQ(started, (std::vector<Args>{{"hook", "/a.png"}}));
  EXPECT_GT(hook.NextPollDelay(), 0);
  hook.Changed("hook %f", Change("/b.png"));
  hook.Changed("hook %f", Change("/c.png"));
  hook.Poll();
  EXPECT_EQ(started.size(), 1u);
  end(State::Succeeded);
  EXPECT_EQ(started, (std::vector<Args>{{"hook", "/a.png"}, {"hook", "/c.png"}}));
  end(State::Succeeded);
  EXPECT_EQ(hook.NextPollDelay(), -1);
  EXPECT_EQ(hook.Failure(), "");
}

TEST_F(ChangeHookRunTest, ARunStillGoingAfterThirtySecondsIsLeftAlone) {
  hook.Changed("viewer %f", Change("/a.png"));
  clock.advanceSeconds(29);
  hook.Poll();
  const int watched = hook.NextPollDelay();
  clock.advanceSeconds(2);
  hook.Poll();
  EXPECT_GT(hook.NextPollDelay(), watched);  // looked at only now and then, never ended
  hook.Changed("viewer %f", Change("/b.png"));
  EXPECT_EQ(started.size(), 1u);
  // Closed by its user however it likes: no failure; the change kept runs now.
  end(State::Failed);
  EXPECT_EQ(hook.Failure(), "");
  EXPECT_EQ(hook.TakeNotice(), std::nullopt);
  EXPECT_EQ(started.back(), (Args{"viewer", "/b.png"}));
}

TEST_F(ChangeHookRunTest, FailuresStandInTheTooltipAndAreNotifiedOncePerRun) {
  hook.Changed("wal -i %f", Change("/a.png"));
  end(State::Failed);
  EXPECT_EQ(hook.Failure(), "変更後に実行したコマンドが失敗しました (status 3): wal");
  EXPECT_EQ(hook.TakeNotice(), hook.Failure());
  EXPECT_EQ(hook.TakeNotice(), std::nullopt);

  startable = false;
  hook.Changed("wal -i %f", Change("/b.png"));
  EXPECT_EQ(hook.Failure(),
            "変更後に実行するコマンドを起動できません: wal: No such file or directory");
  EXPECT_EQ(hook.TakeNotice(), std::nullopt);

  hook.Changed("wal -i %f > log", Change("/c.png"));
  EXPECT_NE(hook.Failure().find("解釈できません"), std::string::npos);

  startable = true;
  hook.Changed("wal -i %f", Change("/d.png"));
  end(State::Succeeded);
  EXPECT_EQ(hook.Failure(), "");
  // A blank command runs nothing and fails nothing.
  hook.Changed("", Change("/e.png"));
  EXPECT_EQ(started.size(), 2u);
  EXPECT_EQ(hook.Failure(), "");
}

#ifndef _WIN32
// The real thing: a program started without a shell of ours, its arguments each whole.
TEST(ChangeHookRealRunTest, TheCommandWritesItsArgumentsToAFile) {
  test::TempDir dir;
  const std::string out = (dir.path() / "args").string();
  SystemClock clock;
  ChangeHook hook([](const Args& args, std::string* why) { return StartProgram(args, false, why); },
                  clock);
  hook.Changed(R"(sh -c "printf '%%s\n' \"\$@\" > )" + out + R"(" hook %f %w %m)",
               {"/p/夏 休み/a b.png", "/c/_WallPaper.bmp", "HDMI-A-1"});
  ASSERT_EQ(hook.Failure(), "");
  // Only a guard against a hang: the run takes milliseconds.
  for (int i = 0; i < 200 && hook.NextPollDelay() >= 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    hook.Poll();
  }
  EXPECT_EQ(hook.NextPollDelay(), -1);
  EXPECT_EQ(hook.Failure(), "");
  std::ifstream file(out);
  std::stringstream text;
  text << file.rdbuf();
  EXPECT_EQ(text.str(), "/p/夏 休み/a b.png\n/c/_WallPaper.bmp\nHDMI-A-1\n");

  hook.Changed("sh -c \"exit 4\"", {});
  for (int i = 0; i < 200 && hook.NextPollDelay() >= 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    hook.Poll();
  }
  EXPECT_EQ(hook.Failure(), "変更後に実行したコマンドが失敗しました (status 4): sh");
}
#endif

}  // namespace
}  // namespace tapestra
