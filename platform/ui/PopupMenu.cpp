/*
 * Registers the pop-up menu class and gives static helpers that read any menu's alignment and
 * auto-popup setting, treating a plain QMenu as left-aligned and auto-popping, and turn the point
 * a menu pops up at into its top-left corner.
 */
#include "platform/ui/PopupMenu.h"

#include "platform/ui/ClassRegistry.h"

namespace qm {

QM_REGISTER_CLASS(TPopupMenu);

TPopupMenu::TPopupMenu(QWidget *parent) : QMenu(parent) {}

TPopupMenu::TPopupAlignment TPopupMenu::alignmentOf(const QMenu *menu) {
  const auto *popup = qobject_cast<const TPopupMenu *>(menu);
  return popup ? popup->alignment() : paLeft;
}

bool TPopupMenu::autoPopupOf(const QMenu *menu) {
  const auto *popup = qobject_cast<const TPopupMenu *>(menu);
  return !popup || popup->autoPopup();
}

// The width comes from sizeHint, because the menu may not be shown or sized yet; for a 120-pixel
// menu at (300, 50), paRight gives (180, 50) and paCenter gives (240, 50).
QPoint TPopupMenu::popupOrigin(const QMenu *menu, QPoint point) {
  const int width = menu->sizeHint().width();
  switch (alignmentOf(menu)) {
    case paLeft: return point;
    case paRight: return point - QPoint(width, 0);
    case paCenter: return point - QPoint(width / 2, 0);
  }
  return point;
}

}  // namespace qm
