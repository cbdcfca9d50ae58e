#pragma once
// Tests stand in for the wall clock: a widget's timer is found by name and
// its interval passes when the test says so, so nothing waits and every
// tick is counted exactly.
#include <QTimer>
#include <QWidget>

namespace qm::test {

inline QTimer *timerOf(QObject *owner, const char *name) {
  return owner->findChild<QTimer *>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
}

// The timer's interval has passed: it fires as it would have.
inline void elapse(QTimer *timer) { QMetaObject::invokeMethod(timer, "timeout"); }

}  // namespace qm::test
