#pragma once
// Fails the running test, and closes the dialog, if a modal dialog opens
// while the guard lives. The guard ends with the test, so it never fires into
// another one.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>

namespace qm::test {

class ModalGuard {
 public:
  ModalGuard() {
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, [] {
      if (QWidget *w = QApplication::activeModalWidget()) {
        ADD_FAILURE() << "a dialog opened";
        w->close();
      }
    });
    timer_.start(0);
  }

 private:
  QTimer timer_;
};

}  // namespace qm::test
