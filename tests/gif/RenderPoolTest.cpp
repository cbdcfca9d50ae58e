// The render pool on its own: clients that count their renderings, a clock
// that stands for the pool's waits, and the GUI thread's queue run by hand.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "gif/PainterClock.h"
#include "gif/RenderPool.h"
#include "platform/thread/SyncQueue.h"
#include "support/Patience.h"

namespace qm::gif {
namespace {

class Client : public RenderClient {
 public:
  void renderAhead() override { ++renders; }
  WakeEvent &renderedEvent() override { return event; }
  int renderPriority() const override { return 3; }
  std::atomic<int> renders{0};
  WakeEvent event;
};

// The pool's waits as the test wants them: a request's wait ends at once
// (a time-out) or only when woken; idle threads time out when told to.
class PoolClock : public PainterClock {
 public:
  PoolClock() { setPainterClock(this); }
  ~PoolClock() override { setPainterClock(nullptr); }
  int64_t nowMs() override { return 0; }
  bool wait(WakeEvent &event, int64_t ms) override { return event.wait(ms); }
  void sleep(int64_t) override {}
  bool waitForRender(WakeEvent &event, int64_t ms) override {
    record(renderWaits, ms);
    ++waiting;
    const bool woken = timeOut ? event.wait(0) : event.wait(-1);
    --waiting;
    ++waited;
    return woken;
  }
  bool waitForWork(WorkSemaphore &work, int64_t ms) override {
    record(workWaits, ms);
    for (;;) {
      if (work.wait(1)) return true;
      if (idleEnds) return false;
    }
  }
  void pause(int64_t ms) override { record(pauses, ms); }

  std::atomic<bool> timeOut{false}, idleEnds{false};
  std::atomic<int> waiting{0}, waited{0};
  std::mutex lock;
  std::vector<int64_t> renderWaits, workWaits, pauses;

