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
    // From another thread: the holder's event loop must run meanwhile, as in two processes.
    bool told = false;
    std::thread asking([&] { told = later.askHolder(); });
    EXPECT_TRUE(ProcessEventsUntil([&] { return asked == start; })) << "start " << start;
    asking.join();
    EXPECT_TRUE(told);
  }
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
  std::thread asking([&] { later.askHolder(); });
  EXPECT_TRUE(ProcessEventsUntil([&] { return asked == 1; }));
  asking.join();
}

TEST_F(SingleInstanceTest, OtherWordsOnTheSocketAskForNothing) {
  test::OffscreenApp("picture_tests");
  SingleInstance holder("tapestra-test-lock");
  ASSERT_TRUE(holder.acquire());
  int asked = 0;
  ASSERT_TRUE(holder.listen([&asked] { ++asked; }));

  for (const char* words : {"show-commands-and-more\n", "quit\n", "show-commands"}) {
    QLocalSocket peer;
    peer.connectToServer(QString::fromStdString(socketPath()));
    ASSERT_TRUE(ProcessEventsUntil([&] { return peer.state() == QLocalSocket::ConnectedState; }));
    peer.write(words);
    peer.flush();
    if (words[std::char_traits<char>::length(words) - 1] == '\n') {
      // A whole line is read and answered by hanging up.
      EXPECT_TRUE(ProcessEventsUntil([&] {
        return peer.state() == QLocalSocket::UnconnectedState;
      })) << words;
    } else {
      QCoreApplication::processEvents();
      peer.disconnectFromServer();
    }
    QCoreApplication::processEvents();
  }
  EXPECT_EQ(asked, 0);
}

TEST_F(SingleInstanceTest, NoHolderListeningAnswersFalse) {
  SingleInstance later("tapestra-test-lock");
  EXPECT_FALSE(later.askHolder());
}

}  // namespace
}  // namespace tapestra
