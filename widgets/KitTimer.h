#pragma once
// A timer whose ticks come from a worker thread of its own: OnTimer runs on
// the GUI thread (SyncEvent) or on the worker itself. Not threaded, it falls
// back to an ordinary timer of the GUI thread.
#include <QObject>
#include <QThread>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

class QTimer;

namespace qm {

// How a timer's worker waits out its interval; tests install a clock they
// step by hand.
class KitTimerClock {
 public:
  virtual ~KitTimerClock() = default;
  // Called with `lock` holding the mutex of `cv`. Waits until `ms` have
  // passed (false) or `interrupted` holds (true), which is checked again
  // each time `cv` is notified. Returns with `lock` held.
  virtual bool waitInterval(std::unique_lock<std::mutex> &lock, std::condition_variable &cv, int ms,
                            const std::function<bool()> &interrupted) = 0;
};
KitTimerClock &kitTimerClock();
// Null restores the real clock. Only while no worker waits out an interval.
void setKitTimerClock(KitTimerClock *clock);

class TKitTimer : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool Enabled READ enabled WRITE setEnabled)
  Q_PROPERTY(int Interval READ interval WRITE setInterval)
  Q_PROPERTY(bool SyncEvent READ syncEvent WRITE setSyncEvent)
  Q_PROPERTY(bool Threaded READ threaded WRITE setThreaded)
  Q_PROPERTY(TThreadPriority ThreadPriority READ threadPriority WRITE setThreadPriority)

 public:
  // The scale of platform/thread/ThreadPriority.h. The worker takes it on
  // when it resumes; as there, a priority above normal, or back up to
  // normal, needs a privilege the process may lack.
  enum TThreadPriority { tpIdle, tpLowest, tpLower, tpNormal, tpHigher, tpHighest, tpTimeCritical };
  Q_ENUM(TThreadPriority)

  explicit TKitTimer(QObject *owner = nullptr);
  // Stops the worker at once (a sleep in progress is cut short) and joins it.
  ~TKitTimer() override;

  bool enabled() const { return enabled_; }
  void setEnabled(bool on);
  int interval() const { return interval_; }
  void setInterval(int ms);
  bool syncEvent() const { return syncEvent_; }
  void setSyncEvent(bool on) { syncEvent_ = on; }
  bool threaded() const { return threaded_; }
  void setThreaded(bool on);
  TThreadPriority threadPriority() const { return priority_; }
  void setThreadPriority(TThreadPriority priority);
  // OnTimer, with the timer as sender.
  void setOnTimer(std::function<void(TKitTimer *)> handler);

  // Runs `call` on the GUI thread and waits for it when called from the
  // running worker; otherwise runs it directly.
  void SynchronizeCall(const std::function<void()> &call);
  // True while the worker thread sleeps and ticks (not suspended).
  bool workerRunning() const;

 protected:
  // Calls OnTimer while enabled, not being destroyed and a handler is set.
  virtual void Timer();

 private:
  struct Shared;
  void UpdateTimer();
  void workerLoop();

  std::atomic<bool> enabled_{true};
  int interval_ = 1000;
  std::atomic<bool> syncEvent_{true};
  bool threaded_ = true;
  TThreadPriority priority_ = tpNormal;
  std::atomic<bool> destroying_{false};
  mutable std::mutex handlerMutex_;
  std::function<void(TKitTimer *)> onTimer_;
  std::shared_ptr<Shared> shared_;
  std::unique_ptr<QThread> worker_;
  std::unique_ptr<QTimer> guiTimer_;  // not threaded; a child named "GuiTimer"
};

}  // namespace qm
