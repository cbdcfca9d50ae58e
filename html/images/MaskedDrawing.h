#pragma once
// Drawing a picture through its mask. The mask becomes an alpha channel
// (white = transparent) and the picture is drawn once: for a two-colour mask
// this gives the pixels of ANDing the mask and ORing the masked picture.
#include <QImage>
#include <QRect>

#include "platform/picture/Bitmap.h"

class QPainter;

namespace qm {

// The picture, transparent where the mask is white; mask pixels beyond the
// picture are ignored and picture pixels beyond the mask stay opaque.
QImage maskedPicture(const QImage &picture, const QImage &mask);

// The picture scaled into `target` (nearest neighbour) over what the canvas
// holds, which shows where the mask is white.
void drawThroughMask(QPainter &painter, const TBitmap &picture, const TBitmap &mask, const QRect &target);

}  // namespace qm
