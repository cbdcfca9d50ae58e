#include "gif/GIFPainter.h"

#include <QCoreApplication>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <cmath>

#include "gif/GIFPicture.h"
#include "gif/SyncQueue.h"
#include "platform/picture/Color.h"

namespace qm::gif {

void WakeEvent::set() {
  std::lock_guard lock(mutex_);
  set_ = true;
  cv_.notify_all();
}

bool WakeEvent::wait(int64_t ms) {
  std::unique_lock lock(mutex_);
  if (ms < 0)
    cv_.wait(lock, [&] { return set_; });
  else if (!cv_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return set_; }))
    return false;
  set_ = false;
  return true;
}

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
void setPainterClock(PainterClock *clock) { installedClock = clock ? clock : &realClock; }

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

TGIFPainter::TGIFPainter(TGIFPicture &picture, DrawOptionSet options, const QImage &buffer, const void *canvasKey,
                         const QRect &canvasRect, Notifications notifications)
    : picture_(&picture),
      options_(picture.images().count() > 1 ? options : options & ~DrawOptionSet(DrawOption::Async)),
      speed_(picture.SpeedPercent),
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
  if (restores && options_.testFlag(DrawOption::Transparent)) savedBackground_ = buffer.copy();
  if (restores || previous) {
    backgroundBuffer_ = buffer.copy();
    previousBuffer_ = QImage(buffer.size(), buffer.format());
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

void TGIFPainter::execute() {
  try {
    run();
  } catch (...) {
    error_ = std::current_exception();
    terminated_ = true;
  }
  current_ = -1;
  picture_->painterEnded(this);
  finished_ = true;
  SyncQueue::instance().wake();
}

void TGIFPainter::gui(const std::function<void()> &fn) {
  if (asynchronous())
    SyncQueue::instance().call(fn);
  else
    fn();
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

// Rendering a frame's bitmap ahead, before the wait, makes drawing it a copy.
void TGIFPainter::renderAhead() {
  gui([&] {
    if (terminated_) return;
    const TGIFFrameList &frames = picture_->images();
    for (size_t i = size_t(current_.load()); i < frames.count(); ++i) {
      TGIFFrame &f = frames.frames(i);
      if (f.isEmpty()) return;
      if (!f.hasBitmap()) {
        f.bitmap();
        return;
      }
      if (!hasWake_) return;  // only the current frame
    }
  });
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
        renderAhead();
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
        if (async)
          waitAsync(wait);
        else
          waitSync(wait);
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
    clock.sleep(ms > 99 ? 100 : ms);
    ms -= clock.nowMs() - before;
    QCoreApplication::processEvents();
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

void TGIFPainter::restoreArea(QImage &surface, const TGIFFrame &frame) {
  const QRect whole = surface.rect();
  std::vector<QRect> areas;
  if (options_.testFlag(DrawOption::Tile)) {
    const int sw = std::max(picture_->width(), 1), sh = std::max(picture_->height(), 1);
    for (int y = frame.top(); y < whole.height(); y += sh)
      for (int x = frame.left(); x < whole.width(); x += sw) areas.emplace_back(x, y, frame.width(), frame.height());
  } else {
    areas.push_back(frameArea(frame, whole));
  }
  QPainter p(&surface);
  p.setCompositionMode(QPainter::CompositionMode_Source);
  for (const QRect &a : areas) {
    if (!savedBackground_.isNull())
      p.drawImage(a, savedBackground_, a);
    else
      p.fillRect(a, QColor::fromRgb(background_));
  }
}

void TGIFPainter::drawFrame(TGIFFrame &frame) {
  QImage *target = picture_->backBuffer();
  if (!target || target->isNull()) return;
  const bool transparent = options_.testFlag(DrawOption::Transparent), tile = options_.testFlag(DrawOption::Tile);
  const QRect whole = target->rect();
  if (backgroundBuffer_.isNull() || backgroundBuffer_.size() != target->size()) {
    QPainter p(target);
    frame.draw(p, whole, transparent, tile);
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
    if (options_.testFlag(DrawOption::ClearOnStart) && current_ == 0) restoreArea(*surface, frame);
    {
      QPainter p(surface);
      frame.draw(p, whole, transparent, tile);
    }
    if (surface != target) {
      QPainter p(target);
      p.setCompositionMode(QPainter::CompositionMode_Source);
      p.drawImage(0, 0, *surface);
    }
    if (disposal_ == 2) restoreArea(backgroundBuffer_, frame);
  }
  painted_ = true;
  picture_->changed();
}

}  // namespace qm::gif
