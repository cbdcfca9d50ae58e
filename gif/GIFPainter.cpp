#include "gif/GIFPainter.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "gif/GIFPicture.h"
#include "platform/picture/Color.h"
#include "platform/thread/SyncQueue.h"
#include "platform/thread/ThreadPriority.h"

namespace qm::gif {

int frameDelayUnits(const TGIFFrame &frame, bool synchronous) {
  const TGIFGraphicControlExtension *gce = frame.graphicControlExtension();
  int units = gce && gce->delay() > 0 ? gce->delay() : kDefaultDelayUnits;
  units = std::max(units, kMinDelayUnits);
  return synchronous ? std::min(units, kMaxSyncDelayUnits) : units;
}

int64_t frameWaitMs(int units, int64_t latenessMs, int speed) {
  return std::llround(double(int64_t(units) * kMsPerDelayUnit - latenessMs) * 100.0 / speed);
}

QRgb painterBackground(TGIFPicture &picture) {
  if (picture.Background != 0x1FFFFFFF) return pictureColor(picture.Background).rgb();
  if (picture.globalColorMap().count() == 0) return pictureColor(systemColor(kColorWindow)).rgb();
  return pictureColor(picture.header().backgroundColor() & 0xFFFFFF).rgb();
}

namespace {

// Paints on `image`. An image the caller paints on itself is reached
// through a second image over the same pixels, as a device may have only
// one painter at a time.
template <typename F>
void paintOn(QImage &image, F &&draw) {
  if (!image.paintingActive()) {
    QPainter p(&image);
    draw(p);
    return;
  }
  QImage alias(image.bits(), image.width(), image.height(), image.bytesPerLine(), image.format());
  QPainter p(&alias);
  draw(p);
}

// Runs the events waiting now in an event loop of its own; the exit code
// when the application was told to quit meanwhile (or before). Qt tells
// every running loop to exit at once, so the loops further out end with the
// same code without it being posted again.
std::optional<int> runPendingEvents() {
  if (!QCoreApplication::instance()) return std::nullopt;
  constexpr int kDone = -0x51ACE;  // the loop ended by its own call below
  QEventLoop loop;
  bool quitFirst = true;
  QMetaObject::invokeMethod(
      &loop,
      [&] {
        quitFirst = !loop.isRunning();  // told to exit before this call came
        if (!quitFirst) loop.exit(kDone);
      },
      Qt::QueuedConnection);
  const int code = loop.exec();
  if (!quitFirst && code == kDone) return std::nullopt;
  return code;
}

}  // namespace

TGIFPainter::TGIFPainter(TGIFPicture &picture, DrawOptionSet options, Target target, const QImage &surface,
                         const void *canvasKey, const QRect &canvasRect, Notifications notifications)
    : picture_(&picture),
      options_(picture.images().count() > 1 ? options : options & ~DrawOptionSet(DrawOption::Async)),
      speed_(picture.SpeedPercent),
      priority_(picture.PainterPriority),
      target_(target),
      keptBuffer_(picture.composedGeneration()),
      canvasKey_(canvasKey),
      canvasRect_(canvasRect),
      notify_(std::move(notifications)),
      background_(painterBackground(picture)) {
  hasWake_ = options_.testFlag(DrawOption::Async) && options_.testFlag(DrawOption::Animate) && speed_ >= 0;
  bool restores = options_.testFlag(DrawOption::ClearOnStart), previous = false;
  for (size_t i = 0; i < picture.images().count(); ++i)
    if (const TGIFGraphicControlExtension *gce = picture.images().frames(i).graphicControlExtension()) {
      restores |= gce->disposal() == 2;
      previous |= gce->disposal() == 3;
    }
  const QRect area = target_.image ? target_.rect : surface.rect();
  if (restores && options_.testFlag(DrawOption::Transparent)) savedBackground_ = surface.copy(area);
  if (restores || previous) {
    backgroundBuffer_ = surface.copy(area);
    previousBuffer_ = QImage(area.size(), backgroundBuffer_.format());
    previousBuffer_.fill(background_);
  }
}

TGIFPainter::~TGIFPainter() {
  stopPainting();
  join();
}

void TGIFPainter::startPainting() {
  if (!asynchronous()) {
    execute();
    return;
  }
  thread_ = std::thread([this] { execute(); });
}

void TGIFPainter::stopPainting() {
  terminated_ = true;
  if (hasWake_) wake_.set();
}

std::exception_ptr TGIFPainter::join() {
  if (thread_.joinable()) thread_.join();
  return error_;
}

void TGIFPainter::detach() {
  std::lock_guard lock(ownerLock_);
  picture_ = nullptr;
}

void TGIFPainter::execute() {
  if (asynchronous()) setCurrentThreadPriority(priority_);
  try {
    run();
  } catch (...) {
    error_ = std::current_exception();
    terminated_ = true;
  }
  current_ = -1;
  bool detached;
  {
    std::lock_guard lock(ownerLock_);
    detached = picture_ == nullptr;
    if (picture_) picture_->painterEnded(this);
  }
  finished_ = true;  // from here on the painter may be freed
  SyncQueue::instance().wake();
  if (detached)
    if (QCoreApplication *app = QCoreApplication::instance())
      QMetaObject::invokeMethod(
          app, [] { reapDetachedPainters(); }, Qt::QueuedConnection);
}

void TGIFPainter::gui(const std::function<void()> &fn) {
  if (terminated_) return;
  if (asynchronous()) SyncQueue::instance().call(fn);
  else fn();
}

void TGIFPainter::notify(const PainterNotify &fn) {
  if (!fn) return;
  gui([&] {
    if (!terminated_) fn(*this);
  });
}

bool TGIFPainter::frameReady() {
  bool ready = false;
  gui([&] {
    const size_t i = size_t(current_.load());
    ready = !terminated_ && i < picture_->images().count() && !picture_->images().frames(i).isEmpty();
  });
  return ready;
}

// The first frame from the current one that is not rendered yet; only the
// current one for a painter that does not render ahead. GUI thread.
TGIFFrame *TGIFPainter::frameToRender() const {
  if (terminated_ || !picture_ || current_ < 0) return nullptr;
  const TGIFFrameList &frames = picture_->images();
  for (size_t i = size_t(current_.load()); i < frames.count(); ++i) {
    TGIFFrame &f = frames.frames(i);
    if (f.isEmpty()) return nullptr;
    if (!f.hasBitmap()) return &f;
    if (!hasWake_) return nullptr;
  }
  return nullptr;
}

void TGIFPainter::renderAhead() {
  if (TGIFFrame *frame = frameToRender()) frame->bitmap();
}

// Rendering a frame's bitmap ahead, before the wait, makes drawing it a
// copy. A painter that can be woken has the pool do it.
void TGIFPainter::prepareFrames() {
  if (hasWake_) {
    bool needed = false;
    gui([&] { needed = frameToRender() != nullptr; });
    if (!needed) return;
    if (const std::shared_ptr<TRenderer> renderer = TRenderer::instance()) {
      renderer->request(*this);
      return;
    }
  }
  gui([&] { renderAhead(); });
}

void TGIFPainter::run() {
  PainterClock &clock = painterClock();
  const bool async = asynchronous();
  current_ = 0;
  notify(notify_.start);
  painted_ = false;
  int passes = 1;
  size_t loopStart = 0;
  bool loopSeen = false;
  int pendingUnits = async ? 0 : 1;
  previousDisposal_ = 1;
  int64_t lastTime = clock.nowMs(), previousWait = 0;
  while ((passes != 0 || options_.testFlag(DrawOption::LoopForever)) && !terminated_) {
    current_ = int(loopStart);
    if (painted_) notify(notify_.loop);
    while (!terminated_ && frameReady()) {
      if (pendingUnits < 1) {
        std::this_thread::yield();
      } else {
        prepareFrames();
        // A stop met while the frame was rendered has used up the wake.
        if (terminated_) break;
        int64_t wait;
        const int64_t now = clock.nowMs();
        if (speed_ < 1) {
          wait = async ? -1 : int64_t(kMaxSyncDelayUnits) * kMsPerDelayUnit;
        } else {
          // Measured against the wait actually asked for, so that the speed
          // scales every wait alike.
          wait = frameWaitMs(pendingUnits, now - lastTime - previousWait, speed_);
          previousWait = std::max<int64_t>(wait, 0);
        }
        lastTime = now;
        if (async) waitAsync(wait);
        else waitSync(wait);
        if (terminated_) break;
      }
      showFrame(passes, loopStart, loopSeen, pendingUnits);
      if (!options_.testFlag(DrawOption::Animate)) break;
      ++current_;
    }
    if (passes > 0) --passes;
    if (!(options_.testFlag(DrawOption::Animate) && options_.testFlag(DrawOption::Loop))) break;
  }
  current_ = -1;
  notify(notify_.end);
}

void TGIFPainter::waitAsync(int64_t ms) {
  if (ms > 0 || speed_ == 0) painterClock().wait(wake_, speed_ == 0 ? -1 : ms);
}

void TGIFPainter::waitSync(int64_t ms) {
  PainterClock &clock = painterClock();
  ms = std::max<int64_t>(ms, 1);
  while (ms > 0 && !terminated_) {
    const int64_t before = clock.nowMs();
    clock.sleep(std::min<int64_t>(ms, kSyncWaitSliceMs));
    ms -= clock.nowMs() - before;
    // A quit ends the painter; the loops further out quit as well.
    if (runPendingEvents()) terminated_ = true;
  }
}

void TGIFPainter::showFrame(int &passes, size_t &loopStart, bool &loopSeen, int &pendingUnits) {
  notify(notify_.frame);
  gui([&] {
    if (terminated_ || size_t(current_.load()) >= picture_->images().count()) return;
    TGIFFrame &frame = picture_->images().frames(size_t(current_.load()));
    disposal_ = 1;
    for (size_t i = 0; i < frame.extensions().count(); ++i) {
      TGIFExtension &ext = frame.extensions().items(i);
      if (auto *loop = dynamic_cast<TGIFAppExtNSLoop *>(&ext); loop && !loopSeen) {
        loopSeen = true;
        passes = loop->loops;
        if (asynchronous() && (loop->loops == 0 || options_.testFlag(DrawOption::LoopForever))) passes = -1;
        loopStart = size_t(current_.load());
      } else if (auto *gce = dynamic_cast<TGIFGraphicControlExtension *>(&ext)) {
        disposal_ = gce->disposal();
      }
    }
    drawFrame(frame);
    // The change notification may have stopped the painter, cleared the
    // picture or freed it: the frame is gone then.
    if (terminated_) return;
    previousDisposal_ = disposal_;
    pendingUnits = frameDelayUnits(frame, !asynchronous());
  });
}

QRect TGIFPainter::frameArea(const TGIFFrame &frame, const QRect &rect) const {
  int64_t sw = picture_->width(), sh = picture_->height();
  if (sw == 0 || sh == 0) {
    for (size_t i = 0; i < picture_->images().count(); ++i) {
      const TGIFFrame &f = picture_->images().frames(i);
      sw = std::max<int64_t>(sw, f.left() + f.width());
      sh = std::max<int64_t>(sh, f.top() + f.height());
    }
    if (sw == 0 || sh == 0) return {};
  }
  const int64_t rw = rect.width(), rh = rect.height();
  return QRect(QPoint(int(rect.left() + frame.left() * rw / sw), int(rect.top() + frame.top() * rh / sh)),
               QPoint(int(rect.left() + (frame.left() + frame.width()) * rw / sw) - 1,
                      int(rect.top() + (frame.top() + frame.height()) * rh / sh) - 1));
}

// The frame's area of the picture (every tile of it when tiling), in a
// surface whose picture area starts at `origin`.
void TGIFPainter::restoreArea(QImage &surface, QPoint origin, const TGIFFrame &frame) {
  const QRect whole(QPoint(0, 0), backgroundBuffer_.size());
  std::vector<QRect> areas;
  if (options_.testFlag(DrawOption::Tile)) {
    const int sw = std::max(picture_->width(), 1), sh = std::max(picture_->height(), 1);
    for (int y = frame.top(); y < whole.height(); y += sh)
      for (int x = frame.left(); x < whole.width(); x += sw) areas.emplace_back(x, y, frame.width(), frame.height());
  } else {
    areas.push_back(frameArea(frame, whole));
  }
  paintOn(surface, [&](QPainter &p) {
    p.setCompositionMode(QPainter::CompositionMode_Source);
    for (const QRect &a : areas) {
      if (!savedBackground_.isNull()) p.drawImage(a.translated(origin), savedBackground_, a);
      else p.fillRect(a.translated(origin), QColor::fromRgb(background_));
    }
  });
}

// With KeepDC the painter ends once what it draws on is gone: the back
// buffer it started on was dropped, or the target image was emptied.
bool TGIFPainter::targetLost() const {
  if (!options_.testFlag(DrawOption::KeepDC)) return false;
  return target_.image ? target_.image->isNull() : picture_->composedGeneration() != keptBuffer_;
}

void TGIFPainter::drawFrame(TGIFFrame &frame) {
  const bool buffered = !backgroundBuffer_.isNull();
  if (buffered && targetLost()) {
    terminated_ = true;
    return;
  }
  QImage *target = target_.image ? target_.image : picture_->backBuffer();
  if (!target || target->isNull()) return;
  const QRect area = target_.image ? target_.rect : target->rect();
  const bool transparent = options_.testFlag(DrawOption::Transparent), tile = options_.testFlag(DrawOption::Tile);
  if (!buffered || backgroundBuffer_.size() != area.size()) {
    paintOn(*target, [&](QPainter &p) { frame.draw(p, area, transparent, tile); });
  } else {
    QImage *surface = nullptr;
    if (disposal_ <= 2) {
      surface = &backgroundBuffer_;
    } else if (disposal_ == 3) {
      if (previousDisposal_ <= 1) {
        surface = target;
      } else {
        previousBuffer_ = backgroundBuffer_.copy();
        surface = &previousBuffer_;
      }
    } else {
      return;  // disposal methods 4 to 7 are not drawn
    }
    const bool onTarget = surface == target;
    const QRect drawn = onTarget ? area : surface->rect();
    if (options_.testFlag(DrawOption::ClearOnStart) && current_ == 0) restoreArea(*surface, drawn.topLeft(), frame);
    paintOn(*surface, [&](QPainter &p) { frame.draw(p, drawn, transparent, tile); });
    if (!onTarget)
      paintOn(*target, [&](QPainter &p) {
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(area.topLeft(), *surface);
      });
    if (disposal_ == 2) restoreArea(backgroundBuffer_, QPoint(0, 0), frame);
  }
  painted_ = true;
  picture_->changed();
}

std::vector<std::unique_ptr<TGIFPainter>> takeFinishedPainters(std::vector<std::unique_ptr<TGIFPainter>> &painters) {
  std::vector<std::unique_ptr<TGIFPainter>> done;
  for (auto it = painters.begin(); it != painters.end();)
    if ((*it)->finished()) {
      done.push_back(std::move(*it));
      it = painters.erase(it);
    } else {
      ++it;
    }
  return done;
}

namespace {

struct Detached {
  std::mutex lock;
  std::vector<std::unique_ptr<TGIFPainter>> painters;

