/*
 * Tests the font combo box against a scripted family list. SetUp installs an enumerator that
 * returns g_printer or g_screen depending on its flag, and TearDown clears it so the fixtureless
 * test sees the system's families. The tests cover listing per device, option filters, writing and
 * reading FontName with its change signal, rebuilding after the font database changes, user
 * choices, item height and item drawing. Lists are built on ensureCreated, on option changes and
 * on fontDatabaseChanged.
 */
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include "support/WindowWaits.h"
#include "widgets/FontComboBox.h"
#include "widgets/KitGraphics.h"

namespace qm {
namespace {

// These are globals so the capture-free enumerator can read them and a test can edit them before a
// rebuild.
std::vector<FontFamily> g_screen, g_printer;

class FontComboBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_screen = {{"Fixedsys", 1, 0, 1}, {"Courier New", 4, 0, 1}, {"Terminal", 1, 255, 1}, {"Arial", 4, 0, 2}};
    g_printer = {{"arial", 4, 0, 2}, {"Printer Gothic", 2, 0, 2}};
    TFontComboBox::setEnumerator([](bool printer) { return printer ? g_printer : g_screen; });
  }
  // Clearing the enumerator keeps later tests from reading the lists of a finished test.
  void TearDown() override { TFontComboBox::setEnumerator({}); }

  static QStringList items(const TFontComboBox &box) {
    QStringList out;
    for (int i = 0; i < box.count(); ++i) out << box.itemText(i);
    return out;
  }
};

// Expected: each list is sorted case-insensitively, and fdBoth merges the two lists. The printer's
// "arial" is dropped as a duplicate of the screen's "Arial", which keeps the screen spelling, so
// five names remain.
TEST_F(FontComboBoxTest, ListsEachFamilyOnceSortedForTheDevice) {
  struct Case {
    TFontComboBox::TFontDevice device;
    QStringList expected;
  } cases[] = {
      {TFontComboBox::fdScreen, {"Arial", "Courier New", "Fixedsys", "Terminal"}},
      {TFontComboBox::fdPrinter, {"arial", "Printer Gothic"}},
      {TFontComboBox::fdBoth, {"Arial", "Courier New", "Fixedsys", "Printer Gothic", "Terminal"}},
  };
  for (const Case &c : cases) {
    TFontComboBox box;
    box.setDevice(c.device);
    box.ensureCreated();
    EXPECT_EQ(items(box), c.expected) << c.device;
  }
  TFontComboBox box;
  box.setDevice(TFontComboBox::fdBoth);
  box.ensureCreated();
  // In the merged list, index 3 is the first printer-only family.
  EXPECT_EQ(box.fontTypeOf(3), 2);  // Printer Gothic: device
}

TEST_F(FontComboBoxTest, OptionsFilterTheList) {
  using O = TFontComboBox;
  struct Case {
    TFontComboBox::TFontListOptions options;
    QStringList expected;
  } cases[] = {
      {O::foAnsiOnly, {"Arial", "Courier New", "Fixedsys"}},
      {O::foTrueTypeOnly, {"Arial", "Courier New"}},
      {O::foFixedPitchOnly, {"Courier New", "Fixedsys", "Terminal"}},
      {O::foNoOEMFonts, {"Arial", "Courier New", "Fixedsys"}},
      {O::foOEMFontsOnly, {"Terminal"}},
      {O::foScalableOnly, {"Arial", "Courier New"}},
      {O::foOEMFontsOnly | O::foNoOEMFonts, {}},
      {O::foFixedPitchOnly | O::foScalableOnly, {"Courier New"}},
  };
  for (const Case &c : cases) {
    TFontComboBox box;
    box.ensureCreated();
    // Setting options after creation rebuilds the list at once.
    box.setOptions(c.options);
    EXPECT_EQ(items(box), c.expected) << c.options.toInt();
  }
  TFontComboBox box;
  box.ensureCreated();
  box.setTrueTypeOnly(true);
  // setTrueTypeOnly replaces the options with exactly that one flag.
  EXPECT_EQ(box.options(), TFontComboBox::TFontListOptions(TFontComboBox::foTrueTypeOnly));
  EXPECT_EQ(items(box), (QStringList{"Arial", "Courier New"}));
}

