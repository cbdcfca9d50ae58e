#pragma once
// Plays an animated picture: walks the frames, waits each frame's delay,
// applies the disposal methods and the loop count, and draws every frame
// into the picture's back buffer. An asynchronous painter times the frames
// on a thread of its own and hands every drawing step, every frame
// rendering and every notification to the GUI thread (SyncQueue).
#include <QImage>
#include <QRect>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

#include "gif/DrawOptions.h"

namespace qm::gif {

class TGIFFrame;
class TGIFPicture;
class TGIFPainter;

using PainterNotify = std::function<void(TGIFPainter &sender)>;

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

// Time as the painters see it; tests install their own.
class PainterClock {
 public:
  virtual ~PainterClock() = default;
  virtual int64_t nowMs() = 0;
  // An asynchronous painter's wait for its next frame; true when woken.
  virtual bool wait(WakeEvent &event, int64_t ms) = 0;
  // A synchronous painter's sleep.
  virtual void sleep(int64_t ms) = 0;
};
PainterClock &painterClock();
// Null restores the real clock. Only while no painter runs.
void setPainterClock(PainterClock *clock);

inline constexpr int kMsPerDelayUnit = 12;
inline constexpr int kDefaultDelayUnits = 10;
inline constexpr int kMinDelayUnits = 3;
inline constexpr int kMaxSyncDelayUnits = 1000;

// The units a frame is shown for, from its graphic control extension.
int frameDelayUnits(const TGIFFrame &frame, bool synchronous);
// Milliseconds to wait for `units` when the painter is `latenessMs` late,
// at `speed` percent.
int64_t frameWaitMs(int units, int64_t latenessMs, int speed);
// The colour that restored areas take.
QRgb painterBackground(TGIFPicture &picture);

class TGIFPainter {
 public:
  struct Notifications {
    PainterNotify start, frame, loop, end;
  };
  // `buffer` is the target (the picture's back buffer) as it is now: the
  // background copies are taken from it. `canvasKey` and `canvasRect` name
  // what the picture was asked to draw on.
  TGIFPainter(TGIFPicture &picture, DrawOptionSet options, const QImage &buffer, const void *canvasKey,
              const QRect &canvasRect, Notifications notifications);
  ~TGIFPainter();
  TGIFPainter(const TGIFPainter &) = delete;
  TGIFPainter &operator=(const TGIFPainter &) = delete;

  bool asynchronous() const { return options_.testFlag(DrawOption::Async); }
  DrawOptionSet options() const { return options_; }
  // -1 when not running.
  int currentFrame() const { return current_; }
  bool painted() const { return painted_; }
  bool terminated() const { return terminated_; }
  bool finished() const { return finished_; }
  bool paints(const void *canvasKey, const QRect &rect) const {
    return canvasKey == canvasKey_ && rect == canvasRect_;
  }

  // An asynchronous painter starts its thread; a synchronous one runs to
  // its end on the calling thread.
  void startPainting();
  void stopPainting();
  // Joins the thread of a finished painter. The failure of its run, if
  // any, is answered.
  std::exception_ptr join();

 private:
  void execute();
  void run();
  // On the GUI thread for an asynchronous painter, directly otherwise.
  void gui(const std::function<void()> &fn);
  void notify(const PainterNotify &fn);
  bool frameReady();
  void renderAhead();
  void showFrame(int &passes, size_t &loopStart, bool &loopSeen, int &pendingUnits);
  void drawFrame(TGIFFrame &frame);
  void restoreArea(QImage &surface, const TGIFFrame &frame);
  QRect frameArea(const TGIFFrame &frame, const QRect &rect) const;
  void waitAsync(int64_t ms);
  void waitSync(int64_t ms);

  TGIFPicture *picture_;
  const DrawOptionSet options_;
  const int speed_;
  const void *canvasKey_;
  const QRect canvasRect_;
  Notifications notify_;
  QRgb background_;
  std::atomic<int> current_{-1};
  int disposal_ = 1, previousDisposal_ = 1;
  std::atomic<bool> painted_{false}, terminated_{false}, finished_{false};
  QImage backgroundBuffer_, previousBuffer_, savedBackground_;
  WakeEvent wake_;
  bool hasWake_ = false;
  std::exception_ptr error_;
  std::thread thread_;
};

}  // namespace qm::gif
