/*
 * Width and height are taken in 64 bits, so right - left cannot overflow. Only a rectangle too
 * large for the screen rectangle, or wholly off it, is shrunk and clamped inside it.
 */
#include "platform/settings/PlacementFit.h"

#include <algorithm>

namespace qm {

std::optional<QRect> fitPlacement(int64_t left, int64_t top, int64_t right, int64_t bottom, const QRect &screens) {
  if (left >= right || screens.isEmpty()) return std::nullopt;
  const int64_t sx = screens.x(), sy = screens.y(), sw = screens.width(), sh = screens.height();
  int64_t w = right - left, h = std::max<int64_t>(bottom - top, 0);
  const bool tooLarge = w > sw || h > sh;
  const bool outside = left >= sx + sw || left + w <= sx || top >= sy + sh || top + h <= sy;
  if (tooLarge || outside) {
    w = std::min(w, sw);
    h = std::min(h, sh);
    // w is already at most sw, so the range is valid. Example: screens 0,0 1920x1080, left 5000, w
    // 800 gives the range 0..1120, so left becomes 1120.
    left = std::clamp(left, sx, sx + sw - w);
    top = std::clamp(top, sy, sy + sh - h);
  }
  return QRect(int(left), int(top), int(w), int(h));
}

}  // namespace qm
