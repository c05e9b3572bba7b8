#include <gtest/gtest.h>
#include <stdlib.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QLocalSocket>
#include <QThread>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "platform/system/SingleInstance.h"
#include "support/OffscreenApp.h"
#include "support/TempDir.h"

namespace tapestra {
namespace {

using namespace std::chrono_literals;

class SingleInstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("XDG_RUNTIME_DIR", dir.path().string().c_str(), 1);
    test::OffscreenApp("picture_tests");
  }
  // Runs the event loop until done says so; the deadline only keeps a broken build from hanging.
  static bool ProcessEventsUntil(const std::function<bool()>& done) {
    const QDeadlineTimer deadline(10000);
    while (!done() && !deadline.hasExpired())
      QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return done();
  }
  // Asks as a later start does, from another thread: the holder's event loop must run
  // meanwhile, as in two processes.
  static std::optional<RemoteAnswer> AskFromAnotherStart(const RemoteRequest& request,
                                                         std::chrono::milliseconds patience = 1s) {
    std::optional<RemoteAnswer> answer;
    bool finished = false;
    std::thread asking([&] {
      SingleInstance later("tapestra-test-lock");
      answer = later.ask(request, patience);
      finished = true;
    });
    ProcessEventsUntil([&] { return finished; });
    asking.join();
    return answer;
  }
  std::string socketPath() const { return dir.path().string() + "/tapestra-test-lock.socket"; }
  test::TempDir dir;
};

RemoteRequest Request(RemoteCommand command) {
  RemoteRequest request;
  request.command = command;
  return request;
}

TEST_F(SingleInstanceTest, TheSecondHolderIsRefusedUntilTheFirstLetsGo) {
  auto first = std::make_unique<SingleInstance>("tapestra-test-lock");
  ASSERT_TRUE(first->acquire());
  SingleInstance second("tapestra-test-lock");
  EXPECT_FALSE(second.acquire());
  first.reset();
  EXPECT_TRUE(second.acquire());
}

TEST_F(SingleInstanceTest, ALockThatCannotBeMadeIsNoSecondCopy) {
  // A name leading into a folder that does not exist: the lock file cannot be created.
  SingleInstance lock("missing-folder/tapestra-test-lock");
  EXPECT_TRUE(lock.acquire());
}

