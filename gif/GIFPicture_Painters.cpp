// The painters of a picture: started by drawing, listed under a lock,
// stopped and joined by the picture on the GUI thread.
#include <algorithm>

#include "gif/GIFPicture.h"
#include "platform/thread/SyncQueue.h"

namespace qm::gif {

TGIFPainter *TGIFPicture::createPainter(QImage *target, const QImage &surface, const QRect &area, const void *canvasKey,
                                        const QRect &rect) {
  if (isEmpty() || rect.isEmpty()) return nullptr;
  auto painter =
      std::make_unique<TGIFPainter>(*this, DrawOptions, TGIFPainter::Target{target, area}, surface, canvasKey, rect,
                                    TGIFPainter::Notifications{OnStartPaint, OnPaint, OnLoop, OnEndPaint});
  std::lock_guard lock(paintersLock_);
  painter_ = painter.get();
  painters_.push_back(std::move(painter));
  return painter_;
}

void TGIFPicture::painterEnded(TGIFPainter *painter) {
  std::lock_guard lock(paintersLock_);
  if (painter_ == painter) painter_ = nullptr;
}

TGIFPainter *TGIFPicture::painter() {
  std::lock_guard lock(paintersLock_);
  return painter_;
}

QImage *TGIFPicture::backBuffer() {
  if (isEmpty()) return nullptr;
  if (!bitmap_) {
    setComposed(std::make_unique<TBitmap>(width(), height()));
    bitmap_->edit().fill(painterBackground(*this));
  }
  return &bitmap_->edit();
}

std::exception_ptr TGIFPicture::reapPainters() {
  reapDetachedPainters();
  std::vector<std::unique_ptr<TGIFPainter>> done;
  {
    std::lock_guard lock(paintersLock_);
    done = takeFinishedPainters(painters_);
  }
  std::exception_ptr failure;
  for (auto &p : done)
    if (std::exception_ptr f = p->join(); f && !failure) failure = f;
  return failure;
}

bool TGIFPicture::pumpPainters(const std::function<bool()> &done) {
  const std::weak_ptr<int> alive = alive_;
  SyncQueue::instance().pumpUntil([&] { return alive.expired() || done(); });
  return !alive.expired();
}

void TGIFPicture::stopPainter() { stopCurrentPainter(); }

bool TGIFPicture::stopCurrentPainter() {
  TGIFPainter *painter = this->painter();
  if (painter) {
    painter->stopPainting();
    // A synchronous painter is further up this thread's stack and ends
    // when control returns to it.
    if (painter->asynchronous() && !SyncQueue::instance().inCall() &&
        !pumpPainters([&] { return this->painter() != painter; }))
      return false;
  }
  setComposed(nullptr);
  reapPainters();
  return true;
}

void TGIFPicture::stopPainters() { stopAllPainters(); }

bool TGIFPicture::stopAllPainters() {
  auto running = [&] {
    std::lock_guard lock(paintersLock_);
    for (auto it = painters_.rbegin(); it != painters_.rend(); ++it) (*it)->stopPainting();
    return std::any_of(painters_.begin(), painters_.end(),
                       [](const auto &p) { return p->asynchronous() && !p->finished(); });
  };
  if (SyncQueue::instance().inCall()) running();  // told to stop; they end once the running call returns
  else if (!pumpPainters([&] { return !running(); })) return false;
  setComposed(nullptr);
  reapPainters();
  return true;
}

// Painters still running when the picture goes (those that wait for the
// call now running, or a synchronous one further up the stack) forget it
// and end by themselves.
void TGIFPicture::detachPainters() {
  std::vector<std::unique_ptr<TGIFPainter>> running;
  {
    std::lock_guard lock(paintersLock_);
    running.swap(painters_);
    painter_ = nullptr;
  }
  // Outside the list's lock: an ending painter holds its own lock while it
  // reports to the picture.
  for (auto &p : running) {
    p->stopPainting();
    p->detach();
    adoptDetachedPainter(std::move(p));
  }
}

}  // namespace qm::gif
