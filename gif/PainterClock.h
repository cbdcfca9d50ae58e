#pragma once
// Time and waits as the painters and the render pool see them. Tests install
// clocks of their own so that no test waits on the wall clock.
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace qm::gif {

// An auto-reset event.
class WakeEvent {
 public:
  void set();
  // Waits up to `ms` (negative: without end); true when the event was set.
  bool wait(int64_t ms);

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool set_ = false;
};

// A counting semaphore: one count per piece of work handed over.
class WorkSemaphore {
 public:
  void release(int count = 1);
  // Waits up to `ms` for a count and takes it; true when one was taken.
  bool wait(int64_t ms);

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  int64_t count_ = 0;
};

class PainterClock {
 public:
  virtual ~PainterClock() = default;
  virtual int64_t nowMs() = 0;
  // An asynchronous painter's wait for its next frame; true when woken.
  virtual bool wait(WakeEvent &event, int64_t ms) = 0;
  // A synchronous painter's sleep.
  virtual void sleep(int64_t ms) = 0;

  // The render pool's waits, in real time unless a clock says otherwise.
  // A painter waiting for a frame to be rendered; true when woken.
  virtual bool waitForRender(WakeEvent &event, int64_t ms) { return event.wait(ms); }
  // A render thread waiting for work; true when a request came.
  virtual bool waitForWork(WorkSemaphore &work, int64_t ms) { return work.wait(ms); }
  // A render thread's pause while requests are still pending.
  virtual void pause(int64_t ms);
};

PainterClock &painterClock();
// Null restores the real clock. Only while no painter of a picture runs:
// the render pool is freed and painters left running by freed pictures are
// waited for first, so that nothing goes on waiting on the clock replaced.
void setPainterClock(PainterClock *clock);

}  // namespace qm::gif