  // The queue outlives this list, which pumps it at the end.
  Detached() { SyncQueue::instance(); }
  ~Detached() { waitForAll(); }

  std::vector<std::unique_ptr<TGIFPainter>> takeFinished() {
    std::lock_guard guard(lock);
    return takeFinishedPainters(painters);
  }
  void waitForAll() {
    {
      std::lock_guard guard(lock);
      for (auto &p : painters) p->stopPainting();
    }
    // A synchronous one is further up the GUI thread's stack and ends when
    // control returns to it.
    SyncQueue::instance().pumpUntil([&] {
      std::lock_guard guard(lock);
      return std::all_of(painters.begin(), painters.end(),
                         [](const auto &p) { return !p->asynchronous() || p->finished(); });
    });
    takeFinished();
  }
};

Detached &detached() {
  static Detached d;
  return d;
}

}  // namespace

void adoptDetachedPainter(std::unique_ptr<TGIFPainter> painter) {
  {
    std::lock_guard guard(detached().lock);
    detached().painters.push_back(std::move(painter));
  }
  reapDetachedPainters();
}

void reapDetachedPainters() { detached().takeFinished(); }

size_t detachedPainterCount() {
  std::lock_guard guard(detached().lock);
  return detached().painters.size();
}

void waitForDetachedPainters() { detached().waitForAll(); }

}  // namespace qm::gif
