#pragma once
// Where the viewer's drawing surface and its two scroll bars go, as pure
// arithmetic over the control's size, margins and document size, so that
// layout widths and bar visibility follow fixed formulas.
#include <QRect>

namespace qm {

struct ScrollBarInput {
  int width = 0, height = 0;  // of the whole control
  int barWidth = 16;
  int marginWidth = 0;
  int docWidth = 0, docHeight = 0;
  bool verticalAllowed = true, horizontalAllowed = true;
  bool borderless = false;
};

struct ScrollBarArrangement {
  int docWidth = 0;  // capped
  bool vertical = false, horizontal = false;
  QRect panel, verticalBar, horizontalBar;
  int horizontalMax = 0, horizontalLargeChange = 1, horizontalPage = 0;
  int verticalMax = 0, verticalLargeChange = 0, verticalPage = 0;
};

inline constexpr int kMaxDocumentWidth = 2000;
inline constexpr int kVerticalSmallChange = 16;
inline constexpr int kHorizontalSmallChange = 15;

ScrollBarArrangement arrangeScrollBars(const ScrollBarInput &in);

}  // namespace qm
