/*
 * Tests for TKitTimer, driven by a SteppedTimerClock that records the intervals the worker is
 * waiting out and releases them on demand. Each test sets the interval, sync mode and handler,
 * then waits until the recorded waits match what it expects, so the next step lands on a known
 * wait. Stepping the clock then lets ticks through one at a time, and the test checks how many ran
 * and on which thread. An empty wait list means no worker is waiting, which is how stopping and
 * freeing are checked.
 */
#include <gtest/gtest.h>

#include <QTest>
#include <QThread>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <memory>
#include <vector>

#include "platform/base/Exceptions.h"
#include "platform/thread/ThreadPriority.h"
#include "support/ScriptedSeams.h"
#include "support/SteppedTimerClock.h"
#include "support/TimerSteps.h"
#include "widgets/KitTimer.h"

namespace qm {
namespace {

using test::pumpUntil;
using test::SteppedTimerClock;

// Counts handler calls and records which thread ran them; the fields are atomics because the
// handler may run on the worker thread while the test thread reads them.
struct Ticks {
  std::atomic<int> count{0};
  std::atomic<bool> offGuiThread{false};
  std::atomic<bool> onGuiThread{false};
  // The returned function captures this as a pointer, so the Ticks must still exist whenever the
  // timer can call it.
  std::function<void(TKitTimer *)> handler() {
    return [this](TKitTimer *) {
      // The flag to set is picked by comparing the running thread with the application's thread,
      // so one handler tells both modes apart.
      ++count;
      (QThread::currentThread() == qApp->thread() ? onGuiThread : offGuiThread) = true;
    };
  }
};

// Waits until the timer's worker waits out its interval (a net against a
// worker that never gets there, not a measure of time).
bool waitsOut(const SteppedTimerClock &clock, std::vector<int> intervals) {
  // The whole list is compared, so {20} means exactly one pending wait of 20 and {} means none at
  // all.
  return pumpUntil([&] { return clock.intervals() == intervals; });
}

TEST(KitTimer, WorkerTicksOnItsOwnThreadWithoutSync) {
  SteppedTimerClock clock;
  TKitTimer timer;
  timer.setInterval(20);
  timer.setSyncEvent(false);
  Ticks t;
  timer.setOnTimer(t.handler());
  EXPECT_TRUE(timer.workerRunning());
  // Waiting for the worker to block on 20 first makes the following step end that wait rather than
  // race the worker's start.
  ASSERT_TRUE(waitsOut(clock, {20}));
  EXPECT_EQ(t.count, 0) << "nothing before the first interval has passed";
  for (int k = 1; k <= 3; ++k) {
    // Each step ends one interval, so after k steps the count is k: 1, 2, 3.
    ASSERT_TRUE(clock.step());
    EXPECT_EQ(t.count, k);
  }
  EXPECT_TRUE(t.offGuiThread);
  EXPECT_FALSE(t.onGuiThread);
}

TEST(KitTimer, SyncEventRunsTheHandlerOnTheGuiThread) {
  SteppedTimerClock clock;
  TKitTimer timer;
  // setSyncEvent is left at its default here, and the thread checks below show that default hands
  // the handler to the GUI thread.
  timer.setInterval(20);
  Ticks t;
  timer.setOnTimer(t.handler());
  ASSERT_TRUE(waitsOut(clock, {20}));
  ASSERT_TRUE(clock.step());
  ASSERT_TRUE(clock.step());
  EXPECT_EQ(t.count, 2);
  EXPECT_TRUE(t.onGuiThread);
  EXPECT_FALSE(t.offGuiThread);
}

TEST(KitTimer, IntervalZeroDisabledOrNoHandlerStopsIt) {
  SteppedTimerClock clock;
  TKitTimer timer;
  timer.setInterval(15);
  timer.setSyncEvent(false);
  Ticks t;
  timer.setOnTimer(t.handler());
  ASSERT_TRUE(waitsOut(clock, {15}));
  ASSERT_TRUE(clock.step());
  ASSERT_EQ(t.count, 1);
  // Three ways to stop the worker, each paired with the call that restarts it; the loop runs every
  // pair against the same timer.
  struct Step {
    const char *name;
    std::function<void()> stop, restart;
  } steps[] = {
      {"interval 0", [&] { timer.setInterval(0); }, [&] { timer.setInterval(15); }},
      {"disabled", [&] { timer.setEnabled(false); }, [&] { timer.setEnabled(true); }},
      {"no handler", [&] { timer.setOnTimer({}); }, [&] { timer.setOnTimer(t.handler()); }},
  };
  for (Step &s : steps) {
    SCOPED_TRACE(s.name);
    // The count carries over from entry to entry, so each entry checks it against its own starting
    // value.
    const int before = t.count;
    s.stop();
    EXPECT_FALSE(timer.workerRunning());
    // {} waits until no interval is pending, which shows the stopped worker has left its wait.
    EXPECT_TRUE(waitsOut(clock, {})) << "the worker no longer waits out an interval";
    s.restart();
    EXPECT_TRUE(timer.workerRunning());
    ASSERT_TRUE(waitsOut(clock, {15}));
    // Restarting only begins a new wait; the tick comes from the step below.
    EXPECT_EQ(t.count, before);
    ASSERT_TRUE(clock.step());
    EXPECT_EQ(t.count, before + 1);
  }
}

TEST(KitTimer, ANewIntervalStartsTheWaitAgain) {
  SteppedTimerClock clock;
  TKitTimer timer;
  timer.setInterval(1000);
  timer.setSyncEvent(false);
  Ticks t;
  timer.setOnTimer(t.handler());
  ASSERT_TRUE(waitsOut(clock, {1000}));
  // The 1000 wait is still pending when the interval changes, and the worker drops it and waits
  // out 30 instead of finishing the old one.
  timer.setInterval(30);
  ASSERT_TRUE(waitsOut(clock, {30}));
  EXPECT_EQ(t.count, 0) << "changing the interval is no tick";
  ASSERT_TRUE(clock.step());
  EXPECT_EQ(t.count, 1);
}

// No stepped clock is needed: unthreaded, the timer runs on a QTimer child named GuiTimer, which
// test::elapse fires directly.
TEST(KitTimer, NotThreadedTicksOnTheGuiThread) {
  TKitTimer timer;
  timer.setThreaded(false);
  timer.setInterval(20);
  timer.setSyncEvent(false);
  Ticks t;
  timer.setOnTimer(t.handler());
  EXPECT_FALSE(timer.workerRunning());
  // Changing the priority does not start a worker while the timer is unthreaded.
  timer.setThreadPriority(TKitTimer::tpHighest);
  EXPECT_FALSE(timer.workerRunning());
  QTimer *gui = test::timerOf(&timer, "GuiTimer");
  ASSERT_NE(gui, nullptr);
  EXPECT_TRUE(gui->isActive());
  EXPECT_EQ(gui->interval(), 20);
  test::elapse(gui);
  test::elapse(gui);
  EXPECT_EQ(t.count, 2);
  EXPECT_TRUE(t.onGuiThread);
  EXPECT_FALSE(t.offGuiThread);
  // Turning threading back on moves ticking to the worker and stops the GUI timer.
  timer.setThreaded(true);
  EXPECT_TRUE(timer.workerRunning());
  EXPECT_FALSE(gui->isActive());
}

// getpriority can legitimately return -1, so errno is cleared first and checked after; -100 lies
// outside the nice range of -20 to 19 and marks a failed read. With a thread id in place of a
// process id, it reads that thread's nice on Linux.
int niceOf(id_t thread) {
  errno = 0;
  const int nice = getpriority(PRIO_PROCESS, thread);
  return errno == 0 ? nice : -100;
}

// The worker takes on the timer's priority as a nice value around the
// process's own, on the scale the codec's painters use.
TEST(KitTimer, WorkerRunsAtTheTimersPriority) {
  // The expected nice values are offsets from the process's own nice.
  const int base = niceOf(id_t(getpid()));
  ASSERT_NE(base, -100);
  SteppedTimerClock clock;
  TKitTimer timer;
  timer.setInterval(20);
  timer.setSyncEvent(false);
  std::atomic<int> nice{-100};
  // gettid names the thread running the handler, so this reads the worker's own nice rather than
  // the process's.
  timer.setOnTimer([&](TKitTimer *) { nice = niceOf(id_t(syscall(SYS_gettid))); });
  struct Case {
    TKitTimer::TThreadPriority priority;
    int nice;
  };
  // With base 0: normal 0, lower 5, lowest 10; with base 12: lower 17, and lowest is capped at 19,
  // the top of the nice range.
  std::vector<Case> cases = {{TKitTimer::tpNormal, base},
                             {TKitTimer::tpLower, std::min(base + 5, 19)},
                             {TKitTimer::tpLowest, std::min(base + 10, 19)}};
  // Back up to normal only where the process may raise a thread again (as
  // root in CI).
  if (threadPriorityReversible()) cases.push_back({TKitTimer::tpNormal, base});
  // Idle always expects 19, and it comes last, so no later case has to raise the thread again.
  cases.push_back({TKitTimer::tpIdle, 19});
  int interval = 20;
  for (const Case &c : cases) {
    SCOPED_TRACE(int(c.priority));
    timer.setThreadPriority(c.priority);
    // A new interval too, to see the worker wait again after the change.
    timer.setInterval(++interval);
    // The marker is reset so a value left over from the previous case cannot pass the check.
    nice = -100;
    // The interval rises by one each case (21, 22, …), so the expected wait list names only the
    // wait started after this priority change.
    ASSERT_TRUE(waitsOut(clock, {interval}));
    ASSERT_TRUE(clock.step());
    EXPECT_EQ(nice, c.nice);
  }
}

// The handler throws on every tick; the timer must keep ticking and report each error as a message
// box through the scripted seam.
TEST(KitTimer, ErrorsAreShownEachIntervalAndTheTimerGoesOn) {
  SteppedTimerClock clock;
  TKitTimer timer;
  timer.setInterval(20);
  timer.setSyncEvent(false);
  std::atomic<int> calls{0};
  timer.setOnTimer([&](TKitTimer *) {
    ++calls;
    throw EFormatError();
  });
  ASSERT_TRUE(waitsOut(clock, {20}));
  for (int k = 0; k < 3; ++k) ASSERT_TRUE(clock.step());
  EXPECT_EQ(calls, 3);
  // Each error is shown from the GUI thread's queue.
  ASSERT_TRUE(pumpUntil([] { return test::scripted().boxes.size() == 3; }));
  // Only the first box's text is checked: the message of EFormatError.
  EXPECT_EQ(test::scripted().boxes[0].text, QStringLiteral("Error file format."));
}

// The 5000 wait is never stepped, so leaving the scope only returns if the destructor interrupts
// the worker's wait.
TEST(KitTimer, FreeingARunningTimerReturnsAtOnce) {
  SteppedTimerClock clock;
  Ticks t;
  {
    TKitTimer timer;
    timer.setInterval(5000);
    timer.setSyncEvent(false);
    timer.setOnTimer(t.handler());
    ASSERT_TRUE(waitsOut(clock, {5000}));
  }  // the wait is cut short: otherwise this would never return
  // After destruction no wait is pending and the handler never ran.
  EXPECT_TRUE(clock.intervals().empty());
  EXPECT_EQ(t.count, 0);
}

// The handler runs on the GUI thread while the worker waits for it; freeing
// the timer there ends the worker without waiting for the handler to return.
TEST(KitTimer, ASyncedHandlerMayFreeItsTimer) {
  // Held in a unique_ptr so the handler can destroy the timer from inside its own call.
  SteppedTimerClock clock;
  auto timer = std::make_unique<TKitTimer>();
  timer->setInterval(20);
  std::atomic<bool> freed{false};
  timer->setOnTimer([&](TKitTimer *) {
    // This runs on the GUI thread while the worker is blocked waiting for it.
    timer.reset();
    freed = true;
  });
  ASSERT_TRUE(waitsOut(clock, {20}));
  // tick's result is checked to be 1, meaning one pending wait ended; the test then pumps the GUI
  // queue until the synced handler has run.
  ASSERT_EQ(clock.tick(), 1u);
  ASSERT_TRUE(pumpUntil([&] { return freed.load(); }));
  EXPECT_TRUE(clock.intervals().empty());
}

TEST(KitTimer, SynchronizeCallRunsOnTheGuiThreadFromTheWorker) {
  SteppedTimerClock clock;
  TKitTimer timer;
  timer.setInterval(20);
  timer.setSyncEvent(false);
  std::atomic<bool> ranOnGui{false};
  std::atomic<int> done{0};
  timer.setOnTimer([&](TKitTimer *self) {
    // Called from the worker (sync is off); the lambda records whether it ran on the GUI thread,
    // and done counts the handler calls that returned after SynchronizeCall.
    self->SynchronizeCall([&] { ranOnGui = QThread::currentThread() == qApp->thread(); });
    ++done;
  });
  ASSERT_TRUE(waitsOut(clock, {20}));
  ASSERT_TRUE(clock.step());
  EXPECT_EQ(done, 1);
  EXPECT_TRUE(ranOnGui);
}

}  // namespace
}  // namespace qm
