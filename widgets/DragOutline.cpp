#include "widgets/DragOutline.h"

#include <QPainter>
#include <algorithm>
#include <QRegion>

namespace qm {

TDragOutline::TDragOutline()
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus) {
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
}

void TDragOutline::showAt(const QRect &screenRect, int thickness) {
  const QRect r = screenRect.normalized();
  thickness = std::max(1, thickness);
  if (isVisible() && r == geometry() && thickness == thickness_) return;
  thickness_ = thickness;
  setGeometry(r);
  const QRect local(QPoint(0, 0), r.size());
  // Only the frame belongs to the window; what lies inside stays visible.
  setMask(QRegion(local).subtracted(QRegion(local.adjusted(thickness, thickness, -thickness, -thickness))));
  show();
  update();
}

void TDragOutline::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  // Aligned on the screen, so the pattern stands still while the frame moves.
  p.setBrushOrigin(-pos());
  p.fillRect(rect(), QBrush(Qt::black, Qt::Dense4Pattern));
}

}  // namespace qm
