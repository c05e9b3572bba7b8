#include <gtest/gtest.h>
#include <stdlib.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QLocalSocket>
#include <functional>
#include <memory>
#include <thread>

#include "platform/system/SingleInstance.h"
#include "support/OffscreenApp.h"
#include "support/TempDir.h"

namespace tapestra {
namespace {

class SingleInstanceTest : public ::testing::Test {
 protected:
  void SetUp() override { setenv("XDG_RUNTIME_DIR", dir.path().string().c_str(), 1); }
  // Runs the event loop until done says so; the deadline only keeps a broken build from hanging.
  static bool ProcessEventsUntil(const std::function<bool()>& done) {
    const QDeadlineTimer deadline(10000);
    while (!done() && !deadline.hasExpired())
      QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return done();
  }
  // Asks as a second start does, from another thread: the holder's event loop must run
  // meanwhile, as in two processes. True when the ask went out and reached the holder.
  static bool AskFromAnotherStart(SingleInstance& later, const std::function<bool()>& reached,
                                  const std::string& token = {}) {
    bool told = false;
    std::thread asking([&] { told = later.askHolder(token); });
    const bool arrived = ProcessEventsUntil(reached);
    asking.join();
    return told && arrived;
  }
  std::string socketPath() const { return dir.path().string() + "/tapestra-test-lock.socket"; }
  test::TempDir dir;
};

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

TEST_F(SingleInstanceTest, ALaterStartReachesTheHolderEachTime) {
  test::OffscreenApp("picture_tests");
  SingleInstance holder("tapestra-test-lock");
  ASSERT_TRUE(holder.acquire());
  int asked = 0;
  ASSERT_TRUE(holder.listen([&asked] { ++asked; }));

  for (int start = 1; start <= 2; ++start) {
    SingleInstance later("tapestra-test-lock");
    ASSERT_FALSE(later.acquire());
    EXPECT_TRUE(AskFromAnotherStart(later, [&] { return asked == start; })) << "start " << start;
  }
}

TEST_F(SingleInstanceTest, TheLaunchersActivationTokenTravelsAlong) {
  test::OffscreenApp("picture_tests");
  SingleInstance holder("tapestra-test-lock");
  ASSERT_TRUE(holder.acquire());
  QByteArray seen = "(not asked)";
  ASSERT_TRUE(holder.listen([&seen] { seen = qgetenv("XDG_ACTIVATION_TOKEN"); }));

  struct Case {
    const char* given;
    const char* seen;
  };
  // A token that could break the request line is not handed on; the request still is.
  for (const Case c : {Case{"sway-token_0123-abcd", "sway-token_0123-abcd"}, Case{"", ""},
                       Case{"two words", ""}, Case{"line\nbreak", ""}}) {
    qunsetenv("XDG_ACTIVATION_TOKEN");
    seen = "(not asked)";
    SingleInstance later("tapestra-test-lock");
    EXPECT_TRUE(AskFromAnotherStart(
        later, [&] { return seen != "(not asked)"; }, c.given));
    EXPECT_EQ(seen, c.seen) << c.given;
  }
  qunsetenv("XDG_ACTIVATION_TOKEN");
}

TEST_F(SingleInstanceTest, ASocketLeftByACrashedHolderIsTakenOver) {
  test::OffscreenApp("picture_tests");
  {
    QFile left(QString::fromStdString(socketPath()));
    ASSERT_TRUE(left.open(QIODevice::WriteOnly));
  }
  SingleInstance holder("tapestra-test-lock");
  ASSERT_TRUE(holder.acquire());
  int asked = 0;
  ASSERT_TRUE(holder.listen([&asked] { ++asked; }));
  SingleInstance later("tapestra-test-lock");
  EXPECT_TRUE(AskFromAnotherStart(later, [&] { return asked == 1; }));
}

TEST_F(SingleInstanceTest, OtherWordsOnTheSocketAskForNothing) {
  test::OffscreenApp("picture_tests");
  SingleInstance holder("tapestra-test-lock");
  ASSERT_TRUE(holder.acquire());
  int asked = 0;
  ASSERT_TRUE(holder.listen([&asked] { ++asked; }));

  // Each a whole line, read and answered by hanging up.
  for (const char* words :
       {"show-commands-and-more\n", "quit\n", "show-commands \n", "show-commands a b\n"}) {
    QLocalSocket peer;
    peer.connectToServer(QString::fromStdString(socketPath()));
    ASSERT_TRUE(ProcessEventsUntil([&] { return peer.state() == QLocalSocket::ConnectedState; }));
    peer.write(words);
    peer.flush();
    EXPECT_TRUE(ProcessEventsUntil([&] { return peer.state() == QLocalSocket::UnconnectedState; }))
        << words;
  }
  EXPECT_EQ(asked, 0);
}

TEST_F(SingleInstanceTest, NoHolderListeningAnswersFalse) {
  SingleInstance later("tapestra-test-lock");
  EXPECT_FALSE(later.askHolder());
}

}  // namespace
}  // namespace tapestra
