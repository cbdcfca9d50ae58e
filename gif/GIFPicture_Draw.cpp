// Drawing a picture: one frame straight onto the canvas, or an animation
// through a painter that fills the back buffer (or, drawing directly, the
// image the canvas paints on).
#include <QPainter>
#include <algorithm>

#include "gif/GIFPicture.h"
#include "platform/thread/SyncQueue.h"

namespace qm::gif {

void TGIFPicture::draw(QPainter &canvas, const QRect &rect) const {
  // Drawing fills caches (frame bitmaps, the composed picture).
  const_cast<TGIFPicture *>(this)->paint(canvas, rect);
}

namespace {
// The image a canvas paints on, when painters can paint on it (not an
// indexed or monochrome one).
QImage *paintedImage(QPainter &canvas) {
  QPaintDevice *device = canvas.device();
  if (!device || device->devType() != QInternal::Image) return nullptr;
  auto *image = static_cast<QImage *>(device);
  return image->format() == QImage::Format_Indexed8 || image->depth() < 8 ? nullptr : image;
}
}  // namespace

void TGIFPicture::paint(QPainter &canvas, const QRect &rect) {
  if (isEmpty() || drawing_) return;
  drawing_ = true;
  // A handler run from here may free the picture.
  const std::weak_ptr<int> alive = alive_;
  struct Guard {
    const std::weak_ptr<int> &alive;
    bool &flag;
    ~Guard() {
      if (!alive.expired()) flag = false;
    }
  } guard{alive, drawing_};
  if (std::exception_ptr failure = reapPainters()) std::rethrow_exception(failure);
  if (frames_.count() == 1 || !DrawOptions.testFlag(DrawOption::Animate)) {
    frames_.frames(0).draw(canvas, rect, DrawOptions.testFlag(DrawOption::Transparent),
                           DrawOptions.testFlag(DrawOption::Tile));
    return;
  }
  // Drawing directly needs an image to draw on later: a widget can be
  // painted only from its own paint event, so it gets the back buffer.
  QImage *direct = DrawOptions.testFlag(DrawOption::Direct) ? paintedImage(canvas) : nullptr;
  if (bitmap_ && !direct) {
    drawComposed(canvas, rect);
    return;
  }
  const void *canvasKey = canvas.device();
  {
    std::lock_guard lock(paintersLock_);
    if (painter_ && painter_->paints(canvasKey, rect)) return;
  }
  if (!stopCurrentPainter()) return;
  TGIFPainter *painter = nullptr;
  if (direct) {
    painter = createPainter(direct, *direct, canvas.transform().mapRect(rect), canvasKey, rect);
  } else {
    setComposed(composedBitmap());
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
    painter = createPainter(nullptr, buffer, buffer.rect(), canvasKey, rect);
  }
  if (!painter) return;
  if (painter->asynchronous()) {
    painter->startPainting();
    if (direct) return;  // the painter draws on the image as it goes
    if (!pumpPainters([&] { return painter->painted() || painter->terminated() || painter->finished(); })) return;
  } else {
    std::exception_ptr failure;
    try {
      painter->startPainting();
    } catch (...) {
      failure = std::current_exception();
    }
    if (alive.expired()) return;  // the painter is left to end by itself
    if (std::exception_ptr f = reapPainters(); f && !failure) failure = f;
    if (failure) std::rethrow_exception(failure);
    if (direct) return;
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
