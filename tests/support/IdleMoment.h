#pragma once
// The idle moment between two user actions: the event loop runs until it is
// about to wait for more events, when the program's idle handler runs too.
#include <QAbstractEventDispatcher>
#include <QEventLoop>

namespace qm::test {

inline void idle() {
  QEventLoop loop;
  // Connected after the program's own handlers, so they run first.
  QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &loop,
                   [&loop] { loop.quit(); });
  loop.exec();
}

}  // namespace qm::test
