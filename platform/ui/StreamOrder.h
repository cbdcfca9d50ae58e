#pragma once
// The order in which a container lists its children when its layout is
// written and read back: child controls first, then (for the root being
// written) the owned components that have no parent control, in ownership
// order.
#include <QObject>
#include <vector>

namespace qm {

std::vector<QObject *> childControls(const QObject &owner);
std::vector<QObject *> parentlessComponents(const QObject &owner);
std::vector<QObject *> streamChildren(const QObject &owner, bool asRoot);

// Gives `child` the stream position `order`. A control takes that place among
// the controls; a component takes the ownership place of the
// (order - number of controls)-th parentless component. An order outside the
// list is ignored.
void setChildOrder(QObject &owner, QObject &child, int order);

}  // namespace qm
