/*
 * Implements the auto-reset event and the counting semaphore that painters and the render pool
 * wait on, and the process-wide clock they read time from. The steady real clock is installed by
 * default. Replacing it first frees the render pool and waits for detached painters, so no thread
 * is still waiting on the clock being replaced.
 */
#include "gif/PainterClock.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "gif/GIFPainter.h"
#include "gif/RenderPool.h"

namespace qm::gif {

void WakeEvent::set() {
  std::lock_guard lock(mutex_);
  set_ = true;
  cv_.notify_all();
}

bool WakeEvent::wait(int64_t ms) {
  std::unique_lock lock(mutex_);
  if (ms < 0) cv_.wait(lock, [&] { return set_; });
  else if (!cv_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return set_; })) return false;
  // A successful wait resets the event, so each set is taken by one waiter. The others woken by
  // notify_all see the flag cleared and go on waiting. A timeout leaves the flag as it was.
  set_ = false;
  return true;
}

void WorkSemaphore::release(int count) {
  std::lock_guard lock(mutex_);
  count_ += count;
  cv_.notify_all();
}

bool WorkSemaphore::wait(int64_t ms) {
  std::unique_lock lock(mutex_);
  if (ms < 0) cv_.wait(lock, [&] { return count_ > 0; });
  else if (!cv_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return count_ > 0; })) return false;
  // Each successful wait takes exactly one count.
  --count_;
  return true;
}

void PainterClock::pause(int64_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

namespace {
class RealClock : public PainterClock {
 public:
  int64_t nowMs() override {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  }
  bool wait(WakeEvent &event, int64_t ms) override { return event.wait(ms); }
  void sleep(int64_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

RealClock realClock;
std::atomic<PainterClock *> installedClock{&realClock};
}  // namespace

PainterClock &painterClock() { return *installedClock.load(); }

void setPainterClock(PainterClock *clock) {
  TRenderer::release();
  waitForDetachedPainters();
  installedClock = clock ? clock : &realClock;
}

}  // namespace qm::gif
