#pragma once
// Plays an animated picture: walks the frames, waits each frame's delay,
// applies the disposal methods and the loop count, and draws every frame
// into its target: the picture's back buffer, or (drawing directly) the
// image the picture was drawn on. An asynchronous painter times the frames
// on a thread of its own, at the picture's PainterPriority, has frames
// rendered ahead by the render pool, and hands every drawing step and every
// notification to the GUI thread (SyncQueue).
#include <QImage>
#include <QRect>
#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "gif/DrawOptions.h"
#include "gif/PainterClock.h"
#include "gif/RenderPool.h"

namespace qm::gif {

class TGIFFrame;
class TGIFPicture;
class TGIFPainter;

using PainterNotify = std::function<void(TGIFPainter &sender)>;

inline constexpr int kMsPerDelayUnit = 12;
inline constexpr int kDefaultDelayUnits = 10;
inline constexpr int kMinDelayUnits = 3;
inline constexpr int kMaxSyncDelayUnits = 1000;
inline constexpr int kSyncWaitSliceMs = 100;

// The units a frame is shown for, from its graphic control extension.
int frameDelayUnits(const TGIFFrame &frame, bool synchronous);
// Milliseconds to wait for `units` when the painter is `latenessMs` late,
// at `speed` percent.
int64_t frameWaitMs(int units, int64_t latenessMs, int speed);
// The colour that restored areas take.
QRgb painterBackground(TGIFPicture &picture);

class TGIFPainter : public RenderClient {
 public:
  struct Notifications {
    PainterNotify start, frame, loop, end;
  };
  // Where the frames go. Without an image, the picture's back buffer as a
  // whole; with one, `rect` of that image, which the caller keeps alive
  // while the painter runs (or stops the painter first).
  struct Target {
    QImage *image = nullptr;
    QRect rect;
  };
  // `surface` is what the painter draws on as it is now (the back buffer or
  // the target image): the background copies are taken from it. `canvasKey`
  // and `canvasRect` name what the picture was asked to draw on.
  TGIFPainter(TGIFPicture &picture, DrawOptionSet options, Target target, const QImage &surface, const void *canvasKey,
              const QRect &canvasRect, Notifications notifications);
  ~TGIFPainter() override;
  TGIFPainter(const TGIFPainter &) = delete;
  TGIFPainter &operator=(const TGIFPainter &) = delete;

  bool asynchronous() const { return options_.testFlag(DrawOption::Async); }
  DrawOptionSet options() const { return options_; }
  // -1 when not running.
  int currentFrame() const { return current_; }
  bool painted() const { return painted_; }
  bool terminated() const { return terminated_; }
  bool finished() const { return finished_; }
  bool paints(const void *canvasKey, const QRect &rect) const { return canvasKey == canvasKey_ && rect == canvasRect_; }

  // An asynchronous painter starts its thread; a synchronous one runs to
  // its end on the calling thread.
  void startPainting();
  void stopPainting();
  // Joins the thread of a finished painter. The failure of its run, if
  // any, is answered.
  std::exception_ptr join();
  // GUI thread, the picture being freed: the painter no longer touches it
  // and ends by itself once told to stop.
  void detach();

  // The render pool's side (GUI thread for renderAhead).
  void renderAhead() override;
  WakeEvent &renderedEvent() override { return wake_; }
  int renderPriority() const override { return priority_; }

 private:
  void execute();
  void run();
  // On the GUI thread for an asynchronous painter, directly otherwise;
  // nothing once the painter has been told to stop.
  void gui(const std::function<void()> &fn);
  void notify(const PainterNotify &fn);
  bool frameReady();
  TGIFFrame *frameToRender() const;
  void prepareFrames();
  void showFrame(int &passes, size_t &loopStart, bool &loopSeen, int &pendingUnits);
  void drawFrame(TGIFFrame &frame);
  bool targetLost() const;
  void restoreArea(QImage &surface, QPoint origin, const TGIFFrame &frame);
  QRect frameArea(const TGIFFrame &frame, const QRect &rect) const;
  void waitAsync(int64_t ms);
  void waitSync(int64_t ms);

  std::mutex ownerLock_;  // guards picture_ against the painter's thread
  TGIFPicture *picture_;
  const DrawOptionSet options_;
  const int speed_;
  const int priority_;
  const Target target_;
  const uint64_t keptBuffer_;  // the back buffer drawn on, for KeepDC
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

// Moves the painters that have ended out of `painters`; freeing them joins
// their threads.
std::vector<std::unique_ptr<TGIFPainter>> takeFinishedPainters(std::vector<std::unique_ptr<TGIFPainter>> &painters);

// Painters whose picture was freed while they ran: they end by themselves
// and are joined and freed on the GUI thread.
void adoptDetachedPainter(std::unique_ptr<TGIFPainter> painter);
// GUI thread: joins and frees those that have ended.
void reapDetachedPainters();
size_t detachedPainterCount();
// GUI thread: tells them to stop and waits until every asynchronous one has
// ended, running the calls they hand over meanwhile.
void waitForDetachedPainters();

}  // namespace qm::gif