TEST_F(FontComboBoxTest, WritingFontNameSelectsAndNotifiesOnce) {
  TFontComboBox box;
  QSignalSpy changes(&box, &TFontComboBox::change);
  // The name matches case-insensitively and selects the listed spelling, with one change.
  box.WriteFontName(QStringLiteral("arial"));
  EXPECT_EQ(box.ReadFontName(), QStringLiteral("Arial"));
  EXPECT_EQ(box.currentIndex(), 0);
  EXPECT_EQ(changes.count(), 1);
  box.WriteFontName(QStringLiteral("Arial"));  // the same text: nothing
  EXPECT_EQ(changes.count(), 1);
  // The FontName property takes the same path. An unlisted name clears the selection to -1 and
  // counts as a change.
  box.setProperty("FontName", QStringLiteral("Not Installed"));
  EXPECT_EQ(box.ReadFontName(), QString());
  EXPECT_EQ(box.currentIndex(), -1);
  EXPECT_EQ(changes.count(), 2);

  TFontComboBox editable;
  editable.setComboStyle(TOwnerDrawComboBox::csDropDown);
  QSignalSpy editChanges(&editable, &TFontComboBox::change);
  // In the editable style an unlisted name is kept as the text instead of being cleared.
  editable.WriteFontName(QStringLiteral("Not Installed"));
  EXPECT_EQ(editable.ReadFontName(), QStringLiteral("Not Installed"));
  EXPECT_EQ(editChanges.count(), 1);
}

TEST_F(FontComboBoxTest, RebuildKeepsTheNameAndReportsOnlyALoss) {
  TFontComboBox box;
  box.WriteFontName(QStringLiteral("Courier New"));
  QSignalSpy changes(&box, &TFontComboBox::change);
  // The rebuild keeps the selected name, so no change is reported.
  box.setOptions(TFontComboBox::foFixedPitchOnly);
  EXPECT_EQ(box.ReadFontName(), QStringLiteral("Courier New"));
  EXPECT_EQ(changes.count(), 0);

  g_screen.erase(g_screen.begin() + 1);  // Courier New uninstalled
  // Emitting the signal rebuilds from the edited list under the fixed-pitch filter. Losing the
  // selected name reports one change.
  emit qGuiApp->fontDatabaseChanged();
  EXPECT_EQ(items(box), (QStringList{"Fixedsys", "Terminal"}));
  EXPECT_EQ(box.ReadFontName(), QString());
  EXPECT_EQ(changes.count(), 1);
}

TEST_F(FontComboBoxTest, UserChoicesNotify) {
  TFontComboBox box;
  box.show();
  ASSERT_TRUE(test::exposed(&box));
  QSignalSpy changes(&box, &TFontComboBox::change);
  EXPECT_EQ(changes.count(), 0);  // nothing chosen yet, nothing reported
  box.showPopup();
  QAbstractItemView *view = box.view();
  ASSERT_TRUE(test::exposed(view->window()));
  // Row 2 of the default sorted list is Fixedsys.
  const QRect item = view->visualRect(view->model()->index(2, 0));
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, item.center());
  EXPECT_EQ(box.ReadFontName(), QStringLiteral("Fixedsys"));
  EXPECT_EQ(changes.count(), 1);

  TFontComboBox edit;
  edit.setComboStyle(TOwnerDrawComboBox::csDropDown);
  edit.show();
  ASSERT_TRUE(test::exposed(&edit));
  QSignalSpy typed(&edit, &TFontComboBox::change);
  // A partial name selects nothing and emits nothing. Completing the exact name selects its row,
  // index 1, with one change.
  QTest::keyClicks(edit.lineEdit(), QStringLiteral("courier ne"));
  EXPECT_EQ(typed.count(), 0);
  EXPECT_EQ(edit.count(), 4);  // typing adds nothing to the list
  QTest::keyClicks(edit.lineEdit(), QStringLiteral("w"));
  EXPECT_EQ(edit.currentIndex(), 1);
  EXPECT_EQ(typed.count(), 1);
}

