// The monitor watch answers every screen signal that can mean a new layout, once per burst:
// driven through the real screen and application objects of the offscreen platform.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <functional>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "platform/qt/MonitorWatch.h"
#include "support/OffscreenApp.h"

namespace tapestra::test {
namespace {

class MonitorWatchTest : public ::testing::Test {
 protected:
  // Emits the signal and lets the event loop run until the watch has answered, or a while.
  bool answers(const std::function<void()>& emitSignal) {
    const int before = calls_;
    emitSignal();
    return QTest::qWaitFor([&] { return calls_ > before; }, 2000);
  }
  // The watch may answer late, never early: this waits out anything pending.
  int settledCalls() {
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    QTest::qWait(50);
    return calls_;
  }

  // The application first: the watch follows its screens from the start.
  const bool app_ = [] {
    OffscreenApp("platform_qt_tests");
    return true;
  }();
  int calls_ = 0;
  // No settling time: the answer comes at the event loop's next turn after the last change.
  MonitorWatch watch_{[this] { ++calls_; }, 0};
};

TEST_F(MonitorWatchTest, EverySignalOfALayoutChangeIsAnswered) {
  QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_NE(screen, nullptr);
  auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  struct Case {
    const char* name;
    std::function<void()> emitSignal;
  };
  const Case cases[] = {
      {"geometry", [&] { emit screen->geometryChanged(QRect(0, 0, 1280, 800)); }},
      {"orientation", [&] { emit screen->orientationChanged(Qt::PortraitOrientation); }},
      {"logical dpi", [&] { emit screen->logicalDotsPerInchChanged(144); }},
      {"physical dpi", [&] { emit screen->physicalDotsPerInchChanged(200); }},
      {"primary", [&] { emit app->primaryScreenChanged(screen); }},
      {"removed", [&] { emit app->screenRemoved(screen); }},
      {"added", [&] { emit app->screenAdded(screen); }},
  };
  for (const Case& c : cases) EXPECT_TRUE(answers(c.emitSignal)) << c.name;
}

// A screen that went away is not listened to any more; one added is, once.
TEST_F(MonitorWatchTest, AnAddedScreenIsWatchedAndARemovedOneForgotten) {
  QScreen* screen = QGuiApplication::primaryScreen();
  auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  ASSERT_TRUE(answers([&] { emit app->screenRemoved(screen); }));
  const int removed = settledCalls();
  emit screen->geometryChanged(QRect(0, 0, 640, 480));
  EXPECT_EQ(settledCalls(), removed);

  ASSERT_TRUE(answers([&] { emit app->screenAdded(screen); }));
  ASSERT_TRUE(answers([&] { emit app->screenAdded(screen); }));
  EXPECT_TRUE(answers([&] { emit screen->geometryChanged(QRect(0, 0, 800, 600)); }));
  EXPECT_EQ(settledCalls(), removed + 3);
}

TEST_F(MonitorWatchTest, ABurstOfChangesIsAnsweredOnceAfterItEnds) {
  QScreen* screen = QGuiApplication::primaryScreen();
  // Docking a laptop: a dozen signals before the event loop turns.
  for (int i = 0; i < 12; ++i) emit screen->geometryChanged(QRect(0, 0, 1000 + i, 700));
  emit screen->logicalDotsPerInchChanged(96);
  EXPECT_EQ(calls_, 0) << "answered during the burst";
  EXPECT_EQ(settledCalls(), 1);
  // A later change is answered again; noteChange is the same door.
  watch_.noteChange();
  EXPECT_EQ(settledCalls(), 2);
}

#ifndef _WIN32
// The display system's own events: a readable descriptor is asked what came, and only a
// change of the monitors is answered.
TEST_F(MonitorWatchTest, TheDisplaySystemsOwnEventsAreAnsweredWhenTheyTellOfAChange) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  bool tells = false;
  int asked = 0;
  watch_.follow(fds[0], [&] {
    char bytes[16];
    asked += static_cast<int>(read(fds[0], bytes, sizeof bytes));
    return tells;
  });
  const int before = settledCalls();
  ASSERT_EQ(write(fds[1], "x", 1), 1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return asked == 1; }, 2000));
  EXPECT_EQ(settledCalls(), before) << "an event that is no monitor change";

  tells = true;
  EXPECT_TRUE(answers([&] { ASSERT_EQ(write(fds[1], "yz", 2), 2); }));
  EXPECT_EQ(asked, 3);
  close(fds[1]);
  close(fds[0]);
}
#endif

}  // namespace
}  // namespace tapestra::test