// Each request arrives whole and its answer, done or not, comes back whole; one connection
// after the other.
TEST_F(SingleInstanceTest, RequestsReachTheHolderAndTheirAnswersComeBack) {
  SingleInstance holder("tapestra-test-lock");
  ASSERT_TRUE(holder.acquire());
  std::vector<RemoteRequest> heard;
  ASSERT_TRUE(holder.listen([&heard](const RemoteRequest& request) {
    heard.push_back(request);
    if (request.command == RemoteCommand::Show) return RemoteAnswer{false, "no such picture"};
    return RemoteAnswer{true, std::string(100'000, 'x') + "\n"};
  }));

  RemoteRequest show = Request(RemoteCommand::Show);
  show.file = "/home/u/夏 休み/a\nb.png";
  RemoteRequest status = Request(RemoteCommand::Status);
  status.json = true;
  const RemoteRequest asked[] = {Request(RemoteCommand::Next), show, status,
                                 Request(RemoteCommand::Quit)};
  for (const RemoteRequest& request : asked) {
    const std::optional<RemoteAnswer> answer = AskFromAnotherStart(request);
    ASSERT_TRUE(answer.has_value()) << FormatRequestLine(request);
    const bool isShow = request.command == RemoteCommand::Show;
    EXPECT_EQ(answer->done, !isShow);
    EXPECT_EQ(answer->text.size(), isShow ? 15u : 100'001u);
  }
  ASSERT_EQ(heard.size(), std::size(asked));
  for (std::size_t i = 0; i < heard.size(); ++i) EXPECT_EQ(heard[i], asked[i]) << i;
}

TEST_F(SingleInstanceTest, TheLaunchersActivationTokenTravelsAlong) {
  SingleInstance holder("tapestra-test-lock");
  ASSERT_TRUE(holder.acquire());
  QByteArray seen = "(not asked)";
  ASSERT_TRUE(holder.listen([&seen](const RemoteRequest&) {
    seen = qgetenv("XDG_ACTIVATION_TOKEN");
    return RemoteAnswer{};
  }));

  struct Case {
    const char* given;
    const char* seen;
  };
  // A token that could break the request line is not handed on; the request still is.
  for (const Case c : {Case{"sway-token_0123-abcd", "sway-token_0123-abcd"}, Case{"", ""},
                       Case{"two words", ""}, Case{"line\nbreak", ""}}) {
    qunsetenv("XDG_ACTIVATION_TOKEN");
    seen = "(not asked)";
    RemoteRequest request;
    request.token = c.given;
    EXPECT_TRUE(AskFromAnotherStart(request).has_value()) << c.given;
    EXPECT_EQ(seen, c.seen) << c.given;
  }
  qunsetenv("XDG_ACTIVATION_TOKEN");
}

TEST_F(SingleInstanceTest, ASocketLeftByACrashedHolderIsTakenOver) {
  {
    QFile left(QString::fromStdString(socketPath()));
    ASSERT_TRUE(left.open(QIODevice::WriteOnly));
  }
  SingleInstance holder("tapestra-test-lock");
  ASSERT_TRUE(holder.acquire());
  int asked = 0;
  ASSERT_TRUE(holder.listen([&asked](const RemoteRequest&) {
    ++asked;
    return RemoteAnswer{};
  }));
  EXPECT_TRUE(AskFromAnotherStart(Request(RemoteCommand::Pause)).has_value());
  EXPECT_EQ(asked, 1);
}

// A holder started by the asking start itself opens its channel a while later.
TEST_F(SingleInstanceTest, AHolderThatIsStillStartingIsWaitedFor) {
  SingleInstance holder("tapestra-test-lock");
  ASSERT_TRUE(holder.acquire());
  std::optional<RemoteAnswer> answer;
  bool finished = false;
  std::thread asking([&] {
    SingleInstance later("tapestra-test-lock");
    answer = later.ask(Request(RemoteCommand::Next), 5s);
    finished = true;
  });
  QThread::msleep(700);
  ASSERT_TRUE(holder.listen([](const RemoteRequest&) { return RemoteAnswer{true, "late"}; }));
  ProcessEventsUntil([&] { return finished; });
  asking.join();
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->text, "late");
}

TEST_F(SingleInstanceTest, OtherWordsOnTheSocketAskForNothing) {
  SingleInstance holder("tapestra-test-lock");
  ASSERT_TRUE(holder.acquire());
  int asked = 0;
  ASSERT_TRUE(holder.listen([&asked](const RemoteRequest&) {
    ++asked;
    return RemoteAnswer{};
  }));

  // Each a whole line, answered as no request and hung up on.
  for (const char* words :
       {"show-commands-and-more\n", "quit now\n", "show-commands \n", "show /a b\n"}) {
    QLocalSocket peer;
    peer.connectToServer(QString::fromStdString(socketPath()));
    ASSERT_TRUE(ProcessEventsUntil([&] { return peer.state() == QLocalSocket::ConnectedState; }));
    peer.write(words);
    peer.flush();
    QByteArray answer;
    EXPECT_TRUE(ProcessEventsUntil([&] {
      answer += peer.readAll();
      return peer.state() == QLocalSocket::UnconnectedState;
    })) << words;
    answer += peer.readAll();
    EXPECT_TRUE(answer.startsWith("error\n")) << words << answer.toStdString();
  }
  EXPECT_EQ(asked, 0);
}

TEST_F(SingleInstanceTest, NoHolderListeningAnswersNothing) {
  SingleInstance later("tapestra-test-lock");
  EXPECT_FALSE(later.ask(Request(RemoteCommand::Status), 300ms).has_value());
}

}  // namespace
}  // namespace tapestra