TEST_F(FontComboBoxTest, ItemHeightFollowsTheFontWithFloors) {
  for (int px : {4, 10, 13, 24}) {
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(px);
    TOwnerDrawComboBox plain;
    plain.setFont(font);
    plain.addItem(QStringLiteral("x"));
    TFontComboBox box;
    box.setFont(font);
    box.ensureCreated();
    // Expected height is the font's line height plus one, with a floor of 9 for a plain box and 11
    // for a font box. The view's row hint must agree with it.
    const int metric = QFontMetrics(font).height() + 1;
    EXPECT_EQ(plain.GetItemHeight(), std::max(metric, 9)) << px;
    EXPECT_EQ(box.GetItemHeight(), std::max(metric, 11)) << px;
    EXPECT_EQ(box.view()->sizeHintForRow(0), box.GetItemHeight()) << px;
  }
}

TEST_F(FontComboBoxTest, ItemsShowTheirTypeGlyphAndTextFrom26) {
  TFontComboBox box;
  box.ensureCreated();
  const QImage glyph = LoadBitmapImage(QStringLiteral("TRUETYPE_FNT"));
  // The glyph's bottom-left pixel is taken as its see-through colour, where the item's white brush
  // must show.
  const QRgb clear = glyph.pixel(0, glyph.height() - 1);
  for (int index : {0, 2}) {  // Arial (TrueType), Fixedsys (raster)
    QImage out(200, 16, QImage::Format_RGB32);
    // The black fill makes any pixel the item fails to paint count as ink.
    out.fill(Qt::black);
    {
      QPainter p(&out);
      p.setPen(Qt::black);
      p.setBrush(Qt::white);
      box.DrawItem(p, index, QRect(0, 0, 200, 16));
    }
    const bool trueType = index == 0;
    int inkLeft = 200;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 200; ++x) {
        const QRgb px = out.pixel(x, y);
        const int gx = x - 2, gy = y - 2;  // glyph at left + 2, (0 + 16 - 12) / 2
        if (trueType && gx >= 0 && gx < glyph.width() && gy >= 0 && gy < glyph.height()) {
          const QRgb g = glyph.pixel(gx, gy);
          ASSERT_EQ(px, g == clear ? qRgb(255, 255, 255) : g) << x << "," << y;
        } else if (px != qRgb(255, 255, 255)) {
          inkLeft = std::min(inkLeft, x);
        }
      }
    // Text starts 26 to 28 pixels in for both items. For the raster family the whole row is
    // checked as ink, so it must get no glyph.
    EXPECT_GE(inkLeft, 26) << index;
    EXPECT_LE(inkLeft, 28) << index;
  }
}

TEST(FontComboBoxSystem, ListsPlainFamilyNamesAndTheSubstitutedWindowsNames) {
  // The system test needs this family installed, since the substituted names checked below are
  // expected alongside it.
  ASSERT_TRUE(QFontDatabase::hasFamily(QStringLiteral("Liberation Sans")));
  TFontComboBox box;
  box.ensureCreated();
  QStringList names;
  for (int i = 0; i < box.count(); ++i) names << box.itemText(i);
  for (const char *windows : {"Arial", "Times New Roman", "Courier New", "MS Sans Serif"})
    EXPECT_TRUE(names.contains(QLatin1String(windows))) << windows;
  // Names are listed as plain family names, with no bracketed suffix.
  for (const QString &name : names) EXPECT_FALSE(name.contains(QLatin1String(" ["))) << name.toStdString();
  EXPECT_TRUE(TFontComboBox::systemFamilies(true).empty());
  box.WriteFontName(QStringLiteral("Arial"));
  EXPECT_EQ(box.ReadFontName(), QStringLiteral("Arial"));
}

}  // namespace
}  // namespace qm