 private:
  void record(std::vector<int64_t> &v, int64_t ms) {
    std::lock_guard guard(lock);
    v.push_back(ms);
  }
};

// Polls without running the GUI thread's queue; a safety net, not timing.
using test::waitUntil;

// Runs the calls handed to the GUI thread until `done`.
bool pumpUntil(const std::function<bool()> &done) {
  return waitUntil(done, [] {
    SyncQueue::instance().pump();
    test::sleepAMillisecond();
  });
}

struct Requester {
  std::atomic<bool> done{false};
  bool result = false;
  std::thread thread;
  void start(TRenderer &pool, Client &client) {
    thread = std::thread([&] {
      result = pool.request(client);
      done = true;
    });
  }
  ~Requester() {
    if (thread.joinable()) thread.join();
  }
};

TEST(RenderPool, AtMostFourThreadsServeTheRequestsAndIdleOnesAreReused) {
  // Declared so that the pool goes first: its end wakes whoever still waits.
  PoolClock clock;
  std::vector<Client> clients(6);
  std::vector<Requester> requesters(6);
  TRenderer pool;
  // The GUI thread does not run the renderings yet, so every thread stays
  // busy with the request it took: a new request finds the first thread
  // busy and gets a thread of its own, up to four.
  for (size_t i = 0; i < clients.size(); ++i) {
    requesters[i].start(pool, clients[i]);
    const size_t threads = std::min<size_t>(i + 1, 4), waiting = i + 1 - threads;
    ASSERT_TRUE(waitUntil([&] { return pool.threadCount() == threads && pool.pendingRequests() == waiting; })) << i;
  }
  ASSERT_TRUE(pumpUntil([&] {
    for (auto &r : requesters)
      if (!r.done) return false;
    return true;
  }));
  for (size_t i = 0; i < clients.size(); ++i) {
    EXPECT_EQ(clients[i].renders, 1) << i;
    EXPECT_TRUE(requesters[i].result) << i;
  }
  EXPECT_EQ(pool.threadCount(), 4u);
  // A thread that finished with requests still waiting paused 10 ms.
  {
    std::lock_guard guard(clock.lock);
    EXPECT_FALSE(clock.pauses.empty());
    for (int64_t ms : clock.pauses) EXPECT_EQ(ms, 10);
    for (int64_t ms : clock.renderWaits) EXPECT_EQ(ms, 5000);
  }
  // Idle threads are used again before any new one is made.
  Client again;
  Requester more;
  more.start(pool, again);
  ASSERT_TRUE(pumpUntil([&] { return more.done.load(); }));
  EXPECT_EQ(again.renders, 1);
  EXPECT_EQ(pool.threadCount(), 4u);
}

TEST(RenderPool, OneRequesterAtATimeKeepsOneThread) {
  PoolClock clock;
  Client client;
  TRenderer pool;
  for (int i = 0; i < 3; ++i) {
    Requester r;
    r.start(pool, client);
    ASSERT_TRUE(pumpUntil([&] { return r.done.load(); }));
    EXPECT_TRUE(r.result);
  }
  EXPECT_EQ(client.renders, 3);
  EXPECT_EQ(pool.threadCount(), 1u);
}

TEST(RenderPool, ARequestThatTimesOutIsWithdrawnAndNotSignalledLater) {
  PoolClock clock;
  clock.timeOut = true;
  Client client;
  Requester r;
  TRenderer pool;
  r.start(pool, client);
  // Nothing can be rendered before the GUI thread runs the call, so the
  // wait ends with nothing rendered; a thread that took the request is then
  // let finish.
  ASSERT_TRUE(waitUntil([&] { return clock.waited == 1; }));
  ASSERT_TRUE(pumpUntil([&] { return r.done.load(); }));
  EXPECT_FALSE(r.result);
  EXPECT_EQ(pool.pendingRequests(), 0u);
  EXPECT_FALSE(client.event.wait(0)) << "no wake left behind for the next frame's wait";
  std::lock_guard guard(clock.lock);
  EXPECT_EQ(clock.renderWaits, std::vector<int64_t>{5000});
}

TEST(RenderPool, ThreadsIdleForAMinuteEndAndNewOnesAreMadeWhenNeeded) {
  PoolClock clock;
  Client client;
  Requester r;
  TRenderer pool;
  {
    Requester first;
    first.start(pool, client);
    ASSERT_TRUE(pumpUntil([&] { return first.done.load(); }));
  }
  ASSERT_EQ(pool.threadCount(), 1u);
  clock.idleEnds = true;
  ASSERT_TRUE(waitUntil([&] { return pool.threadCount() == 0; }));
  clock.idleEnds = false;
  r.start(pool, client);
  ASSERT_TRUE(pumpUntil([&] { return r.done.load(); }));
  EXPECT_EQ(client.renders, 2);
  EXPECT_EQ(pool.threadCount(), 1u);
  std::lock_guard guard(clock.lock);
  for (int64_t ms : clock.workWaits) EXPECT_EQ(ms, 60000);
}

TEST(RenderPool, FreeingThePoolWakesEveryWaitingRequester) {
  PoolClock clock;  // requests wait without end unless woken
  std::vector<Client> clients(5);
  std::vector<Requester> requesters(5);
  auto pool = std::make_unique<TRenderer>();
  for (size_t i = 0; i < clients.size(); ++i) requesters[i].start(*pool, clients[i]);
  ASSERT_TRUE(waitUntil([&] { return clock.waiting == 5; }));
  pool->shutdown();
  ASSERT_TRUE(waitUntil([&] {
    for (auto &r : requesters)
      if (!r.done) return false;
    return true;
  }));
  for (auto &r : requesters) EXPECT_TRUE(r.result);
  EXPECT_EQ(pool->threadCount(), 0u);
  // A closed pool answers at once.
  Client late;
  EXPECT_FALSE(pool->request(late));
  pool.reset();
}

TEST(RenderPool, TheProcessPoolIsMadeOnDemandAndReleased) {
  PoolClock clock;
  const std::shared_ptr<TRenderer> first = TRenderer::instance();
  ASSERT_TRUE(first);
  EXPECT_EQ(TRenderer::instance(), first);
  TRenderer::release();
  Client client;
  EXPECT_FALSE(first->request(client));
  const std::shared_ptr<TRenderer> second = TRenderer::instance();
  EXPECT_NE(second, first);
}

}  // namespace
}  // namespace qm::gif
