/*
 * Forwards the drawing surface's paint and mouse events to the owning THtmlControl, giving it the
 * button, the modifiers and the point in panel coordinates. Paint and mouse calls run inside
 * guarded. For the wheel, panelWheel's result decides whether the event counts as accepted. Mouse
 * tracking delivers moves with no button held, which the control's hover handling relies on.
 */
#include "html/control/PaintPanel.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QWheelEvent>

#include "html/control/HtmlControl.h"
#include "platform/ui/ErrorHandler.h"

namespace qm {

TPaintPanel::TPaintPanel(THtmlControl &control, QWidget *parent) : QWidget(parent), control_(control) {
  setObjectName(QStringLiteral("PaintPanel"));
  setMouseTracking(true);
  // Every paint fills what it covers, so nothing needs erasing first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPaintPanel::paintEvent(QPaintEvent *event) {
  QPainter painter(this);
  const QRect clip = event->rect();
  guarded([&] { control_.paintDocument(painter, clip); });
}

void TPaintPanel::mousePressEvent(QMouseEvent *event) {
  guarded([&] { control_.panelMouseDown(event->button(), event->modifiers(), event->position().toPoint()); });
}

void TPaintPanel::mouseMoveEvent(QMouseEvent *event) {
  guarded([&] { control_.panelMouseMove(event->buttons(), event->modifiers(), event->position().toPoint()); });
}

void TPaintPanel::mouseReleaseEvent(QMouseEvent *event) {
  guarded([&] { control_.panelMouseUp(event->button(), event->modifiers(), event->position().toPoint()); });
}

void TPaintPanel::mouseDoubleClickEvent(QMouseEvent *event) {
  // Double clicks with other buttons are not forwarded.
  if (event->button() == Qt::LeftButton) guarded([&] { control_.panelDoubleClick(event->position().toPoint()); });
}

void TPaintPanel::wheelEvent(QWheelEvent *event) { event->setAccepted(control_.panelWheel(event->angleDelta())); }

}  // namespace qm
