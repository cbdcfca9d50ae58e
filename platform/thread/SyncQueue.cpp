/*
 * Hands calls from worker threads to the GUI thread. call() queues a pointer to a Job on its own
 * stack, posts a pump to the event loop, and sleeps on finished_ until pump() has run it.
 * pumpUntil lets the GUI thread serve such calls while it waits, rechecking its condition on each
 * arrival or wake(). mutex_ guards jobs_, wakes_ and each Job's result.
 */
#include "platform/thread/SyncQueue.h"

#include <QCoreApplication>
#include <QThread>
#include <chrono>

namespace qm {

SyncQueue &SyncQueue::instance() {
  static SyncQueue queue;
  return queue;
}

bool SyncQueue::onGuiThread() {
  const QCoreApplication *app = QCoreApplication::instance();
  return !app || QThread::currentThread() == app->thread();
}

void SyncQueue::call(const std::function<void()> &fn) {
  if (onGuiThread()) {
    fn();
    return;
  }
  // The queue keeps a pointer to this stack Job, so this frame must not return before pump has set
  // done.
  Job job{&fn, false, nullptr};
  std::unique_lock lock(mutex_);
  jobs_.push_back(&job);
  posted_.notify_all();
  lock.unlock();
  // The event loop runs the call when the GUI thread is not waiting here.
  if (QCoreApplication *app = QCoreApplication::instance())
    QMetaObject::invokeMethod(
        app, [] { SyncQueue::instance().pump(); }, Qt::QueuedConnection);
  lock.lock();
  finished_.wait(lock, [&] { return job.done; });
  if (job.error) std::rethrow_exception(job.error);
}

void SyncQueue::pump() {
  std::unique_lock lock(mutex_);
  while (!jobs_.empty()) {
    Job *job = jobs_.front();
    jobs_.pop_front();
    // fn runs without the lock, so workers can queue jobs and call wake() meanwhile.
    lock.unlock();
    std::exception_ptr error;
    ++depth_;
    try {
      (*job->fn)();
    } catch (...) {
      error = std::current_exception();
    }
    --depth_;
    lock.lock();
    job->error = error;
    job->done = true;
    finished_.notify_all();
  }
}

void SyncQueue::pumpUntil(const std::function<bool()> &done) {
  for (;;) {
    unsigned seen;
    {
      std::lock_guard lock(mutex_);
      // Reading wakes_ before pumping means a wake during pump or done() ends the wait below at
      // once.
      seen = wakes_;
    }
    pump();
    if (done()) return;
    std::unique_lock lock(mutex_);
    // The time-out is only a safety net; arrivals and wakes end the wait.
    posted_.wait_for(lock, std::chrono::milliseconds(50), [&] { return !jobs_.empty() || wakes_ != seen; });
  }
}

void SyncQueue::wake() {
  std::lock_guard lock(mutex_);
  ++wakes_;
  posted_.notify_all();
}

}  // namespace qm
