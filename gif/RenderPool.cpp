/*
 * Implements the render pool. A process-wide TRenderer, held by a static Pool, queues requests
 * from painter threads and keeps up to four threads. Each thread takes the oldest request, runs
 * its rendering on the GUI thread through SyncQueue and sets the requester's event. The requester
 * keeps its Request on its own stack and, after waiting, erases it and waits until no thread is
 * still serving it. Threads that idle out move themselves to ended_, where the next request or
 * shutdown joins them.
 */
#include "gif/RenderPool.h"

#include <algorithm>

#include "platform/thread/SyncQueue.h"
#include "platform/thread/ThreadPriority.h"

namespace qm::gif {

namespace {

struct Pool {
  std::mutex lock;
  std::shared_ptr<TRenderer> renderer;
  bool ended = false;

  // The queue outlives the pool, which pumps it while its threads end.
  Pool() { SyncQueue::instance(); }
  // Marks the pool ended under its lock, so instance() never makes a renderer afterwards; the
  // renderer is shut down after the lock is released.
  ~Pool() {
    std::shared_ptr<TRenderer> last;
    {
      std::lock_guard guard(lock);
      last = std::move(renderer);
      ended = true;
    }
    if (last) last->shutdown();
  }
};

Pool &pool() {
  static Pool p;
  return p;
}

template <typename T, typename V>
void eraseValue(T &container, const V &value) {
  container.erase(std::remove(container.begin(), container.end(), value), container.end());
}

}  // namespace

std::shared_ptr<TRenderer> TRenderer::instance() {
  Pool &p = pool();
  std::lock_guard guard(p.lock);
  // After release() a fresh renderer is made on the next call, but once the pool has ended this
  // returns null.
  if (!p.renderer && !p.ended) p.renderer = std::make_shared<TRenderer>();
  return p.renderer;
}

void TRenderer::release() {
  std::shared_ptr<TRenderer> renderer;
  {
    Pool &p = pool();
    std::lock_guard guard(p.lock);
    renderer = std::move(p.renderer);
  }
  if (renderer) renderer->shutdown();
}

TRenderer::~TRenderer() { shutdown(); }

void TRenderer::shutdown() {
  std::vector<std::unique_ptr<TRenderThread>> threads;
  {
    std::lock_guard requests(requestsLock_);
    // Makes shutdown run once, whether it comes from release(), the pool's end or the destructor.
    if (closed_) return;
    closed_ = true;
    std::lock_guard guard(threadsLock_);
    for (auto &t : threads_) {
      t->terminate();
      threads.push_back(std::move(t));
    }
    threads_.clear();
    // Threads that idled out are collected too, so all of them are joined here. Requesters still
    // waiting are woken, so their request() calls return.
    for (auto &t : ended_) threads.push_back(std::move(t));
    ended_.clear();
    for (Request *r : live_)
      if (r->waiting) r->client->renderedEvent().set();
  }
  // One count per collected thread, so each blocked waitForWork returns and its thread sees
  // terminated_.
  work_.release(int(threads.size()));
  // A render thread may be waiting for the GUI thread to render.
  if (SyncQueue::onGuiThread())
    SyncQueue::instance().pumpUntil(
        [&] { return std::all_of(threads.begin(), threads.end(), [](const auto &t) { return t->finished(); }); });
  // Destroying the threads joins them.
  threads.clear();
}

bool TRenderer::request(RenderClient &client) {
  Request request{&client};
  std::vector<std::unique_ptr<TRenderThread>> ended;
  {
    std::lock_guard requests(requestsLock_);
    if (closed_) return false;
    std::lock_guard threads(threadsLock_);
    ended.swap(ended_);
    // A thread is started only when no idle thread is at the front and fewer than four exist. For
    // example, with three busy threads a fourth starts; with four busy, the request just queues.
    if ((threads_.empty() || !threads_.front()->idle_) && threads_.size() < kMaxThreads) {
      threads_.push_back(std::make_unique<TRenderThread>(*this));
      threads_.back()->start();
    }
    requests_.push_back(&request);
    live_.push_back(&request);
  }
  // Threads that idled out are joined here, outside both locks.
  ended.clear();  // they have left their loop; joining them is short
  work_.release();
  // Ends after kRequestTimeoutMs or when the client's event is set, either by the serving thread
  // or by shutdown.
  const bool woken = painterClock().waitForRender(client.renderedEvent(), kRequestTimeoutMs);
  std::unique_lock lock(requestsLock_);
  request.waiting = false;
  eraseValue(requests_, &request);
  eraseValue(live_, &request);
  // A thread rendering for this client finishes before the client may go.
  served_.wait(lock, [&] { return !request.serving; });
  return woken;
}

size_t TRenderer::threadCount() {
  std::lock_guard guard(threadsLock_);
  return threads_.size();
}

size_t TRenderer::pendingRequests() {
  std::lock_guard guard(requestsLock_);
  return requests_.size();
}

TRenderThread::TRenderThread(TRenderer &renderer) : renderer_(renderer) {}

TRenderThread::~TRenderThread() {
  if (thread_.joinable()) thread_.join();
}

void TRenderThread::start() {
  thread_ = std::thread([this] { run(); });
}

void TRenderThread::run() {
  // Made by a painter's thread, whose priority it would keep.
  setCurrentThreadPriority(kNormalPriority);
  PainterClock &clock = painterClock();
  while (!terminated_ && serveOne(clock)) {
  }
  finished_ = true;
  // Wakes the GUI thread's pump, which shutdown runs until every thread is finished.
  SyncQueue::instance().wake();
}

// False when the thread ends: told to, or idle for too long.
bool TRenderThread::serveOne(PainterClock &clock) {
  // A timeout means kIdleTimeoutMs without work. The thread cannot join itself, so it moves from
  // threads_ to ended_ for a later request or shutdown to join.
  if (!clock.waitForWork(renderer_.work_, TRenderer::kIdleTimeoutMs)) {
    std::lock_guard requests(renderer_.requestsLock_);
    std::lock_guard threads(renderer_.threadsLock_);
    auto &list = renderer_.threads_;
    auto self = std::find_if(list.begin(), list.end(), [&](const auto &t) { return t.get() == this; });
    if (self != list.end()) {
      renderer_.ended_.push_back(std::move(*self));
      list.erase(self);
    }
    return false;
  }
  if (terminated_) return false;
  TRenderer::Request *request = nullptr;
  {
    std::lock_guard requests(renderer_.requestsLock_);
    if (!renderer_.requests_.empty()) {
      request = renderer_.requests_.front();
      renderer_.requests_.pop_front();
      request->serving = true;
      idle_ = false;
    } else {
      idle_ = true;
      std::lock_guard threads(renderer_.threadsLock_);
      auto &list = renderer_.threads_;
      auto self = std::find_if(list.begin(), list.end(), [&](const auto &t) { return t.get() == this; });
      if (self != list.end() && self != list.begin()) {
        std::unique_ptr<TRenderThread> me = std::move(*self);
        list.erase(self);
        list.push_front(std::move(me));
      }
    }
  }
  if (!request) return true;
  // At the requester's priority, when the thread can come back from it.
  const bool prioritised = threadPriorityReversible();
  if (prioritised) setCurrentThreadPriority(request->client->renderPriority());
  try {
    SyncQueue::instance().call([&] { request->client->renderAhead(); });
  } catch (...) {
    // The painter meets the same failure when it draws the frame.
  }
  if (prioritised) setCurrentThreadPriority(kNormalPriority);
  bool pending;
  {
    std::lock_guard requests(renderer_.requestsLock_);
    // A requester that already timed out has cleared waiting and is not woken.
    if (request->waiting) request->client->renderedEvent().set();
    request->serving = false;
    idle_ = true;
    pending = !renderer_.requests_.empty();
    renderer_.served_.notify_all();
  }
  // With more requests queued, waits kBusyPauseMs before taking the next one.
  if (pending) clock.pause(TRenderer::kBusyPauseMs);
  return true;
}

}  // namespace qm::gif
