// The painters of a picture: started by drawing, listed under a lock,
// stopped and joined by the picture on the GUI thread.
#include <algorithm>

#include "gif/GIFPicture.h"
#include "gif/SyncQueue.h"

namespace qm::gif {

TGIFPainter *TGIFPicture::createPainter(const QImage &buffer, const void *canvasKey, const QRect &rect) {
  if (isEmpty() || rect.isEmpty()) return nullptr;
  auto painter = std::make_unique<TGIFPainter>(*this, DrawOptions, buffer, canvasKey, rect,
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
    bitmap_ = std::make_unique<TBitmap>(width(), height());
    bitmap_->edit().fill(painterBackground(*this));
  }
  return &bitmap_->edit();
}

std::exception_ptr TGIFPicture::reapPainters() {
  std::vector<std::unique_ptr<TGIFPainter>> done;
  {
    std::lock_guard lock(paintersLock_);
    for (auto it = painters_.begin(); it != painters_.end();)
      if ((*it)->finished()) {
        done.push_back(std::move(*it));
        it = painters_.erase(it);
      } else {
        ++it;
      }
  }
  std::exception_ptr failure;
  for (auto &p : done)
    if (std::exception_ptr f = p->join(); f && !failure) failure = f;
  return failure;
}

void TGIFPicture::stopPainter() {
  TGIFPainter *painter = this->painter();
  if (painter) {
    painter->stopPainting();
    // A synchronous painter is further up this thread's stack and ends
    // when control returns to it.
    if (painter->asynchronous() && !SyncQueue::instance().inCall())
      SyncQueue::instance().pumpUntil([&] { return this->painter() != painter; });
  }
  bitmap_.reset();
  reapPainters();
}

void TGIFPicture::stopPainters() {
  auto running = [&] {
    std::lock_guard lock(paintersLock_);
    for (auto it = painters_.rbegin(); it != painters_.rend(); ++it) (*it)->stopPainting();
    return std::any_of(painters_.begin(), painters_.end(),
                       [](const auto &p) { return p->asynchronous() && !p->finished(); });
  };
  if (SyncQueue::instance().inCall())
    running();  // told to stop; they end once the running call returns
  else
    SyncQueue::instance().pumpUntil([&] { return !running(); });
  bitmap_.reset();
  reapPainters();
}

}  // namespace qm::gif
