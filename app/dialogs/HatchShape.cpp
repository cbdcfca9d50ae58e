/*
 * Fills its whole rectangle twice on each paint, white first, so the gaps of the hatch brush show
 * white rather than what lies beneath.
 */
#include "app/dialogs/HatchShape.h"

#include <QPainter>

#include "platform/ui/ClassRegistry.h"

namespace qm {

THatchShape::THatchShape(QWidget *parent) : QWidget(parent) {}

void THatchShape::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  p.fillRect(rect(), QBrush(Qt::black, Qt::FDiagPattern));
}

QM_REGISTER_CLASS(THatchShape);

}  // namespace qm
