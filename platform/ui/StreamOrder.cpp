/*
 * Lists a container's children in the order a layout stream uses and moves one child to a given
 * stream position. Controls and components are sorted apart, with internal objects always skipped.
 * Reordering rebuilds the owner's Qt children list, because Qt keeps children in insertion order
 * and exposes no way to move one of them directly.
 */
#include "platform/ui/StreamOrder.h"

#include <QWidget>
#include <algorithm>

#include "platform/ui/ClassRegistry.h"

namespace qm {
namespace {
// Only a widget that is not a top-level window counts as a control; windows and non-widget objects
// count as components.
bool isControl(const QObject *o) {
  auto *w = qobject_cast<const QWidget *>(o);
  return w && !w->isWindow();
}

// Moves `o` to the end of its owner's list of children.
void moveToEnd(QObject &owner, QObject *o) {
  if (auto *w = qobject_cast<QWidget *>(o)) {
    if (!w->isWindow()) {
      // raise() moves a child widget to the end of its parent's children list as well as to the
      // top of the stacking order.
      w->raise();
      return;
    }
    // setParent with a widget parent resets the window flags, so they are saved and passed back
    // in, and the window stays a window.
    Qt::WindowFlags flags = w->windowFlags();
    w->setParent(nullptr);
    w->setParent(qobject_cast<QWidget *>(&owner), flags);
    return;
  }
  // Detaching and then reattaching an object appends it to the end of the owner's children.
  o->setParent(nullptr);
  o->setParent(&owner);
}

// The list is a copy: after the child is moved inside it, moving each entry to the end in turn
// rebuilds that order. With [A, B, C], moving C to position 0 gives C, A, B.
void reorder(QObject &owner, std::vector<QObject *> list, QObject &child, int position) {
  auto it = std::find(list.begin(), list.end(), &child);
  if (it == list.end() || position < 0 || position >= static_cast<int>(list.size())) return;
  list.erase(it);
  list.insert(list.begin() + position, &child);
  for (QObject *o : list) moveToEnd(owner, o);
}
}  // namespace

std::vector<QObject *> childControls(const QObject &owner) {
  std::vector<QObject *> out;
  for (QObject *c : owner.children())
    if (!isInternal(c) && isControl(c)) out.push_back(c);
  return out;
}

std::vector<QObject *> parentlessComponents(const QObject &owner) {
  std::vector<QObject *> out;
  for (QObject *c : owner.children())
    if (!isInternal(c) && !isControl(c)) out.push_back(c);
  return out;
}

std::vector<QObject *> streamChildren(const QObject &owner, bool asRoot) {
  std::vector<QObject *> out = childControls(owner);
  if (asRoot)
    for (QObject *c : parentlessComponents(owner)) out.push_back(c);
  return out;
}

void setChildOrder(QObject &owner, QObject &child, int order) {
  std::vector<QObject *> controls = childControls(owner);
  if (isControl(&child)) {
    reorder(owner, controls, child, order);
    return;
  }
  // Component positions count after the controls: with 3 controls, order 4 selects the place of
  // parentless component 1.
  reorder(owner, parentlessComponents(owner), child, order - static_cast<int>(controls.size()));
}

}  // namespace qm
