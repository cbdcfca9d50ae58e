#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QTimer>

#include "platform/picture/Color.h"
#include "platform/ui/Seams.h"

namespace qm {
namespace {

// Opens the real colour dialog, reads the colour it starts on, then answers
// it: `pick` chooses that colour, otherwise the dialog is cancelled.
std::optional<uint32_t> runColorDialog(uint32_t initial, std::optional<QColor> pick, QColor &shown) {
  QTimer::singleShot(0, [&] {
    auto *dlg = qobject_cast<QColorDialog *>(QApplication::activeModalWidget());
    if (!dlg) {
      ADD_FAILURE() << "no colour dialog";
      return;
    }
    shown = dlg->currentColor();
    if (pick) {
      dlg->setCurrentColor(*pick);
      dlg->accept();
    } else {
      dlg->reject();
    }
  });
  QtSeams seams;
  return seams.chooseColor(initial, nullptr);
}

TEST(ColorDialogSeam, StartsOnTheStoredColourAndAnswersInStoredForm) {
  QColor shown;
  EXPECT_EQ(runColorDialog(0x00123456, QColor(0xAB, 0xCD, 0xEF), shown), 0x00EFCDABu);
  EXPECT_EQ(shown, QColor(0x56, 0x34, 0x12));

  EXPECT_EQ(runColorDialog(systemColor(kColorWindowText), std::nullopt, shown), std::nullopt);
  EXPECT_EQ(shown, widgetColor(systemColor(kColorWindowText)));
}

}  // namespace
}  // namespace qm
