// Drawing a picture: one frame straight onto the canvas, or an animation
// through a painter that fills the back buffer.
#include <QPainter>
#include <algorithm>

#include "gif/GIFPicture.h"
#include "gif/SyncQueue.h"

namespace qm::gif {

void TGIFPicture::draw(QPainter &canvas, const QRect &rect) const {
  // Drawing fills caches (frame bitmaps, the composed picture).
  const_cast<TGIFPicture *>(this)->paint(canvas, rect);
}

void TGIFPicture::paint(QPainter &canvas, const QRect &rect) {
  if (isEmpty() || drawing_) return;
  drawing_ = true;
  struct Guard {
    bool &flag;
    ~Guard() { flag = false; }
  } guard{drawing_};
  if (std::exception_ptr failure = reapPainters()) std::rethrow_exception(failure);
  if (frames_.count() == 1 || !DrawOptions.testFlag(DrawOption::Animate)) {
    frames_.frames(0).draw(canvas, rect, DrawOptions.testFlag(DrawOption::Transparent),
                           DrawOptions.testFlag(DrawOption::Tile));
    return;
  }
  // Painters always draw into the back buffer: a widget can be painted only
  // from its own paint event, so drawing straight onto the canvas is left out.
  if (bitmap_) {
    drawComposed(canvas, rect);
    return;
  }
  const void *canvasKey = canvas.device();
  {
    std::lock_guard lock(paintersLock_);
    if (painter_ && painter_->paints(canvasKey, rect)) return;
  }
  stopPainter();
  bitmap_ = composedBitmap();
  QImage &buffer = bitmap_->edit();
  const QPaintDevice *device = canvas.device();
  if (device && device->devType() == QInternal::Image) {
    const QImage &source = *static_cast<const QImage *>(device);
    QPainter p(&buffer);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(buffer.rect(), source, canvas.transform().mapRect(rect));
  } else {
    buffer.fill(painterBackground(*this));
  }
  TGIFPainter *painter = createPainter(buffer, canvasKey, rect);
  if (!painter) return;
  if (painter->asynchronous()) {
    painter->startPainting();
    SyncQueue::instance().pumpUntil([&] { return painter->painted() || painter->terminated() || painter->finished(); });
  } else {
    std::exception_ptr failure;
    try {
      painter->startPainting();
    } catch (...) {
      failure = std::current_exception();
    }
    if (std::exception_ptr f = reapPainters(); f && !failure) failure = f;
    if (failure) std::rethrow_exception(failure);
  }
  if (bitmap_) drawComposed(canvas, rect);
}

void TGIFPicture::drawComposed(QPainter &canvas, const QRect &rect) {
  if (DrawOptions.testFlag(DrawOption::Tile)) {
    for (int y = rect.top(); y <= rect.bottom(); y += std::max(height(), 1))
      for (int x = rect.left(); x <= rect.right(); x += std::max(width(), 1))
        canvas.drawImage(QPoint(x, y), bitmap_->image());
  } else {
    canvas.drawImage(rect, bitmap_->image());
  }
}

}  // namespace qm::gif
