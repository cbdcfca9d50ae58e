#pragma once
// The kit timers' clock in a test: a worker's interval passes only when the
// test steps the clock, so tests count ticks exactly and never wait for time
// to pass. Installed for its own life; make it before the timers it drives.
#include <QCoreApplication>
#include <algorithm>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "support/Patience.h"
#include "widgets/KitTimer.h"

namespace qm::test {

// Runs the GUI thread's events until `done` holds; false when it never does
// (a net against hanging, not a measure of time).
inline bool pumpUntil(const std::function<bool()> &done) {
  return waitUntil(done, [] {
    QCoreApplication::processEvents();
    std::this_thread::yield();
  });
}

class SteppedTimerClock final : public KitTimerClock {
 public:
  SteppedTimerClock() { setKitTimerClock(this); }
  ~SteppedTimerClock() override { setKitTimerClock(nullptr); }
  SteppedTimerClock(const SteppedTimerClock &) = delete;
  SteppedTimerClock &operator=(const SteppedTimerClock &) = delete;

  bool waitInterval(std::unique_lock<std::mutex> &lock, std::condition_variable &cv, int ms,
                    const std::function<bool()> &interrupted) override {
    Waiter self{lock.mutex(), &cv, ms};
    // The clock's own lock is never taken while a timer's is held.
    lock.unlock();
    {
      const std::lock_guard guard(mutex_);
      waiters_.push_back(&self);
      ++entered_;
    }
    lock.lock();
    while (!interrupted() && !self.passed) cv.wait(lock);
    const bool wasInterrupted = interrupted();
    lock.unlock();
    {
      const std::lock_guard guard(mutex_);
      waiters_.erase(std::find(waiters_.begin(), waiters_.end(), &self));
    }
    lock.lock();
    return wasInterrupted;
  }

  // How many workers wait out an interval now, and the intervals they wait.
  std::vector<int> intervals() const {
    const std::lock_guard guard(mutex_);
    std::vector<int> out;
    for (const Waiter *w : waiters_) out.push_back(w->ms);
    return out;
  }

  // Lets the interval of every worker waiting now pass; returns how many.
  size_t tick() {
    const std::lock_guard guard(mutex_);
    size_t granted = 0;
    for (Waiter *w : waiters_) {
      const std::lock_guard timer(*w->mutex);
      if (w->passed) continue;
      w->passed = true;
      w->cv->notify_all();
      ++granted;
    }
    return granted;
  }

  // Once `workers` wait out their interval, tick(), then runs the GUI
  // thread's events until each worker it let go has done its tick and waits
  // again. False when that never happens (a timer its tick stopped, or a
  // hang).
  bool step(size_t workers = 1) {
    if (!pumpUntil([&] { return intervals().size() >= workers; })) return false;
    size_t target = 0;
    {
      const std::lock_guard guard(mutex_);
      target = entered_;
    }
    target += tick();
    return pumpUntil([&] {
      const std::lock_guard guard(mutex_);
      return entered_ >= target;
    });
  }

 private:
  struct Waiter {
    std::mutex *mutex;
    std::condition_variable *cv;
    int ms;
    bool passed = false;  // under *mutex
  };
  mutable std::mutex mutex_;
  std::vector<Waiter *> waiters_;
  size_t entered_ = 0;
};

}  // namespace qm::test
