#pragma once
// The render pool: at most four threads that have frames rendered ahead for
// asynchronous painters, so that drawing a frame later is only a copy. A
// render thread takes the oldest request, hands the rendering itself to the
// GUI thread (SyncQueue) at the requester's priority, and wakes the
// requester. Idle threads are reused first and end after 60 s without work.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "gif/PainterClock.h"

namespace qm::gif {

// What the pool renders for.
class RenderClient {
 public:
  virtual ~RenderClient() = default;
  // GUI thread: renders the first frame from the current one that needs it.
  virtual void renderAhead() = 0;
  // Set when the frame has been rendered; the requester waits on it.
  virtual WakeEvent &renderedEvent() = 0;
  // Thread priority to render at (ThreadPriority.h).
  virtual int renderPriority() const = 0;
};

class TRenderer;

class TRenderThread {
 public:
  explicit TRenderThread(TRenderer &renderer);
  // Joins the thread.
  ~TRenderThread();
  TRenderThread(const TRenderThread &) = delete;
  TRenderThread &operator=(const TRenderThread &) = delete;

  void start();
  void terminate() { terminated_ = true; }
  bool finished() const { return finished_; }

 private:
  friend class TRenderer;
  void run();
  bool serveOne(PainterClock &clock);

  TRenderer &renderer_;
  bool idle_ = true;  // under the renderer's request lock
  std::atomic<bool> terminated_{false}, finished_{false};
  std::thread thread_;
};

class TRenderer {
 public:
  static constexpr size_t kMaxThreads = 4;
  static constexpr int64_t kRequestTimeoutMs = 5000;
  static constexpr int64_t kIdleTimeoutMs = 60000;
  static constexpr int64_t kBusyPauseMs = 10;

  // The process's pool, made on first use; null once the process ends.
  static std::shared_ptr<TRenderer> instance();
  // Frees the pool when there is one: waiting requesters are woken, the
  // threads end and are joined. GUI thread.
  static void release();

  TRenderer() = default;
  ~TRenderer();
  TRenderer(const TRenderer &) = delete;
  TRenderer &operator=(const TRenderer &) = delete;

  // Not on the GUI thread: has the client's next frame rendered and waits
  // for it at most 5000 ms (the client's event set another way also ends
  // the wait); true when the wait ended by the event.
  bool request(RenderClient &client);

  size_t threadCount();
  size_t pendingRequests();

  // Wakes waiting requesters, ends the threads and joins them; requests
  // fail from then on. GUI thread.
  void shutdown();

 private:
  friend class TRenderThread;
  struct Request {
    RenderClient *client;
    bool waiting = true;  // the requester has not given up
    bool serving = false;
  };

  // Lock order: requests before threads.
  std::mutex requestsLock_;
  std::condition_variable served_;
  std::deque<Request *> requests_;  // not yet taken
  std::vector<Request *> live_;     // every request whose requester waits
  bool closed_ = false;
  std::mutex threadsLock_;
  std::deque<std::unique_ptr<TRenderThread>> threads_;  // idle ones at the front
  std::vector<std::unique_ptr<TRenderThread>> ended_;   // left after idling; joined later
  WorkSemaphore work_;
};

}  // namespace qm::gif
