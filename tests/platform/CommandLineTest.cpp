#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/DateTime.h"
#include "platform/system/ChildProcess.h"
#include "platform/system/CommandLine.h"
#include "platform/system/RemoteMessages.h"
#include "platform/system/Utf8Path.h"

namespace tapestra {
namespace {

using Kind = CommandLine::Kind;
using Args = std::vector<std::string>;

RemoteRequest Ask(RemoteCommand command) {
  RemoteRequest request;
  request.command = command;
  return request;
}
RemoteRequest Show(std::string file) {
  RemoteRequest request = Ask(RemoteCommand::Show);
  request.file = std::move(file);
  return request;
}
RemoteRequest Switch(RemoteCommand command, bool on) {
  RemoteRequest request = Ask(command);
  request.on = on;
  return request;
}
RemoteRequest Status(bool json) {
  RemoteRequest request = Ask(RemoteCommand::Status);
  request.json = json;
  return request;
}

TEST(CommandLineTest, CommandsAndTheirValues) {
  struct Case {
    Args args;
    Kind kind;
    RemoteRequest request;
  };
  const Case cases[] = {
      {{}, Kind::Start, {}},
      {{"--next"}, Kind::Request, Ask(RemoteCommand::Next)},
      {{"--previous"}, Kind::Request, Ask(RemoteCommand::Previous)},
      {{"--pause"}, Kind::Request, Ask(RemoteCommand::Pause)},
      {{"--resume"}, Kind::Request, Ask(RemoteCommand::Resume)},
      {{"--quit"}, Kind::Request, Ask(RemoteCommand::Quit)},
      {{"--show", "夏 休み.png"}, Kind::Request, Show("夏 休み.png")},
      {{"--show=--next"}, Kind::Request, Show("--next")},
      {{"--show", "--next"}, Kind::Request, Show("--next")},
      {{"--calendar", "on"}, Kind::Request, Switch(RemoteCommand::Calendar, true)},
      {{"--calendar=off"}, Kind::Request, Switch(RemoteCommand::Calendar, false)},
      {{"--clock", "off"}, Kind::Request, Switch(RemoteCommand::Clock, false)},
      {{"--status"}, Kind::Request, Status(false)},
      {{"--status", "--json"}, Kind::Request, Status(true)},
      {{"--json", "--status"}, Kind::Request, Status(true)},
      {{"--help"}, Kind::Help, {}},
      {{"--next", "-h"}, Kind::Help, {}},
      {{"--bogus", "--help"}, Kind::Help, {}},
      {{"--version"}, Kind::Version, {}},
      // A session manager restoring the session starts the program as a plain start.
      {{"-session", "10d2c3"}, Kind::Start, {}},
      {{"-session", "10d2c3", "--next"}, Kind::Request, Ask(RemoteCommand::Next)},
  };
  for (const Case& c : cases) {
    const CommandLine line = ParseCommandLine(c.args);
    const std::string shown = c.args.empty() ? "(none)" : c.args.front();
    EXPECT_EQ(line.kind, c.kind) << shown << ": " << line.error;
    if (c.kind == Kind::Request) {
      EXPECT_EQ(line.request, c.request) << shown;
    }
  }
}

TEST(CommandLineTest, BadArgumentsSayWhatIsWrong) {
  struct Case {
    Args args;
    const char* error;
  };
  const Case cases[] = {
      {{"--nxt"}, "unknown option --nxt"},
      {{"next"}, "unexpected argument next"},
      {{"--next", "--pause"}, "one command at a time: --pause"},
      {{"--next", "picture.png"}, "unexpected argument picture.png"},
      {{"--show"}, "--show needs a FILE"},
      {{"--show", ""}, "--show needs a FILE"},
      {{"--calendar", "yes"}, "--calendar takes on or off, not yes"},
      {{"--clock"}, "--clock needs on or off"},
      {{"--next=1"}, "--next takes no value"},
      {{"--json"}, "--json goes with --status"},
      {{"--next", "--json"}, "--json goes with --status"},
      {{"-session"}, "-session needs an ID"},
  };
  for (const Case& c : cases) {
    const CommandLine line = ParseCommandLine(c.args);
    EXPECT_EQ(line.kind, Kind::Bad) << c.error;
    EXPECT_EQ(line.error, c.error);
  }
}

TEST(CommandLineTest, AFileIsMadeAbsoluteForTheRunningProgram) {
  const std::string file = AbsoluteFile("pictures/a.png");
  EXPECT_TRUE(Utf8Path(file).is_absolute()) << file;
  EXPECT_TRUE(file.ends_with("a.png")) << file;
  EXPECT_EQ(AbsoluteFile(file), file);
}

// What the C runtime of a Windows program splits back into the same arguments.
TEST(CommandLineTest, ArgumentsForAWindowsProgram) {
  struct Case {
    Args args;
    const char* line;
  };
  const Case cases[] = {
      {{"wal.exe", "-i", "C:\\壁紙\\a.png"}, "wal.exe -i C:\\壁紙\\a.png"},
      {{"C:\\Program Files\\wal.exe", "a b"}, "\"C:\\Program Files\\wal.exe\" \"a b\""},
      {{"say", "a\"b", ""}, "say \"a\\\"b\" \"\""},
      {{"cd", "C:\\My Pictures\\"}, "cd \"C:\\My Pictures\\\\\""},
      {{"x", "\\\"q", "tab\there"}, "x \"\\\\\\\"q\" \"tab\there\""},
  };
  for (const Case& c : cases) EXPECT_EQ(WindowsCommandLine(c.args), c.line) << c.line;
}

// Each request as the channel carries it, and back.
TEST(RemoteMessagesTest, RequestLines) {
  RemoteRequest withToken = Ask(RemoteCommand::ShowCommands);
  withToken.token = "sway-token_0123";
  RemoteRequest badToken = Ask(RemoteCommand::ShowCommands);
  badToken.token = "two words";
  struct Case {
    RemoteRequest request;
    const char* line;
  };
  const Case cases[] = {
      {Ask(RemoteCommand::ShowCommands), "show-commands\n"},
      {withToken, "show-commands sway-token_0123\n"},
      {Ask(RemoteCommand::Next), "next\n"},
      {Ask(RemoteCommand::Previous), "previous\n"},
      {Ask(RemoteCommand::Pause), "pause\n"},
      {Ask(RemoteCommand::Resume), "resume\n"},
      {Ask(RemoteCommand::Quit), "quit\n"},
      {Switch(RemoteCommand::Calendar, true), "calendar on\n"},
      {Switch(RemoteCommand::Clock, false), "clock off\n"},
      {Status(false), "status\n"},
      {Status(true), "status json\n"},
      {Show("/home/u/夏 休み/100%.png"),
       "show /home/u/%E5%A4%8F%20%E4%BC%91%E3%81%BF/100%25.png\n"},
      {Show("C:\\Users\\u\\a\nb\t.png"), "show C:\\Users\\u\\a%0Ab%09.png\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatRequestLine(c.request), c.line);
    std::string line = c.line;
    line.pop_back();
    EXPECT_EQ(ParseRequestLine(line), c.request) << line;
  }
  // A token that would break the line is left out; the request still goes.
  EXPECT_EQ(FormatRequestLine(badToken), "show-commands\n");
}

TEST(RemoteMessagesTest, OtherLinesAreNoRequest) {
  const std::string tooLong = "show /" + std::string(kMaxRequestLine, 'a');
  for (const std::string line : {"",
                                 "next ",
                                 " next",
                                 "next now",
                                 "NEXT",
                                 "quit\n",
                                 "show",
                                 "show ",
                                 "show a b",
                                 "show a%2",
                                 "show a%2G",
                                 "show a%e5",
                                 "show a%41",
                                 "show a%00",
                                 "show \xE5\xA4\x8F",
                                 "show-commands ",
                                 "show-commands a b",
                                 "show-commands-and-more",
                                 "calendar",
                                 "calendar yes",
                                 "clock on off",
                                 "status xml",
                                 "status json json",
                                 tooLong.c_str()}) {
    EXPECT_FALSE(ParseRequestLine(line).has_value()) << line;
  }
}

TEST(RemoteMessagesTest, Answers) {
  for (const RemoteAnswer& answer :
       {RemoteAnswer{true, ""}, RemoteAnswer{true, "DP-1\t/a.png\nauto-change\ton\n"},
        RemoteAnswer{false, "no such picture: /a.png"}}) {
    EXPECT_EQ(ParseAnswer(FormatAnswer(answer)), answer);
  }
  EXPECT_EQ(FormatAnswer({false, "why"}), "error\nwhy");
  for (const char* bytes : {"", "ok", "OK\n", "okay\n", "fail\n"}) {
    EXPECT_FALSE(ParseAnswer(bytes).has_value()) << bytes;
  }
}

TEST(RemoteMessagesTest, StatusAsTextAndJson) {
  StatusReport report;
  report.monitors = {{"HDMI-1", "/p/\"quoted\" \\ 夏.png", true},
                     {"", "/p/bad\xFF\xE5\xA4name\n.png", false}};
  report.autoChange = true;
  report.nextChange = EncodeDateTime({2025, 5, 1, 12, 30, 0});
  EXPECT_EQ(StatusText(report),
            "HDMI-1\t/p/\"quoted\" \\ 夏.png\n"
            "-\t/p/bad\xFF\xE5\xA4name\n.png\n"
            "auto-change\ton\n"
            "next-change\t2025-05-01 12:30:00\n");
  EXPECT_EQ(StatusJson(report),
            "{\"monitors\":[{\"name\":\"HDMI-1\",\"picture\":\"/p/\\\"quoted\\\" \\\\ 夏.png\","
            "\"primary\":true},{\"name\":\"\",\"picture\":\"/p/bad\xEF\xBF\xBD\xEF\xBF\xBD"
            "\xEF\xBF\xBDname\\u000A.png\",\"primary\":false}],\"autoChange\":true,"
            "\"nextChange\":\"2025-05-01T12:30:00\"}\n");

  const StatusReport idle{{{"eDP-1", "", true}}, false, std::nullopt};
  EXPECT_EQ(StatusText(idle), "eDP-1\t\nauto-change\toff\nnext-change\tnone\n");
  EXPECT_EQ(StatusJson(idle),
            "{\"monitors\":[{\"name\":\"eDP-1\",\"picture\":\"\",\"primary\":true}],"
            "\"autoChange\":false,\"nextChange\":null}\n");
}

}  // namespace
}  // namespace tapestra
