/*
 * Tests the colour combo box. It checks the sixteen named colours, which are filled only when the
 * box is first shown, and when change fires, both for written values and for user picks. It also
 * covers how names given later rebuild the list, how text typed in the editable style is read
 * back, and where a painted swatch and its name fall. TColor keeps red in the low byte, so Red is
 * 0x0000FF and Blue 0xFF0000.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include "plugins/standard/ColorComboBox.h"
#include "support/QtPrinters.h"

namespace qm {
namespace {

struct Item {
  const char *name;
  TColor color;
};

// The items in list order, with their default names and colours.
const Item kItems[] = {
    {"Black", 0x000000},  {"Maroon", 0x000080},  {"Green", 0x008000}, {"Olive", 0x008080},
    {"Navy", 0x800000},   {"Purple", 0x800080},  {"Teal", 0x808000},  {"Gray", 0x808080},
    {"Silver", 0xC0C0C0}, {"Red", 0x0000FF},     {"Lime", 0x00FF00},  {"Yellow", 0x00FFFF},
    {"Blue", 0xFF0000},   {"Fuchsia", 0xFF00FF}, {"Aqua", 0xFFFF00},  {"White", 0xFFFFFF},
};

TEST(ColorComboBox, ShowingFillsTheSixteenColoursAndReportsTheValueOnce) {
  TColorComboBox box;
  QSignalSpy spy(&box, &TColorComboBox::change);
  EXPECT_TRUE(box.displayNames());
  EXPECT_EQ(box.count(), 0);
  box.show();
  // The list is filled, and change fires once, on the first show; hiding and showing again adds
  // neither items nor signals.
  EXPECT_EQ(spy.count(), 1);
  ASSERT_EQ(box.count(), 16);
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(box.itemText(i), QString::fromLatin1(kItems[i].name)) << i;
    EXPECT_EQ(box.itemData(i).toUInt(), kItems[i].color) << i;
  }
  EXPECT_EQ(box.currentIndex(), 0);
  EXPECT_EQ(box.colorValue(), 0u);
  box.hide();
  box.show();
  EXPECT_EQ(spy.count(), 1);
}

TEST(ColorComboBox, AValueSetBeforeShowingIsSelectedOnShow) {
  TColorComboBox box;
  QSignalSpy spy(&box, &TColorComboBox::change);
  box.setColorValue(0x800000);
  // Before showing, a write only stores the value and emits nothing; the show then selects Navy
  // and fires once.
  EXPECT_EQ(spy.count(), 0);
  box.show();
  EXPECT_EQ(spy.count(), 1);
  EXPECT_EQ(box.currentText(), QStringLiteral("Navy"));
}

TEST(ColorComboBox, WritingAColourNoItemHoldsClearsTheSelectionAndFiresEachTime) {
  TColorComboBox box;
  box.show();
  QSignalSpy spy(&box, &TColorComboBox::change);
  box.setColorValue(0x123456);
  EXPECT_EQ(box.currentIndex(), -1);
  EXPECT_EQ(box.colorValue(), 0x123456u);
  // A colour no item holds fires on every write, even an equal one, while a listed colour that is
  // already selected fires nothing.
  EXPECT_EQ(spy.count(), 1);
  box.setColorValue(0x123456);
  EXPECT_EQ(spy.count(), 2);
  box.setColorValue(0x0000FF);
  EXPECT_EQ(box.currentText(), QStringLiteral("Red"));
  EXPECT_EQ(spy.count(), 3);
  box.setColorValue(0x0000FF);  // selected and unchanged
  EXPECT_EQ(spy.count(), 3);
}

TEST(ColorComboBox, UserPicksFireOnlyForANewColour) {
  TColorComboBox box;
  box.show();
  QSignalSpy spy(&box, &TColorComboBox::change);
  // Emitting activated stands in for a user pick; item 0 is already the value, so nothing fires.
  emit box.activated(0);  // the item already selected
  EXPECT_EQ(spy.count(), 0);
  box.setCurrentIndex(4);
  emit box.activated(4);
  EXPECT_EQ(spy.count(), 1);
  EXPECT_EQ(box.colorValue(), 0x800000u);
}

TEST(ColorComboBox, NamesGivenAfterShowingRebuildTheListAndKeepTheValue) {
  TColorComboBox box;
  box.show();
  box.setColorValue(0x008080);
  QSignalSpy spy(&box, &TColorComboBox::change);
  // A list shorter than sixteen, or an empty name, falls back to the default names. The rebuilt
  // list keeps the value 0x008080 (Olive, index 3) and fires once.
  box.setColorNames({QStringLiteral("Schwarz"), QStringLiteral("Rot"), QString()});
  EXPECT_EQ(spy.count(), 1);
  EXPECT_EQ(box.itemText(0), QStringLiteral("Schwarz"));
  EXPECT_EQ(box.itemText(1), QStringLiteral("Rot"));
  EXPECT_EQ(box.itemText(2), QStringLiteral("Green"));
  EXPECT_EQ(box.itemText(15), QStringLiteral("White"));
  EXPECT_EQ(box.colorValue(), 0x008080u);
  EXPECT_EQ(box.currentIndex(), 3);
}

TEST(ColorComboBox, TypedTextGivesItemColourNumberOrTheStoredValue) {
  const struct {
    const char *typed;
    TColor value;
  } cases[] = {{"red", 0x0000FF}, {"255", 255}, {"$00FF0000", 0xFF0000}, {"junk", 0x008000}};
  for (const auto &c : cases) {
    TColorComboBox box;
    box.setComboStyle(TOwnerDrawComboBox::csDropDown);
    box.setColorValue(0x008000);
    box.show();
    QSignalSpy spy(&box, &TColorComboBox::change);
    // Selecting all first makes the typing replace the shown item name.
    box.lineEdit()->selectAll();
    QTest::keyClicks(box.lineEdit(), QString::fromLatin1(c.typed));
    EXPECT_EQ(box.currentIndex(), -1) << c.typed;
    EXPECT_EQ(box.currentText(), QString::fromLatin1(c.typed));
    EXPECT_EQ(box.colorValue(), c.value) << c.typed;
    EXPECT_EQ(spy.count() > 0, c.value != 0x008000) << c.typed;
  }
}

TEST(ColorComboBox, WritingAnUnlistedColourInTheEditableStyleShowsItsName) {
  const struct {
    TColor value;
    const char *text;
  } cases[] = {{0x123456, "$00123456"}, {systemColor(kColorWindowText), "WindowText"}, {0x1FFFFFFF, "None"}};
  for (const auto &c : cases) {
    TColorComboBox box;
    box.setComboStyle(TOwnerDrawComboBox::csDropDown);
    box.show();
    box.setColorValue(c.value);
    EXPECT_EQ(box.currentText(), QString::fromLatin1(c.text));
    EXPECT_EQ(box.colorValue(), c.value);
  }
}

// Paints item 9 (red) into a 109 x 16 item on white.
QImage paintItem(bool names) {
  TColorComboBox box;
  box.setDisplayNames(names);
  box.show();
  QImage image(109, 16, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  // The brush is the item's background, here white, so every pixel outside the swatch stays white.
  p.setBrush(QColor(Qt::white));
  p.setPen(QColor(Qt::black));
  box.PaintColorItem(p, 9, QRect(0, 0, 109, 16));
  return image;
}

// Without names, the swatch frame runs from (2, 2) to (105, 13): white at x = 1, frame at x = 2
// and 105, red from 3 to 104, and three white columns on the right.
TEST(ColorComboBox, SwatchWithoutNamesSpansTheItem) {
  const QImage image = paintItem(false);
  const QColor frame = widgetColor(systemColor(kColorWindowText));
  const int y = 8;
  EXPECT_EQ(image.pixelColor(1, y), QColor(Qt::white));
  EXPECT_EQ(image.pixelColor(2, y), frame);
  for (int x = 3; x <= 104; ++x) ASSERT_EQ(image.pixelColor(x, y), QColor(255, 0, 0)) << x;
  EXPECT_EQ(image.pixelColor(105, y), frame);
  for (int x = 106; x <= 108; ++x) EXPECT_EQ(image.pixelColor(x, y), QColor(Qt::white)) << x;
  EXPECT_EQ(image.pixelColor(50, 1), QColor(Qt::white));
  EXPECT_EQ(image.pixelColor(50, 2), frame);
  EXPECT_EQ(image.pixelColor(50, 13), frame);
  EXPECT_EQ(image.pixelColor(50, 14), QColor(Qt::white));
}

// With names, the frame's right edge is at x = 23, and the name's first ink appears at x = 28 or
// later.
TEST(ColorComboBox, SwatchWithNamesLeavesRoomForTheName) {
  const QImage image = paintItem(true);
  const QColor frame = widgetColor(systemColor(kColorWindowText));
  EXPECT_EQ(image.pixelColor(23, 8), frame);
  EXPECT_EQ(image.pixelColor(22, 8), QColor(255, 0, 0));
  int firstInk = -1;
  for (int x = 24; x < 109 && firstInk < 0; ++x)
    for (int y = 0; y < 16; ++y)
      if (image.pixelColor(x, y) != QColor(Qt::white)) {
        firstInk = x;
        break;
      }
  EXPECT_GE(firstInk, 28);
}

}  // namespace
}  // namespace qm
