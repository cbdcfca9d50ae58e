/*
 * Drives OnTimer either from a QTimer on the GUI thread or from a worker thread that is made with
 * the timer and kept until it is destroyed. Each setter records its value and calls UpdateTimer,
 * which decides whether ticks run (nonzero interval, enabled, handler set), starts or stops the
 * QTimer, and publishes running, interval and priority into Shared. It also bumps Shared's
 * generation, which restarts a sleeping worker. The worker sleeps one interval at a time through
 * the installed clock, then calls Timer with the lock released, directly or through
 * SynchronizeCall.
 */
#include "widgets/KitTimer.h"

#include <QCoreApplication>
#include <QTimer>
#include <chrono>
#include <condition_variable>

#include "platform/base/Exceptions.h"
#include "platform/thread/ThreadPriority.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/ErrorHandler.h"

namespace qm {

// What the worker and the GUI thread share, under one lock.
struct TKitTimer::Shared {
  std::mutex m;
  std::condition_variable cv;
  bool terminated = false;
  bool running = false;  // resumed
  int interval = 1000;
  int priority = kNormalPriority;  // what the worker takes on when it resumes
  unsigned generation = 0;         // bumped by every change, to restart a sleep
  // Set on the GUI thread once a SynchronizeCall body has finished; the worker waits on it.
  bool callDone = false;
};

namespace {

class RealClock final : public KitTimerClock {
 public:
  bool waitInterval(std::unique_lock<std::mutex> &lock, std::condition_variable &cv, int ms,
                    const std::function<bool()> &interrupted) override {
    return cv.wait_for(lock, std::chrono::milliseconds(ms), interrupted);
  }
};

RealClock realClock;
// Atomic because each worker reads it at every interval while setKitTimerClock may run on another
// thread.
std::atomic<KitTimerClock *> installedClock{&realClock};

}  // namespace

// The enum matches the platform scale at both ends and at normal, so priority_ goes to
// setCurrentThreadPriority as a plain int.
static_assert(TKitTimer::tpIdle == 0 && TKitTimer::tpNormal == kNormalPriority && TKitTimer::tpTimeCritical == 6);

KitTimerClock &kitTimerClock() { return *installedClock.load(); }
void setKitTimerClock(KitTimerClock *clock) { installedClock = clock ? clock : &realClock; }

TKitTimer::TKitTimer(QObject *owner) : QObject(owner), shared_(std::make_shared<Shared>()) {
  // Made suspended with the component and kept for its life.
  worker_.reset(QThread::create([this] { workerLoop(); }));
  worker_->start();
}

TKitTimer::~TKitTimer() {
  destroying_ = true;
  // Cleared before the worker is told to end, so a tick already past its sleep calls no handler in
  // Timer.
  enabled_ = false;
  {
    std::lock_guard lock(handlerMutex_);
    onTimer_ = nullptr;
  }
  {
    std::lock_guard lock(shared_->m);
    shared_->terminated = true;
  }
  // terminated also ends a worker's wait in SynchronizeCall, whose GUI-side call cannot run while
  // this destructor occupies the GUI thread.
  shared_->cv.notify_all();
  worker_->wait();
}

void TKitTimer::setEnabled(bool on) {
  if (on == enabled_) return;
  enabled_ = on;
  UpdateTimer();
}

void TKitTimer::setInterval(int ms) {
  if (ms == interval_) return;
  interval_ = ms;
  UpdateTimer();
}

void TKitTimer::setThreaded(bool on) {
  if (on == threaded_) return;
  threaded_ = on;
  UpdateTimer();
}

void TKitTimer::setThreadPriority(TThreadPriority priority) {
  if (priority == priority_) return;
  priority_ = priority;
  // Only the worker uses the priority, so a timer that is not threaded just records it.
  if (threaded_) UpdateTimer();
}

void TKitTimer::setOnTimer(std::function<void(TKitTimer *)> handler) {
  bool changed;
  {
    std::lock_guard lock(handlerMutex_);
    // Only a switch between set and unset can change whether ticks run, so replacing one handler
    // with another needs no restart.
    changed = static_cast<bool>(handler) != static_cast<bool>(onTimer_);
    onTimer_ = std::move(handler);
  }
  if (changed) UpdateTimer();
}

void TKitTimer::UpdateTimer() {
  bool assigned;
  {
    std::lock_guard lock(handlerMutex_);
    assigned = static_cast<bool>(onTimer_);
  }
  // For example, Interval 0 stops all ticks even while Enabled is true and a handler is set.
  const bool run = interval_ != 0 && enabled_ && assigned;
  if (threaded_) {
    if (guiTimer_) guiTimer_->stop();
  } else {
    if (!guiTimer_) {
      guiTimer_ = std::make_unique<QTimer>(this);
      guiTimer_->setObjectName(QStringLiteral("GuiTimer"));
      connect(guiTimer_.get(), &QTimer::timeout, this, [this] { guarded([this] { Timer(); }); });
    }
    guiTimer_->stop();
    if (run) guiTimer_->start(interval_);
  }
  {
    std::lock_guard lock(shared_->m);
    shared_->running = threaded_ && run;
    // Copied only while running, so a suspended worker takes on the new priority when it resumes.
    if (shared_->running) shared_->priority = priority_;
    shared_->interval = interval_;
    // Any change, even one to a field the worker ignores, makes a sleep in progress start over
    // with the current interval.
    ++shared_->generation;
  }
  shared_->cv.notify_all();
}

bool TKitTimer::workerRunning() const {
  std::lock_guard lock(shared_->m);
  return shared_->running && !shared_->terminated;
}

void TKitTimer::Timer() {
  if (!enabled_ || destroying_) return;
  std::function<void(TKitTimer *)> handler;
  {
    std::lock_guard lock(handlerMutex_);
    // The handler is copied and called outside the lock, so setOnTimer can replace it while a tick
    // runs.
    handler = onTimer_;
  }
  if (handler) handler(this);
}

void TKitTimer::SynchronizeCall(const std::function<void()> &call) {
  if (QThread::currentThread() != worker_.get() || !workerRunning()) {
    call();
    return;
  }
  const std::shared_ptr<Shared> shared = shared_;
  {
    std::lock_guard lock(shared->m);
    // There is only one worker, so at most one call is pending; the flag is reset before posting
    // so a true left from the last call is not taken as done.
    shared->callDone = false;
  }
  // The GUI thread runs it; a timer destroyed meanwhile drops the call.
  QMetaObject::invokeMethod(
      this,
      [shared, call] {
        try {
          call();
        } catch (...) {
          handleException(std::current_exception());
        }
        {
          std::lock_guard lock(shared->m);
          shared->callDone = true;
        }
        shared->cv.notify_all();
      },
      Qt::QueuedConnection);
  std::unique_lock lock(shared->m);
  // The wait also ends on terminated, so the worker is never left waiting on a call the GUI thread
  // will not run.
  shared->cv.wait(lock, [&] { return shared->callDone || shared->terminated; });
}

void TKitTimer::workerLoop() {
  Shared &s = *shared_;
  std::unique_lock lock(s.m);
  // Starts at normal, so setCurrentThreadPriority is called only when some other priority is asked
  // for.
  int priority = kNormalPriority;
  while (!s.terminated) {
    if (!s.running) {
      s.cv.wait(lock, [&] { return s.running || s.terminated; });
      continue;
    }
    if (s.priority != priority) {
      priority = s.priority;
      setCurrentThreadPriority(priority);
    }
    const unsigned generation = s.generation;
    // The generation is taken before the sleep: an UpdateTimer during it makes the predicate hold,
    // waitInterval returns true and the loop rechecks running and priority.
    if (kitTimerClock().waitInterval(lock, s.cv, s.interval,
                                     [&] { return s.terminated || s.generation != generation; }))
      continue;  // stopped, ended or changed: start over
    // No ticks are made once the application is shutting down.
    if (QCoreApplication::closingDown()) break;
    // Released for the tick, so a slow handler does not block UpdateTimer or the destructor.
    lock.unlock();
    if (enabled_) {
      if (syncEvent_) {
        SynchronizeCall([this] { Timer(); });
      } else {
        try {
          Timer();
        } catch (const EAbort &) {
        } catch (...) {
          // Shown by the GUI thread; the next interval follows.
          QMetaObject::invokeMethod(
              qApp, [e = std::current_exception()] { handleException(e); }, Qt::QueuedConnection);
        }
      }
    }
    lock.lock();
  }
}

QM_REGISTER_CLASS(TKitTimer);

}  // namespace qm
