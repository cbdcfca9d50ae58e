/*
 * setPlacement leaves the old placement before joining the new one, and the destructor passes
 * null, so a destroyed link is taken off its placement.
 */
#include "platform/settings/PlacementLink.h"

#include "platform/settings/FormPlacement.h"

namespace qm {

TPlacementLink::TPlacementLink(QObject *owner) : QObject(owner) {}

TPlacementLink::~TPlacementLink() { setPlacement(nullptr); }

void TPlacementLink::setPlacement(TFormPlacement *placement) {
  if (placement == placement_) return;
  if (placement_) placement_->removeLink(this);
  placement_ = placement;
  if (placement_) placement_->addLink(this);
}

}  // namespace qm
