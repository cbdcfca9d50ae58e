/*
 * Tests the standard banner dialog, both as a plain widget and through EditBanner, which shows it
 * modally. editWith schedules a zero-delay callback that finds the modal dialog, drives it, and
 * clicks the named button: Button1 accepts and Button2 cancels. The scripted seams supply the
 * colours that colour dialogs return and record the colour each dialog starts from. Expected
 * pictures are drawn with DrawBanner from settings, so the dialog's output is compared with the
 * drawing code rather than with stored images.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <functional>

#include "plugins/standard/BannerDialog.h"
#include "plugins/standard/ColorComboBox.h"
#include "app/core/model/QmBanner.h"
#include "platform/text/Ansi.h"
#include "platform/ui/Layout.h"
#include "support/LayoutCheck.h"
#include "support/QtPrinters.h"
#include "support/ScriptedSeams.h"
#include "widgets/FontComboBox.h"
#include "widgets/KitSpinEdit.h"

namespace qm {
namespace {

// The drawing a fresh dialog makes: its placeholder texts in the font of a
// chooser with no style yet, black on black.
BannerSettings defaults() {
  // Only the three texts differ from default BannerSettings; colours and fonts keep their
  // defaults.
  BannerSettings s;
  s.text = "Enter Your Text";
  s.title = "Enter Your Title";
  s.url = "Enter Your URL";
  return s;
}

TBitmap drawnDefaults(int w, int h) {
  TBitmap b(w, h);
  DrawBanner(b, defaults());
  return b;
}

TBitmap filled(int w, int h, QColor c) {
  TBitmap b(w, h);
  b.edit().fill(c);
  return b;
}

// Runs EditBanner; `drive` gets the dialog once it is shown and then closes
// it with the named button.
bool editWith(TqmBanner &banner, std::function<void(TfrmStandard &)> drive, const char *button) {
  // The callback runs inside EditBanner's modal loop. If no banner dialog is modal, it records a
  // failure and closes whatever modal window there is, so that EditBanner still returns.
  QTimer::singleShot(0, [drive, button] {
    auto *dlg = qobject_cast<TfrmStandard *>(QApplication::activeModalWidget());
    if (!dlg) {
      ADD_FAILURE() << "no banner dialog shown";
      if (QApplication::activeModalWidget()) QApplication::activeModalWidget()->close();
      return;
    }
    drive(*dlg);
    layoutChild<QPushButton>(dlg, QString::fromLatin1(button))->click();
  });
  // True after OK and false after Cancel, as the tests below check.
  return EditBanner(banner);
}

TEST(BannerDialog, LayoutControlsAndDefaults) {
  auto dlg = TfrmStandard::create(nullptr);
  dlg->show();
  EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Banner"));
  EXPECT_EQ(dlg->size(), QSize(495, 370));
  EXPECT_TRUE(test::layoutProblems(dlg.get()).empty());
  // Prints each problem; the check above only says whether there are any.
  for (const QString &p : test::layoutProblems(dlg.get())) ADD_FAILURE() << p.toStdString();

  const struct {
    const char *name;
    double min, max, inc;
  } spins[] = {{"seWidth", 20, 400, 4}, {"seHeight", 8, 60, 1}};
  for (const auto &s : spins) {
    auto *se = layoutChild<TKitSpinEdit>(dlg.get(), QString::fromLatin1(s.name));
    EXPECT_EQ(se->minValue(), s.min) << s.name;
    EXPECT_EQ(se->maxValue(), s.max) << s.name;
    EXPECT_EQ(se->increment(), s.inc) << s.name;
  }
  auto *bg = layoutChild<TColorComboBox>(dlg.get(), "cbBackground");
  auto *line = layoutChild<TColorComboBox>(dlg.get(), "cbLine");
  EXPECT_EQ(bg->colorValue(), 0x000000u);
  // The line colour starts as 0x800000, the value the colour box lists as Navy; the background
  // starts black.
  EXPECT_EQ(line->colorValue(), 0x800000u);
  EXPECT_FALSE(bg->displayNames());
  EXPECT_FALSE(line->displayNames());

  auto *tabs = layoutChild<QTabWidget>(dlg.get(), "PageControl1");
  ASSERT_EQ(tabs->count(), 3);
  EXPECT_EQ(tabs->currentIndex(), 0);
  const char *captions[] = {"Text", "Title", "URL"};
  const char *edits[] = {"edText", "edTitle", "edURL"};
  const char *texts[] = {"Enter Your Text", "Enter Your Title", "Enter Your URL"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(tabs->tabText(i), QString::fromLatin1(captions[i]));
    auto *ed = dlg->findChild<QLineEdit *>(QString::fromLatin1(edits[i]));
    ASSERT_TRUE(ed);
    EXPECT_EQ(ed->text(), QString::fromLatin1(texts[i]));
    // Each tab is made current in turn so that the layout is checked with every page's controls
    // showing.
    tabs->setCurrentIndex(i);
    EXPECT_TRUE(test::layoutProblems(dlg.get()).empty()) << captions[i];
  }
  EXPECT_EQ(layoutChild<QPushButton>(dlg.get(), "Button1")->text(), QStringLiteral("&OK"));
  EXPECT_TRUE(layoutChild<QPushButton>(dlg.get(), "Button1")->isDefault());
  EXPECT_EQ(layoutChild<QPushButton>(dlg.get(), "Button2")->text(), QStringLiteral("&Cancel"));
}

// The stored banner is 468 wide, but the width edit shows 400, its maximum. The result still keeps
// 468 x 60, so opening the dialog alone does not resize the picture to the spin's clamped value.
TEST(BannerDialog, OkWithoutChangesGivesTheDefaultDrawingAtTheStoredSize) {
  TqmBanner banner;
  banner.setBitmap(filled(468, 60, Qt::green));
  QString widthText;
  const bool ok = editWith(
      banner,
      [&](TfrmStandard &dlg) {
        widthText = layoutChild<TKitSpinEdit>(&dlg, "seWidth")->text();
        // The stored picture never shows: the drawing is fresh before the user sees it.
        EXPECT_EQ(dlg.picture().image(), drawnDefaults(468, 60).image());
      },
      "Button1");
  EXPECT_TRUE(ok);
  EXPECT_EQ(widthText, QStringLiteral("400"));
  EXPECT_EQ(banner.Bitmap.width(), 468);
  EXPECT_EQ(banner.Bitmap.height(), 60);
  EXPECT_EQ(banner.Bitmap.image().convertToFormat(QImage::Format_RGB32),
            drawnDefaults(468, 60).image().convertToFormat(QImage::Format_RGB32));
}

TEST(BannerDialog, CancelAfterChangesLeavesTheBitmap) {
  TqmBanner banner;
  banner.setBitmap(filled(100, 30, Qt::green));
  // Comparing the saved bytes catches any change to the bitmap, not only to its pixels.
  const std::vector<uint8_t> before = banner.Bitmap.saveToBytes();
  const bool ok = editWith(
      banner,
      [](TfrmStandard &dlg) {
        layoutChild<TKitSpinEdit>(&dlg, "seWidth")->setValue(200);
        dlg.findChild<QLineEdit *>(QStringLiteral("edText"))->setText(QStringLiteral("Sale"));
      },
      "Button2");
  EXPECT_FALSE(ok);
  EXPECT_EQ(banner.Bitmap.saveToBytes(), before);
}

TEST(BannerDialog, EveryChangeRedrawsAtTheChosenSize) {
  TqmBanner banner;
  banner.setBitmap(filled(468, 60, Qt::green));
  test::resetScripted();
  // The first colour dialog returns green; the second returns nothing, as a cancelled dialog does.
  test::scripted().colors = {rgbColor(0, 128, 0), std::nullopt};
  bool ok = editWith(
      banner,
      [](TfrmStandard &dlg) {
        layoutChild<TKitSpinEdit>(&dlg, "seWidth")->setValue(200);
        // The width takes effect at once, while the height is still the stored 60.
        EXPECT_EQ(dlg.picture().width(), 200);
        EXPECT_EQ(dlg.picture().height(), 60);
        layoutChild<TKitSpinEdit>(&dlg, "seHeight")->setValue(8);
        EXPECT_EQ(dlg.picture().height(), 8);
        layoutChild<TKitSpinEdit>(&dlg, "seHeight")->setValue(40);
        layoutChild<QPushButton>(&dlg, "btnBackground")->click();
        layoutChild<QPushButton>(&dlg, "Button3")->click();  // cancelled
        dlg.findChild<QLineEdit *>(QStringLiteral("edText"))->clear();
        dlg.findChild<QLineEdit *>(QStringLiteral("edTitle"))->clear();
        dlg.findChild<QLineEdit *>(QStringLiteral("edURL"))->clear();
      },
      "Button1");
  EXPECT_TRUE(ok);
  // Each colour dialog starts from its own colour.
  EXPECT_EQ(test::scripted().colorRequests, (std::vector<uint32_t>{0x000000, 0x800000}));
  // The expected drawing has only the background changed. It has no texts, because all three edits
  // were cleared, and it uses the last size chosen, 200 x 40.
  BannerSettings s;
  s.background = rgbColor(0, 128, 0);
  TBitmap expected(200, 40);
  DrawBanner(expected, s);
  EXPECT_EQ(banner.Bitmap.image().convertToFormat(QImage::Format_RGB32),
            expected.image().convertToFormat(QImage::Format_RGB32));
  // Leaves later tests without scripted colours or recorded requests.
  test::resetScripted();
}

// A text size chosen before any font draws the text at that size, as the
// font box's family would.
TEST(BannerDialog, ASizeChosenWithoutAFontDrawsAtThatSize) {
  TqmBanner banner;
  banner.setBitmap(filled(468, 60, Qt::green));
  test::resetScripted();
  test::scripted().colors = {rgbColor(255, 255, 255)};  // black text shows on white
  QString shownFont;
  editWith(
      banner,
      [&](TfrmStandard &dlg) {
        layoutChild<QPushButton>(&dlg, "btnBackground")->click();
        auto *chooser = layoutChild<QWidget>(&dlg, "schText");
        // The family is read as the font box shows it, since no font was chosen.
        shownFont = layoutChild<TFontComboBox>(chooser, "cbFName")->ReadFontName();
        // Typing into the size box sets 20 without choosing a list item.
        layoutChild<QComboBox>(chooser, "cbFSize")->setEditText(QStringLiteral("20"));
      },
      "Button1");
  auto drawnWith = [](const FontSpec &textFont) {
    BannerSettings s = defaults();
    s.background = rgbColor(255, 255, 255);
    s.textFont = textFont;
    TBitmap b(468, 60);
    DrawBanner(b, s);
    return b.image().convertToFormat(QImage::Format_RGB32);
  };
  const QImage drawn = banner.Bitmap.image().convertToFormat(QImage::Format_RGB32);
  // toAnsi turns the shown family name into the string form FontSpec holds.
  EXPECT_EQ(drawn, drawnWith({toAnsi(shownFont), 20}));
  // A default FontSpec must give a different picture, or the check above could pass with the size
  // ignored.
  EXPECT_NE(drawn, drawnWith({}));
  test::resetScripted();
}

}  // namespace
}  // namespace qm
