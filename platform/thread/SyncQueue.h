#pragma once
// Work handed from worker threads to the GUI thread. A worker's call waits
// until the GUI thread has run it. The GUI thread runs waiting calls from
// its event loop and whenever it waits for a worker itself, so a GUI thread
// that waits for a worker which waits for the GUI thread still gets on.
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>

namespace qm {

class SyncQueue {
 public:
  static SyncQueue &instance();

  // Runs `fn` on the GUI thread and returns when it has run; an exception
  // it raises is raised again here. On the GUI thread it runs at once.
  void call(const std::function<void()> &fn);
  // GUI thread: runs every waiting call.
  void pump();
  // GUI thread: runs waiting calls until `done` holds. `done` is checked
  // again whenever a call arrives or `wake` is called.
  void pumpUntil(const std::function<bool()> &done);
  // Tells a GUI thread in pumpUntil to look at its condition again.
  void wake();

  // GUI thread: whether a handed-over call is running now. Its worker
  // cannot go on until the call returns, so it must not be waited for.
  bool inCall() const { return depth_ > 0; }

  static bool onGuiThread();

 private:
  struct Job {
    const std::function<void()> *fn;
    bool done = false;
    std::exception_ptr error;
  };
  std::mutex mutex_;
  std::condition_variable posted_, finished_;
  std::deque<Job *> jobs_;
  unsigned wakes_ = 0;
  int depth_ = 0;  // GUI thread only
};

}  // namespace qm
