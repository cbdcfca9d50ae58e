#pragma once
// A window shown is exposed, or made active, once the GUI thread has run
// its events: waited for with patience (see Patience.h), not for five
// seconds of the wall clock, which a busy machine may take before the
// first round of events has run.
#include <QTest>
#include <QWidget>

#include "support/Patience.h"

namespace qm::test {

// Each round runs the GUI thread's events at least once.
inline bool exposed(QWidget *w) {
  return waitUntil([w] { return QTest::qWaitForWindowExposed(w, 10); }, [] {});
}
inline bool active(QWidget *w) {
  return waitUntil([w] { return QTest::qWaitForWindowActive(w, 10); }, [] {});
}

}  // namespace qm::test
