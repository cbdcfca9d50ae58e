/*
 * Gives a dialog fixed window flags and an event filter that undoes minimizing. When a state
 * change leaves the dialog minimized, a queued restore clears the minimized bit and shows, raises
 * and activates it.
 */
#include "platform/ui/DialogBorder.h"

#include <QDialog>
#include <QEvent>
#include <QTimer>

namespace qm {

namespace {

class NeverMinimized : public QObject {
 public:
  explicit NeverMinimized(QDialog *dialog) : QObject(dialog), dialog_(dialog) {}

  bool eventFilter(QObject *, QEvent *event) override {
    if (event->type() == QEvent::WindowStateChange && (dialog_->windowState() & Qt::WindowMinimized))
      QTimer::singleShot(0, dialog_, [d = dialog_] {
        d->setWindowState(d->windowState() & ~Qt::WindowMinimized);
        d->show();
        d->raise();
        d->activateWindow();
      });
    return false;
  }

 private:
  QDialog *dialog_;
};

}  // namespace

void SetDialogBorder(QDialog *dialog, Qt::WindowFlags extra) {
  dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | extra);
  dialog->installEventFilter(new NeverMinimized(dialog));
}

}  // namespace qm
