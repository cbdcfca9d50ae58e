/*
 * Each axis passes when the frame spans the work area on that axis or the client size has reached
 * its maximum there, and the window fills the work area only when both axes pass.
 */
#include "platform/settings/MaximizedFit.h"

namespace qm {

bool fillsWorkArea(const QRect &frame, const QRect &workArea, QSize size, QSize maximumSize) {
  if (workArea.isEmpty()) return true;
  const bool across =
      (frame.left() <= workArea.left() && frame.right() >= workArea.right()) || size.width() >= maximumSize.width();
  const bool down =
      (frame.top() <= workArea.top() && frame.bottom() >= workArea.bottom()) || size.height() >= maximumSize.height();
  return across && down;
}

}  // namespace qm
