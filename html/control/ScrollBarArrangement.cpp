/*
 * Computes scroll-bar visibility and rectangles in one pass: the vertical bar is decided first,
 * the horizontal bar then depends on it, and the panel fills what the bars and the one-pixel
 * border leave.
 */
#include "html/control/ScrollBarArrangement.h"

#include <algorithm>

namespace qm {

ScrollBarArrangement arrangeScrollBars(const ScrollBarInput &in) {
  ScrollBarArrangement out;
  const int docW = std::min(in.docWidth, kMaxDocumentWidth);
  const int docH = in.docHeight;
  const int bar = in.barWidth;
  const int inset = in.borderless ? 0 : 1;
  const int needW = 2 * in.marginWidth + docW;
  const bool both = in.verticalAllowed && in.horizontalAllowed;
  out.docWidth = docW;
  out.vertical =
      in.verticalAllowed && (docH >= in.height - 2 || (both && docH >= in.height - bar - 2 && in.width - bar < needW));
  out.horizontal = in.horizontalAllowed && (in.width < needW || (out.vertical && in.width - bar < needW));
  const int panelW = in.width - (out.vertical ? bar : 0) - 2 * inset;
  const int panelH = in.height - 2 * inset - (out.horizontal ? bar : 0);
  out.panel = QRect(inset, inset, panelW, panelH);
  const int w = in.width - (out.vertical ? bar : 0);
  out.horizontalMax = std::max(0, std::max(needW, panelW));
  out.horizontalLargeChange = std::max(1, w - 20);
  out.horizontalBar = QRect(inset, inset + panelH, w - inset, bar);
  out.horizontalPage = w;
  out.verticalBar = QRect(inset + panelW, inset, bar, panelH);
  out.verticalLargeChange = panelH - kVerticalSmallChange;
  // The page is one more than the panel height; a large change leaves one small step of overlap.
  out.verticalPage = panelH + 1;
  out.verticalMax = docH;
  return out;
}

}  // namespace qm
