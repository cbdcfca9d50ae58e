/*
 * Turns the mask into transparency on a premultiplied copy of the picture and paints that copy
 * once into the target, scaled without smoothing.
 */
#include "html/images/MaskedDrawing.h"

#include <QPainter>

namespace qm {

QImage maskedPicture(const QImage &picture, const QImage &mask) {
  QImage out = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  // Only the overlap of picture and mask is examined.
  const int w = std::min(out.width(), mask.width()), h = std::min(out.height(), mask.height());
  for (int y = 0; y < h; ++y) {
    QRgb *line = reinterpret_cast<QRgb *>(out.scanLine(y));
    // In premultiplied ARGB a zero pixel is fully transparent; the mask's alpha is ignored in the
    // white test.
    for (int x = 0; x < w; ++x)
      if ((mask.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF) line[x] = 0;
  }
  return out;
}

void drawThroughMask(QPainter &painter, const TBitmap &picture, const TBitmap &mask, const QRect &target) {
  if (picture.isEmpty() || target.isEmpty()) return;
  // save and restore hand the painter back with the caller's hints and composition mode.
  painter.save();
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  painter.drawImage(target, maskedPicture(picture.image(), mask.image()));
  painter.restore();
}

}  // namespace qm
