// A burst of monitor changes is answered once, after the burst.

#include <gtest/gtest.h>

#include <QTest>

#include "platform/qt/MonitorWatch.h"
#include "support/OffscreenApp.h"

namespace tapestra::test {
namespace {

TEST(MonitorWatchTest, ABurstOfChangesIsAnsweredOnceAfterItEnds) {
  OffscreenApp("platform_qt_tests");
  int calls = 0;
  MonitorWatch watch([&] { ++calls; }, 1000);
  for (int i = 0; i < 5; ++i) {
    watch.noteChange();
    QTest::qWait(20);  // far closer together than the settling time
  }
  EXPECT_EQ(calls, 0) << "answered during the burst";
  QTRY_COMPARE_WITH_TIMEOUT(calls, 1, 5000);
  QTest::qWait(1200);
  EXPECT_EQ(calls, 1);
  // A later change is answered again.
  watch.noteChange();
  QTRY_COMPARE_WITH_TIMEOUT(calls, 2, 5000);
}

}  // namespace
}  // namespace tapestra::test
