#pragma once
#include <QString>

#include "platform/picture/Bitmap.h"

namespace qm {

// "120x28": width, "x", height with nothing between.
inline QString sizeText(const TBitmap &bitmap) {
  return QString::number(bitmap.width()) + QLatin1Char('x') + QString::number(bitmap.height());
}

}  // namespace qm
