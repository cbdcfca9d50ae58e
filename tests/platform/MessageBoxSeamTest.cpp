#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include "platform/ui/Seams.h"

namespace qm {
namespace {

// The real message box has a dialog's border: a title with the close button
// and no minimize or maximize button; minimized all the same, it comes back.
TEST(MessageBoxSeam, HasADialogBorderAndAnswersWithTheButtonPressed) {
  Qt::WindowFlags flags;
  QString title;
  bool restored = false;
  QTimer::singleShot(0, [&] {
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    if (!box) {
      ADD_FAILURE() << "no message box";
      return;
    }
    flags = box->windowFlags();
    title = box->windowTitle();
    box->setWindowState(Qt::WindowMinimized);
    // Back at once, and only then answered.
    QTimer::singleShot(0, [box, &restored] {
      restored = box->isVisible() && !(box->windowState() & Qt::WindowMinimized);
      box->button(QMessageBox::No)->click();
    });
  });
  QtSeams seams;
  EXPECT_EQ(seams.messageBox("Save it?", "QuartzMint", MsgIcon::Question, MsgButtons::YesNoCancel), MsgResult::No);
  EXPECT_EQ(title, "QuartzMint");
  EXPECT_TRUE(restored);
  EXPECT_TRUE(flags & Qt::CustomizeWindowHint);
  EXPECT_TRUE(flags & Qt::WindowTitleHint);
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
}

}  // namespace
}  // namespace qm
