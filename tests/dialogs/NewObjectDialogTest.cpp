/*
 * Tests the dialogs that create buttons, labels, images, banners and pages, using a fake plug-in
 * runner in place of real plug-ins. A table of families holds each dialog's expected captions,
 * default name, picture size and window size, with a factory and a launcher, and most tests loop
 * over it. launchWith posts a zero-delay timer and then calls the blocking launcher, so the timer
 * fires inside the dialog's modal loop, drives the dialog and presses a button. The fixture's
 * FakeServices records each plug-in run and passes it on to a swappable `plugin` function, and
 * `names` gives tests its per-kind lists of plug-in names. Scripted seams are reset before and
 * after each test, so message boxes recorded by one test never reach the next.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QTimer>
#include <functional>
#include <map>
#include <set>

#include "app/core/model/QmBanner.h"
#include "app/core/model/QmButton.h"
#include "app/core/model/QmImage.h"
#include "app/core/model/QmLabel.h"
#include "app/core/model/QmPage.h"
#include "app/dialogs/NewObjectDialog.h"
#include "platform/base/Exceptions.h"
#include "platform/ui/Layout.h"
#include "support/FakeServices.h"
#include "support/LayoutCheck.h"
#include "support/QtPrinters.h"
#include "support/ScriptedSeams.h"
#include "widgets/KitSpeedButton.h"
#include "widgets/KitSpinEdit.h"

namespace qm {
namespace {

using Factory = std::function<std::unique_ptr<TfrmNewObject>(PluginRunner &)>;
using Launcher = std::unique_ptr<TqmObject> (*)(PluginRunner &);

// Wraps TfrmNewObject::create<T> with no parent into a Factory that returns a base-class pointer,
// so a single table can hold a maker for every dialog class.
template <class T>
Factory factory() {
  return
      [](PluginRunner &plugins) { return std::unique_ptr<TfrmNewObject>(TfrmNewObject::create<T>(nullptr, plugins)); };
}

struct Family {
  const char *title, *nameLabel, *defaultName;
  // Expected picture size; a width of 0 marks the page family, whose check compares HTML instead
  // of a picture.
  int w, h;  // 0: no picture
  int pluginKind;
  int32_t objectKind;
  // Expected dialog size after show().
  QSize client;
  Factory make;
  Launcher launch;
};

const std::vector<Family> &families() {
  // Built once on first use; its order is the order in which the looping tests visit the families.
  static const std::vector<Family> f = {
      // clang-format off
      {"Create Button", "Button Name: ", "New Button", 120, 28, 1, kind::Button, {296, 265},
       factory<TfrmNewButton>(), &NewButton},
      {"Create Label", "Label Name: ", "New Label", 140, 22, 0, kind::Label, {296, 265},
       factory<TfrmNewLabel>(), &NewLabel},
      {"Create Image", "Image Name: ", "New Image", 140, 120, 2, kind::Image, {391, 327},
       factory<TfrmNewImage>(), &NewImage},
      {"Create Banner", "Banner Name: ", "New Banner", 468, 60, 4, kind::Banner, {507, 242},
       factory<TfrmNewBanner>(), &NewBanner},
      {"Create Page", "Page Name: ", "New Page", 0, 0, 3, kind::Page, {342, 135},
       factory<TfrmNewPage>(), &NewPage},
      // clang-format on
  };
  return f;
}

// Runs `launch`; once its dialog is shown, `drive` gets it and then the named
// button closes it.
std::unique_ptr<TqmObject> launchWith(Launcher launch, PluginRunner &plugins,
                                      std::function<void(TfrmNewObject &)> drive, const char *button) {
  // Queued before launch() is called: launch opens a modal dialog, and the timer only fires inside
  // that dialog's event loop, so activeModalWidget() is the dialog being tested.
  QTimer::singleShot(0, [drive, button] {
    auto *dlg = qobject_cast<TfrmNewObject *>(QApplication::activeModalWidget());
    if (!dlg) {
      ADD_FAILURE() << "no creation dialog shown";
      // Closing whatever modal window is up lets launch() return, so an unexpected window fails
      // the test instead of hanging it.
      if (QApplication::activeModalWidget()) QApplication::activeModalWidget()->close();
      return;
    }
    drive(*dlg);
    // Pressing OK or Cancel ends the modal loop; launch() then returns the new object, or null for
    // Cancel, as FamilyTable expects.
    layoutChild<QPushButton>(dlg, QString::fromLatin1(button))->click();
  });
  return launch(plugins);
}

class NewObjectDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    test::resetScripted();
    // The runner's second argument is ignored; when no test has set `plugin`, a run leaves the
    // object exactly as it was.
    plugins.plugin = [this](TqmObject &object, const std::function<void()> &) {
      if (plugin) plugin(object);
    };
  }
  void TearDown() override { test::resetScripted(); }

  template <class T>
  std::unique_ptr<T> create() {
    return TfrmNewObject::create<T>(nullptr, plugins);
  }
  // Turns the recorded plug-in calls into (kind, name) pairs so a test can compare them in one
  // expression.
  std::vector<std::pair<int, std::string>> runs() const {
    std::vector<std::pair<int, std::string>> out;
    for (const test::FakeServices::PluginCall &c : plugins.calls) out.emplace_back(c.kind, c.name);
    return out;
  }

  test::FakeServices plugins;
  // Declared after `plugins`, so the referenced map already exists when this reference is bound;
  // moving this line above `plugins` would bind it to an unconstructed member.
  std::map<int, std::vector<std::string>> &names = plugins.pluginNames;
  std::function<void(TqmObject &)> plugin;
};

TEST_F(NewObjectDialog, FamilyTable) {
  for (const Family &f : families()) {
    SCOPED_TRACE(f.title);
    // Each family first gets a directly created dialog for its static checks; the real launcher is
    // used further down.
    auto dlg = f.make(plugins);
    dlg->show();
    EXPECT_EQ(dlg->windowTitle(), QString::fromLatin1(f.title));
    EXPECT_EQ(dlg->size(), f.client);
    EXPECT_EQ(layoutChild<QLabel>(dlg.get(), "Label1")->text(), QString::fromLatin1(f.nameLabel));
    EXPECT_EQ(layoutChild<QLineEdit>(dlg.get(), "edName")->text(), QString::fromLatin1(f.defaultName));
    EXPECT_EQ(layoutChild<TKitSpeedButton>(dlg.get(), "KitSpeedButton1")->caption(), QStringLiteral("Select Plugin"));
    EXPECT_EQ(layoutChild<QPushButton>(dlg.get(), "btnOK")->text(), QStringLiteral("&OK"));
    EXPECT_TRUE(layoutChild<QPushButton>(dlg.get(), "btnOK")->isDefault());
    EXPECT_EQ(layoutChild<QPushButton>(dlg.get(), "btnCancel")->text(), QStringLiteral("&Cancel"));
    // Each problem is reported on its own line, so a failure names the exact layout fault and not
    // just a false flag.
    const auto problems = test::layoutProblems(dlg.get());
    EXPECT_TRUE(problems.empty());
    for (const QString &p : problems) ADD_FAILURE() << p.toStdString();

    // An untouched dialog confirmed with OK must give an object of the family's kind, carrying the
    // default name and default picture.
    std::unique_ptr<TqmObject> made = launchWith(
        f.launch, plugins, [](TfrmNewObject &) {}, "btnOK");
    ASSERT_TRUE(made);
    EXPECT_EQ(made->kindCode(), f.objectKind);
    EXPECT_EQ(made->Name, f.defaultName);
    // Families with a picture check its default size; the page family (w 0) checks that its HTML
    // is the template filled with the default name.
    if (f.w) {
      const TBitmap *b = made->picture();
      ASSERT_TRUE(b);
      EXPECT_EQ(b->width(), f.w);
      EXPECT_EQ(b->height(), f.h);
    } else {
      EXPECT_EQ(dynamic_cast<TqmPage &>(*made).HTML, pageTemplate("New Page"));
    }
    // Cancel must return no object at all.
    EXPECT_FALSE(launchWith(
        f.launch, plugins, [](TfrmNewObject &) {}, "btnCancel"));
  }
}

TEST_F(NewObjectDialog, TypedNameNamesTheObject) {
  for (const Family &f : families()) {
    // The new name is typed before OK is pressed, so the object takes it whatever its family.
    std::unique_ptr<TqmObject> made = launchWith(
        f.launch, plugins,
        [](TfrmNewObject &dlg) { layoutChild<QLineEdit>(&dlg, "edName")->setText(QStringLiteral("Home")); }, "btnOK");
    ASSERT_TRUE(made) << f.title;
    EXPECT_EQ(made->Name, "Home") << f.title;
  }
  // A page's title follows its name while the text is still the template.
  std::unique_ptr<TqmObject> page = launchWith(
      &NewPage, plugins,
      [](TfrmNewObject &dlg) { layoutChild<QLineEdit>(&dlg, "edName")->setText(QStringLiteral("Home")); }, "btnOK");
  // "Home" appears as the page title because the text is still unchanged from the template.
  EXPECT_EQ(dynamic_cast<TqmPage &>(*page).HTML, pageTemplate("Home"));
}

TEST_F(NewObjectDialog, PageTemplateBytes) {
  const std::string expected =
      "<html>\x0A\x0D<head>\x0A\x0D"
      "<meta http-equiv=\"Content-Type\" content=\"text/html;\">\x0A\x0D"
      "<title>New Page</title>\x0A\x0D"
      "<meta name=\"GENERATOR\" content=\"Tolvesen QuartzMint 1.5\">\x0A\x0D"
      "</head>\x0A\x0D<body>\x0A\x0D</body>\x0A\x0D</html>";
  // Pins the template's exact bytes, including the two-byte line breaks after each line, so any
  // change to line endings or to the meta lines fails here.
  EXPECT_EQ(pageTemplate("New Page"), expected);
}

TEST_F(NewObjectDialog, PluginMenuListsEveryPluginOfTheKind) {
  // Kind 4 is the banner family's plug-in kind in the table. The list contains a duplicate and a
  // name full of punctuation, to show that no entry is merged or dropped.
  names[4] = {"Standard Banner", "X-Ray", "Standard Banner", "a.b,c'd e"};
  auto dlg = create<TfrmNewBanner>();
  const QList<QAction *> items = dlg->pluginMenu()->actions();
  ASSERT_EQ(items.size(), 4);
  const char *captions[] = {"Standard Banner", "X-Ray", "Standard Banner", "a.b,c'd e"};
  // Object names are "mi" plus the caption, with spaces, dots, commas and apostrophes turned into
  // underscores and the hyphen kept. Both duplicates get the same object name.
  const char *objectNames[] = {"miStandard_Banner", "miX-Ray", "miStandard_Banner", "mia_b_c_d_e"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(items[i]->text(), QString::fromLatin1(captions[i]));
    EXPECT_EQ(items[i]->objectName(), QString::fromLatin1(objectNames[i]));
    EXPECT_TRUE(items[i]->isEnabled());
    EXPECT_FALSE(items[i]->isChecked());
  }
  // The speed button opens the same menu object the dialog exposes, not a copy of it.
  EXPECT_EQ(layoutChild<TKitSpeedButton>(dlg.get(), "KitSpeedButton1")->dropDownMenu(), dlg->pluginMenu());
  auto none = create<TfrmNewButton>();
  // No names are given for the button kind, so its menu is empty and the object keeps its default
  // 120-wide picture.
  EXPECT_TRUE(none->pluginMenu()->actions().isEmpty());
  EXPECT_EQ(none->object()->picture()->width(), 120);
}

// A plug-in result of 200 x 50 whose left half is red and right half blue.
void redBlue(TqmObject &o) {
  TBitmap b(200, 50);
  QImage &img = b.edit();
  // Fills the whole image blue, then paints columns 0 to 99 red, so the red-blue boundary lies
  // between columns 99 and 100.
  img.fill(Qt::blue);
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 100; ++x) img.setPixel(x, y, qRgb(255, 0, 0));
  // Assumes a button object; redBlue is only used with TfrmNewButton.
  dynamic_cast<TqmButton &>(o).setBitmap(b);
  o.Name = "From plug-in";
}

TEST_F(NewObjectDialog, PluginResultSetsTheFieldsAndResizingKeepsItsLeftPart) {
  names[1] = {"Maker"};
  plugin = redBlue;
  auto dlg = create<TfrmNewButton>();
  dlg->show();
  // Triggering the item runs the plug-in at once, so the calls and field values can be checked
  // right after.
  dlg->pluginMenu()->actions().first()->trigger();
  ASSERT_EQ(runs().size(), 1u);
  EXPECT_EQ(runs()[0], (std::pair<int, std::string>{1, "Maker"}));
  auto *edWidth = layoutChild<TKitSpinEdit>(dlg.get(), "edWidth");
  auto *edHeight = layoutChild<TKitSpinEdit>(dlg.get(), "edHeight");
  EXPECT_EQ(edWidth->text(), QStringLiteral("200"));
  EXPECT_EQ(edHeight->text(), QStringLiteral("50"));
  EXPECT_EQ(dlg->findChild<QLabel *>(QStringLiteral("Preview"))->pixmap().size(), QSize(200, 50));

  // A reference to the object's picture: the checks below read through it after each resize, so
  // they see the dialog's changes.
  const TBitmap &b = *dlg->object()->picture();
  // Shrinking to 100 keeps exactly the red half.
  edWidth->setValue(100);
  ASSERT_EQ(b.width(), 100);
  for (int x = 0; x < 100; ++x) ASSERT_EQ(b.image().pixel(x, 10), qRgb(255, 0, 0)) << x;
  // Growing to 250 after the shrink brings back the blue columns 100 to 199 from the plug-in's
  // picture and leaves 200 to 249 white.
  edWidth->setValue(250);
  ASSERT_EQ(b.width(), 250);
  EXPECT_EQ(b.image().pixel(99, 10), qRgb(255, 0, 0));
  // Each size is cut from the plug-in's picture: what a smaller one cut
  // away comes back, and only the area the plug-in never drew is blank.
  EXPECT_EQ(b.image().pixel(150, 10), qRgb(0, 0, 255));
  EXPECT_EQ(b.image().pixel(199, 10), qRgb(0, 0, 255));
  EXPECT_EQ(b.image().pixel(200, 10), qRgb(255, 255, 255));
  EXPECT_EQ(b.height(), 50);
}

// A drawing with a colour of its own in every column and row.
void drawn300Into(TBitmap &b) {
  // Pixel (x, y) gets red x % 256 and green x / 256 * 100 + y. For example, (10, 3) is (10, 3, 7)
  // and (266, 3) is (10, 103, 7), so every pixel of the 300 x 40 drawing differs from every other
  // one.
  b = TBitmap(300, 40);
  QImage &img = b.edit();
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 300; ++x) img.setPixel(x, y, qRgb(x % 256, x / 256 * 100 + y, 7));
}

void drawn300(TqmObject &o) {
  // Draws into a local bitmap and hands it to the button, as a plug-in would.
  TBitmap b;
  drawn300Into(b);
  dynamic_cast<TqmButton &>(o).setBitmap(b);
}

// Typing a size digit by digit passes through smaller ones; none of them
// may cost the drawing anything.
TEST_F(NewObjectDialog, ASizeTypedDigitByDigitKeepsTheDrawing) {
  names[1] = {"Drawer"};
  plugin = drawn300;
  auto dlg = create<TfrmNewButton>();
  dlg->show();
  dlg->pluginMenu()->actions().first()->trigger();
  TBitmap drawing;
  drawn300Into(drawing);
  auto *edWidth = layoutChild<TKitSpinEdit>(dlg.get(), "edWidth");
  auto *edHeight = layoutChild<TKitSpinEdit>(dlg.get(), "edHeight");
  // Selects the old text and types one key at a time. For example, "200" passes through widths 2
  // and 20 before reaching 200.
  const auto type = [](TKitSpinEdit *edit, const char *digits) {
    edit->selectAll();
    QTest::keyClicks(edit, QString::fromLatin1(digits));
  };
  // Compares the picture with the top-left width x height part of the original drawing. Both sides
  // are converted to RGB32, so a difference in pixel format alone cannot fail the check.
  const auto keeps = [&](int width, int height) {
    const TBitmap &b = *dlg->object()->picture();
    ASSERT_EQ(b.width(), width);
    ASSERT_EQ(b.height(), height);
    const QImage kept = b.image().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(kept, drawing.image().convertToFormat(QImage::Format_RGB32).copy(0, 0, width, height));
  };
  type(edWidth, "200");
  EXPECT_EQ(edWidth->text(), QStringLiteral("200"));
  keeps(200, 40);
  // Typing "10" passes through height 1. The later "40" passes through 4, yet all 40 original rows
  // must come back.
  type(edHeight, "10");
  keeps(200, 10);
  type(edHeight, "40");
  keeps(200, 40);
  type(edWidth, "300");
  keeps(300, 40);
  // Past the drawing the new area is blank.
  type(edWidth, "310");
  const QImage wider = dlg->object()->picture()->image();
  EXPECT_EQ(wider.pixel(305, 3), qRgb(255, 255, 255));
  EXPECT_EQ(wider.pixel(299, 3), drawing.image().pixel(299, 3));
}

TEST_F(NewObjectDialog, TypedSizesOutsideTheBoundsAreRefused) {
  auto dlg = create<TfrmNewButton>();
  dlg->show();
  auto *edWidth = layoutChild<TKitSpinEdit>(dlg.get(), "edWidth");
  const TBitmap &b = *dlg->object()->picture();
  // 100000 is refused: the picture stays 120 wide, and the field goes back to 120.
  edWidth->setText(QStringLiteral("100000"));
  EXPECT_EQ(b.width(), 120);
  EXPECT_EQ(edWidth->text(), QStringLiteral("120"));
  edWidth->setText(QStringLiteral("0"));
  EXPECT_EQ(b.width(), 120);
  // 4096 is accepted, so the upper limit is at least that large.
  edWidth->setText(QStringLiteral("4096"));
  EXPECT_EQ(b.width(), 4096);
  // A plug-in's larger picture is kept whole.
  names[1] = {"Huge"};
  // A width the field refuses when typed, such as 5000, is kept when a plug-in delivers it, and
  // the field then shows it.
  plugin = [](TqmObject &o) { dynamic_cast<TqmButton &>(o).setBitmap(TBitmap(5000, 20)); };
  // The old dialog is destroyed before a new one is made. As in every test here, the names are
  // filled before the dialog is created.
  dlg.reset();
  dlg = create<TfrmNewButton>();
  dlg->pluginMenu()->actions().first()->trigger();
  EXPECT_EQ(dlg->object()->picture()->width(), 5000);
  EXPECT_EQ(layoutChild<TKitSpinEdit>(dlg.get(), "edWidth")->text(), QStringLiteral("5000"));
}

// A side the picture does not take shows, once the field is left, as the
// side the picture keeps.
TEST_F(NewObjectDialog, RefusedSizesShowAsTheSizeUsed) {
  auto dlg = create<TfrmNewButton>();
  dlg->show();
  // The dialog must be the active window; otherwise setFocus() would not move focus, and leaving a
  // field would never take effect.
  QApplication::setActiveWindow(dlg.get());
  auto *edWidth = layoutChild<TKitSpinEdit>(dlg.get(), "edWidth");
  auto *edHeight = layoutChild<TKitSpinEdit>(dlg.get(), "edHeight");
  const TBitmap &b = *dlg->object()->picture();
  struct Case {
    TKitSpinEdit *typedIn, *next;
    const char *typed;
    int width, height;
  } cases[] = {
      {edWidth, edHeight, "0", 120, 28}, {edWidth, edHeight, "-7", 120, 28}, {edHeight, edWidth, "0", 120, 28},
      {edWidth, edHeight, "90", 90, 28}, {edHeight, edWidth, "-1", 90, 28},  {edHeight, edWidth, "5000", 90, 28},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.typed);
    c.typedIn->setFocus();
    c.typedIn->setText(QString::fromLatin1(c.typed));
    // Moving focus to the other field makes the dialog rewrite both fields to the size the picture
    // actually kept.
    c.next->setFocus();  // leaving the field
    EXPECT_EQ(b.width(), c.width);
    EXPECT_EQ(b.height(), c.height);
    EXPECT_EQ(edWidth->text(), QString::number(c.width));
    EXPECT_EQ(edHeight->text(), QString::number(c.height));
  }
}

TEST_F(NewObjectDialog, AnAmpersandInADisplayNameShowsAndRunsAsItIs) {
  names[4] = {"Salt & Pepper"};
  auto dlg = create<TfrmNewBanner>();
  QAction *item = dlg->pluginMenu()->actions().value(0);
  ASSERT_NE(item, nullptr);
  // The ampersand is doubled in the caption, so the menu shows it instead of treating it as a
  // mnemonic. The object name keeps a single "&", and only the spaces become underscores.
  EXPECT_EQ(item->text(), QStringLiteral("Salt && Pepper"));  // "&&" shows one "&"
  EXPECT_EQ(item->objectName(), QStringLiteral("miSalt_&_Pepper"));
  item->trigger();
  // The run gets the original display name, not the doubled caption.
  EXPECT_EQ(runs(), (std::vector<std::pair<int, std::string>>{{4, "Salt & Pepper"}}));
}

TEST_F(NewObjectDialog, FailedPluginRunLeavesTheObjectAndShowsTheError) {
  names[1] = {"Broken"};
  // The plug-in throws Exception; the dialog catches it and shows exactly one box whose text
  // begins with the message. The object keeps its default name and width.
  plugin = [](TqmObject &) { throw Exception(QStringLiteral("Stream read error")); };
  auto dlg = create<TfrmNewButton>();
  dlg->pluginMenu()->actions().first()->trigger();
  ASSERT_EQ(test::scripted().boxes.size(), 1u);
  EXPECT_TRUE(test::scripted().boxes[0].text.startsWith(QStringLiteral("Stream read error")));
  EXPECT_EQ(dlg->object()->Name, "New Button");
  EXPECT_EQ(dlg->object()->picture()->width(), 120);
}

TEST_F(NewObjectDialog, ImageDialogHatchCoversViewAndPicture) {
  // Kind 2 belongs to the image family; there are two plug-ins, one for a large result and one for
  // a small one.
  names[2] = {"Big", "Small"};
  auto dlg = create<TfrmNewImage>();
  dlg->show();
  auto *shape = dlg->findChild<QWidget *>(QStringLiteral("Shape1"));
  auto *view = dlg->findChild<QScrollArea *>(QStringLiteral("View"));
  auto *preview = dlg->findChild<QLabel *>(QStringLiteral("Preview"));
  // The blank picture opens in the middle of a hatch filling the view.
  EXPECT_EQ(shape->size(), view->viewport()->size());
  EXPECT_LE((preview->geometry().center() - shape->rect().center()).manhattanLength(), 2);
  EXPECT_EQ(preview->size(), QSize(140, 120));
  plugin = [](TqmObject &o) { dynamic_cast<TqmImage &>(o).setBitmap(TBitmap(600, 400)); };
  dlg->pluginMenu()->actions()[0]->trigger();
  // A larger picture makes the hatch grow to the picture's size instead of the view's.
  EXPECT_EQ(shape->size(), QSize(600, 400));
  plugin = [](TqmObject &o) { dynamic_cast<TqmImage &>(o).setBitmap(TBitmap(50, 50)); };
  dlg->pluginMenu()->actions()[1]->trigger();
  // Going back to a small picture shrinks the hatch to the viewport again and re-centres the
  // picture.
  EXPECT_EQ(shape->size(), view->viewport()->size());
  EXPECT_EQ(preview->size(), QSize(50, 50));
  const QPoint offset = preview->geometry().center() - shape->rect().center();
  EXPECT_LE(offset.manhattanLength(), 2);
}

TEST_F(NewObjectDialog, HatchShowsAroundThePicture) {
  auto dlg = create<TfrmNewButton>();
  dlg->show();
  const QImage shot = dlg->findChild<QWidget *>(QStringLiteral("Shape1"))->grab().toImage();
  // The grab is 271 x 87. With the 28-high picture centred, it starts about 29 rows down, so rows
  // 0 to 19 show only hatch.
  ASSERT_EQ(shot.size(), QSize(271, 87));
  // Outside the centred 120 x 28 picture: black on the "\" diagonals only.
  std::set<int> phases;
  int black = 0, white = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 271; ++x) {
      // Masking off alpha leaves just the RGB value, so pure black and pure white can be compared
      // directly.
      const QRgb p = shot.pixel(x, y) & 0xFFFFFF;
      if (p == 0) {
        ++black;
        phases.insert(((x - y) % 8 + 8) % 8);
      } else if (p == 0xFFFFFF) {
        ++white;
      }
    }
  EXPECT_GT(black, 0);
  EXPECT_GT(white, black);
  EXPECT_EQ(phases.size(), 1u);
  // The blank picture itself covers the middle.
  EXPECT_EQ(shot.pixel(135, 43) & 0xFFFFFF, 0xFFFFFFu);
}

}  // namespace
}  // namespace qm
