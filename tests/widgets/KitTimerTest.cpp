#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>
#include <QThread>
#include <atomic>

#include "platform/base/Exceptions.h"
#include "support/ScriptedSeams.h"
#include "widgets/KitTimer.h"

namespace qm {
namespace {

struct Ticks {
  std::atomic<int> count{0};
  std::atomic<bool> offGuiThread{false};
  std::atomic<bool> onGuiThread{false};
  std::function<void(TKitTimer *)> handler() {
    return [this](TKitTimer *) {
      ++count;
      (QThread::currentThread() == qApp->thread() ? onGuiThread : offGuiThread) = true;
    };
  }
};

TEST(KitTimer, WorkerTicksOnItsOwnThreadWithoutSync) {
  TKitTimer timer;
  timer.setInterval(20);
  timer.setSyncEvent(false);
  Ticks t;
  timer.setOnTimer(t.handler());
  EXPECT_TRUE(timer.workerRunning());
  QThread::msleep(170);  // no event loop needed
  EXPECT_GE(t.count, 2);  // later under load, never sooner
  EXPECT_LE(t.count, 9);
  EXPECT_TRUE(t.offGuiThread);
  EXPECT_FALSE(t.onGuiThread);
}

TEST(KitTimer, SyncEventRunsTheHandlerOnTheGuiThread) {
  TKitTimer timer;
  timer.setInterval(20);
  Ticks t;
  timer.setOnTimer(t.handler());
  QTest::qWait(170);
  EXPECT_GE(t.count, 2);
  EXPECT_TRUE(t.onGuiThread);
  EXPECT_FALSE(t.offGuiThread);
}

TEST(KitTimer, IntervalZeroDisabledOrNoHandlerStopsIt) {
  TKitTimer timer;
  timer.setInterval(15);
  timer.setSyncEvent(false);
  Ticks t;
  timer.setOnTimer(t.handler());
  QThread::msleep(60);
  ASSERT_GT(t.count, 0);
  struct Step {
    std::function<void()> stop, restart;
  } steps[] = {
      {[&] { timer.setInterval(0); }, [&] { timer.setInterval(15); }},
      {[&] { timer.setEnabled(false); }, [&] { timer.setEnabled(true); }},
      {[&] { timer.setOnTimer({}); }, [&] { timer.setOnTimer(t.handler()); }},
  };
  for (Step &s : steps) {
    s.stop();
    EXPECT_FALSE(timer.workerRunning());
    QThread::msleep(20);  // a tick under way finishes
    const int stopped = t.count;
    QThread::msleep(60);
    EXPECT_EQ(t.count, stopped);
    s.restart();
    EXPECT_TRUE(timer.workerRunning());
    QThread::msleep(60);
    EXPECT_GT(t.count, stopped);
  }
}

TEST(KitTimer, NotThreadedTicksOnTheGuiThread) {
  TKitTimer timer;
  timer.setThreaded(false);
  timer.setInterval(20);
  timer.setSyncEvent(false);
  Ticks t;
  timer.setOnTimer(t.handler());
  EXPECT_FALSE(timer.workerRunning());
  timer.setThreadPriority(TKitTimer::tpHighest);
  EXPECT_FALSE(timer.workerRunning());
  QTest::qWait(150);
  EXPECT_GE(t.count, 2);
  EXPECT_TRUE(t.onGuiThread);
  EXPECT_FALSE(t.offGuiThread);
  timer.setThreaded(true);
  EXPECT_TRUE(timer.workerRunning());
}

TEST(KitTimer, ErrorsAreShownEachIntervalAndTheTimerGoesOn) {
  TKitTimer timer;
  timer.setInterval(20);
  timer.setSyncEvent(false);
  std::atomic<int> calls{0};
  timer.setOnTimer([&](TKitTimer *) {
    ++calls;
    throw EFormatError();
  });
  QTest::qWait(150);
  timer.setEnabled(false);
  QTest::qWait(30);
  EXPECT_GE(calls, 3);
  ASSERT_GE(test::scripted().boxes.size(), 3u);
  EXPECT_EQ(test::scripted().boxes[0].text, QStringLiteral("Error file format."));
  EXPECT_EQ(test::scripted().boxes.size(), static_cast<size_t>(calls));
}

TEST(KitTimer, FreeingARunningTimerReturnsAtOnce) {
  Ticks t;
  QElapsedTimer clock;
  {
    TKitTimer timer;
    timer.setInterval(5000);
    timer.setSyncEvent(false);
    timer.setOnTimer(t.handler());
    QThread::msleep(20);
    clock.start();
  }
  EXPECT_LT(clock.elapsed(), 1000);
  EXPECT_EQ(t.count, 0);
}

TEST(KitTimer, SynchronizeCallRunsOnTheGuiThreadFromTheWorker) {
  TKitTimer timer;
  timer.setInterval(20);
  timer.setSyncEvent(false);
  std::atomic<bool> ranOnGui{false};
  std::atomic<int> done{0};
  timer.setOnTimer([&](TKitTimer *self) {
    self->SynchronizeCall([&] { ranOnGui = QThread::currentThread() == qApp->thread(); });
    ++done;
  });
  QTest::qWait(120);
  timer.setEnabled(false);
  QTest::qWait(30);
  EXPECT_GT(done, 0);
  EXPECT_TRUE(ranOnGui);
}

}  // namespace
}  // namespace qm
