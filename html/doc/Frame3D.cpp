/*
 * Picks the light and shadow colours of a 3D frame from the document's background and the system
 * colours, and draws the frame as four one-pixel lines.
 */
#include "html/doc/Frame3D.h"

#include "html/doc/SectionList.h"

namespace qm {

namespace {
constexpr TColor kWhite = 0xFFFFFF, kSilver = 0xC0C0C0;
}

TColor frameLightColour(const TSectionList &document) {
  const TColor back = document.BackColour;
  // A system colour counts as white only when it names the window colour and that resolves to
  // white. A direct colour counts as white only when all three channels are full.
  const bool white = isSystemColor(back)
                         ? (back & 0xFF) == kColorWindow && document.resolve(systemColor(kColorWindow)) == kWhite
                         : (back & kWhite) == kWhite;
  return white ? kSilver : document.resolve(systemColor(kColorBtnHighlight));
}

void drawFrame3D(ViewerCanvas &canvas, const TSectionList &document, int x1, int y1, int x2, int y2, bool raised) {
  const TColor light = frameLightColour(document), shadow = document.resolve(systemColor(kColorBtnShadow));
  const TColor first = raised ? light : shadow, second = raised ? shadow : light;
  // Each line leaves out its end pixel, which the next one draws.
  canvas.line(QPoint(x1, y2), QPoint(x1, y1), first);
  canvas.line(QPoint(x1, y1), QPoint(x2, y1), first);
  canvas.line(QPoint(x2, y1), QPoint(x2, y2), second);
  canvas.line(QPoint(x2, y2), QPoint(x1, y2), second);
}

}  // namespace qm
