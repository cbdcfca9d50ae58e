/*
 * Tests the spin edit and its diagonal spin button. The SpinEditTest fixture counts beeps through
 * a hook and forces the C locale, so float text uses a point. It puts a second line edit on the
 * form so focus can leave the spin edit; TearDown restores the hook and the system locale. Some
 * tests call WriteValue, UpClick and DownClick directly; others drive keys and the mouse, and read
 * the text, the value and the signals.
 */
#include <gtest/gtest.h>

#include <QLocale>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "support/TimerSteps.h"
#include "support/WindowWaits.h"
#include "widgets/KitBeep.h"
#include "widgets/KitSpinButton.h"
#include "widgets/KitSpinEdit.h"

namespace qm {
namespace {

class SpinEditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Counts beeps instead of sounding them, so tests can check each refused key or step.
    setMessageBeepHook([this] { ++beeps; });
    QLocale::setDefault(QLocale::c());
    form.resize(300, 100);
    edit = new TKitSpinEdit(&form);  // owned by form
    edit->setGeometry(10, 10, 80, 24);
    // other only exists as a place to move focus to, in leave().
    other = new QLineEdit(&form);  // owned by form
    other->setGeometry(10, 50, 80, 24);
  }
  void TearDown() override {
    // The hook captures this, so it is cleared before the fixture goes away.
    setMessageBeepHook({});
    QLocale::setDefault(QLocale::system());
  }
  void showAndFocus() {
    form.show();
    QApplication::setActiveWindow(&form);
    // A failing ASSERT here returns from this helper only; the test goes on.
    ASSERT_TRUE(test::active(&form));
    edit->setFocus();
  }
  void type(const QString &text) {
    // Selecting everything first makes the typed text replace the old content.
    edit->selectAll();
    QTest::keyClicks(edit, text);
  }
  void leave() { other->setFocus(); }

  int beeps = 0;
  QWidget form;
  TKitSpinEdit *edit;
  QLineEdit *other;
};

// Integers round halves to even: 2.5 gives 2, 3.5 gives 4, -2.5 gives -2. Values beyond 32 bits
// are still written. Floats round halves away from zero, to Decimal places.
TEST_F(SpinEditTest, WritesIntegersHalfToEvenAndFloatsInFixedPoint) {
  struct Case {
    TKitSpinEdit::TValueType type;
    int decimal;
    long double value;
    const char *text;
  } cases[] = {
      {TKitSpinEdit::vtInteger, 2, 2.5L, "2"},
      {TKitSpinEdit::vtInteger, 2, 3.5L, "4"},
      {TKitSpinEdit::vtInteger, 2, -2.5L, "-2"},
      {TKitSpinEdit::vtInteger, 2, 2147483648.0L, "2147483648"},
      {TKitSpinEdit::vtFloat, 2, 1.0L, "1.00"},
      {TKitSpinEdit::vtFloat, 0, 123.456L, "123"},
      // halves away from zero, decided on 18 significant digits
      {TKitSpinEdit::vtFloat, 1, -0.25L, "-0.3"},
      {TKitSpinEdit::vtFloat, 2, 0.125L, "0.13"},
      {TKitSpinEdit::vtFloat, 2, 2.675L, "2.68"},
      {TKitSpinEdit::vtFloat, 2, 9.999L, "10.00"},
      {TKitSpinEdit::vtFloat, 2, -0.001L, "0.00"},
      {TKitSpinEdit::vtFloat, 0, 0.5L, "1"},
      {TKitSpinEdit::vtFloat, 4, 0.00012345L, "0.0001"},
      {TKitSpinEdit::vtFloat, 3, 0.0L, "0.000"},
      // 15 significant digits, the further places zeros
      {TKitSpinEdit::vtFloat, 20, 1.0L / 3.0L, "0.33333333333333300000"},
      {TKitSpinEdit::vtFloat, 2, 1e15L, "1.00000000000000E+015"},
  };
  for (const Case &c : cases) {
    edit->setValueType(c.type);
    edit->setDecimal(c.decimal);
    // WriteValue formats a long double straight into the text, using the current type and decimal
    // count.
    edit->WriteValue(c.value);
    EXPECT_EQ(edit->text().toStdString(), c.text) << static_cast<double>(c.value);
  }
}

TEST_F(SpinEditTest, FloatsUseTheLocalesSeparator) {
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  edit->setValueType(TKitSpinEdit::vtFloat);
  edit->setValue(1);
  EXPECT_EQ(edit->text(), QStringLiteral("1,00"));
  edit->setText(QStringLiteral("2,5"));
  EXPECT_DOUBLE_EQ(edit->value(), 2.5);
  edit->setText(QStringLiteral("2.5"));  // not this locale's separator
  // Text in the wrong locale cannot be read, so it gives MinValue, which defaults to 0.
  EXPECT_DOUBLE_EQ(edit->value(), 0.0);
}

// Text that cannot be read gives MinValue. In integer mode a MinValue of 3.7 comes back as 3; in
// float mode it stays 3.7. Leading spaces and signs are accepted.
TEST_F(SpinEditTest, UnreadableTextReadsAsMinValue) {
  edit->setMinValue(3.7);
  edit->setMaxValue(9);
  struct Case {
    TKitSpinEdit::TValueType type;
    const char *text;
    double value;
  } cases[] = {
      {TKitSpinEdit::vtInteger, "42", 42},         {TKitSpinEdit::vtInteger, " -7", -7},
      {TKitSpinEdit::vtInteger, "x", 3},           {TKitSpinEdit::vtInteger, "", 3},
      {TKitSpinEdit::vtInteger, "99999999999", 3},  // beyond 32 bits
      {TKitSpinEdit::vtInteger, "1.5", 3},         {TKitSpinEdit::vtFloat, "1.5", 1.5},
      {TKitSpinEdit::vtFloat, "+2e3", 2000},       {TKitSpinEdit::vtFloat, "1.5.", 3.7},
      {TKitSpinEdit::vtFloat, "abc", 3.7},
  };
  for (const Case &c : cases) {
    edit->setValueType(c.type);
    edit->setText(QString::fromLatin1(c.text));
    EXPECT_DOUBLE_EQ(edit->value(), c.value) << c.text;
  }
}

TEST_F(SpinEditTest, HugeIntegerStepsNeverOverflow) {
  edit->setIncrement(1e30);
  edit->UpClick();
  // The exact decimal form of the double nearest 1e30, written as an integer.
  EXPECT_EQ(edit->text(), QStringLiteral("1000000000000000019884624838656"));
  EXPECT_DOUBLE_EQ(edit->value(), 0.0);  // beyond 32 bits: MinValue
}

// With range 1..10, leaving the edit replaces out-of-range text with the nearest limit. "+" reads
// as MinValue 1, which is in range, so its text stays.
TEST_F(SpinEditTest, LeavingClampsOnlyWhenTheRangeChangesTheValue) {
  edit->setMinValue(1);
  edit->setMaxValue(10);
  showAndFocus();
  struct Case {
    const char *typed, *after;
  } cases[] = {{"50", "10"}, {"5", "5"}, {"-3", "1"}, {"+", "+"}};
  for (const Case &c : cases) {
    edit->setFocus();
    type(QString::fromLatin1(c.typed));
    leave();
    EXPECT_EQ(edit->text().toStdString(), c.after) << c.typed;
  }
}

// MinValue and MaxValue both default to 0, which leaves steps unbounded. Each DownClick emits
// change and bottomClick and marks the text modified.
TEST_F(SpinEditTest, NoRangeLetsStepsGoNegative) {
  QSignalSpy changes(edit, &TKitSpinEdit::change);
  QSignalSpy downs(edit, &TKitSpinEdit::bottomClick);
  edit->DownClick();
  edit->DownClick();
  EXPECT_EQ(edit->text(), QStringLiteral("-2"));
  EXPECT_EQ(changes.count(), 2);
  EXPECT_EQ(downs.count(), 2);
  EXPECT_TRUE(edit->isModified());
}

// At MaxValue, UpClick still emits topClick but changes neither the text nor the value.
TEST_F(SpinEditTest, StepAtTheLimitClicksWithoutChange) {
  edit->setMinValue(1);
  edit->setMaxValue(10);
  edit->setValue(10);
  QSignalSpy changes(edit, &TKitSpinEdit::change);
  QSignalSpy tops(edit, &TKitSpinEdit::topClick);
  edit->UpClick();
  EXPECT_EQ(edit->text(), QStringLiteral("10"));
  EXPECT_EQ(changes.count(), 0);
  EXPECT_EQ(tops.count(), 1);
}

TEST_F(SpinEditTest, TypingFiresOneChangePerEdit) {
  showAndFocus();
  edit->setText(QString());
  QSignalSpy changes(edit, &TKitSpinEdit::change);
  QTest::keyClick(edit, Qt::Key_7);
  EXPECT_EQ(edit->text(), QStringLiteral("7"));
  EXPECT_EQ(changes.count(), 1);
  QTest::keyClick(edit, Qt::Key_Up);  // arrow keys step
  EXPECT_EQ(edit->text(), QStringLiteral("8"));
  EXPECT_EQ(changes.count(), 2);
  edit->setArrowKeys(false);
  QTest::keyClick(edit, Qt::Key_Up);
  // With arrow keys off, Up no longer steps.
  EXPECT_EQ(edit->text(), QStringLiteral("8"));
}

// Keys are filtered one at a time. Integers refuse letters and the point but accept a minus sign
// mid-text. Floats refuse a second point or exponent letter. Each refused key beeps once.
TEST_F(SpinEditTest, KeyFilterRefusesWithABeep) {
  showAndFocus();
  struct Case {
    TKitSpinEdit::TValueType type;
    const char *typed;
    const char *text;
    int beeps;
  } cases[] = {
      {TKitSpinEdit::vtInteger, "12a-3", "12-3", 1},    {TKitSpinEdit::vtInteger, "1.5", "15", 1},
      {TKitSpinEdit::vtFloat, "1.5.2", "1.52", 1},      {TKitSpinEdit::vtFloat, "1e5E2e", "1e52", 2},
      {TKitSpinEdit::vtFloat, "+2.5E-3", "+2.5E-3", 0},
  };
  for (const Case &c : cases) {
    edit->setValueType(c.type);
    // Each case starts from empty text and zero beeps.
    edit->clear();
    beeps = 0;
    QTest::keyClicks(edit, QString::fromLatin1(c.typed));
    EXPECT_EQ(edit->text().toStdString(), c.text) << c.typed;
    EXPECT_EQ(beeps, c.beeps) << c.typed;
  }
}

TEST_F(SpinEditTest, EditorDisabledRefusesTypingButSteps) {
  showAndFocus();
  edit->setText(QStringLiteral("12"));
  edit->setEditorEnabled(false);
  // Moves the cursor to the end without selecting, so Backspace would remove a character if typing
  // were allowed.
  edit->end(false);
  QTest::keyClick(edit, Qt::Key_5);
  QTest::keyClick(edit, Qt::Key_Backspace);
  EXPECT_EQ(edit->text(), QStringLiteral("12"));
  // The digit and the Backspace each beep once.
  EXPECT_EQ(beeps, 2);
  edit->selectAll();
  QTest::keySequence(edit, QKeySequence::Cut);
  EXPECT_EQ(edit->text(), QStringLiteral("12"));
  QTest::keyClick(edit, Qt::Key_Up);
  // Stepping still works with the editor disabled.
  EXPECT_EQ(edit->text(), QStringLiteral("13"));
}

// A read-only edit turns each step into a beep, with no text change and no signals.
TEST_F(SpinEditTest, ReadOnlyStepsOnlyBeep) {
  edit->setReadOnly(true);
  QSignalSpy changes(edit, &TKitSpinEdit::change);
  QSignalSpy tops(edit, &TKitSpinEdit::topClick);
  QSignalSpy bottoms(edit, &TKitSpinEdit::bottomClick);
  edit->UpClick();
  edit->DownClick();
  EXPECT_EQ(edit->text(), QStringLiteral("0"));
  EXPECT_EQ(beeps, 2);
  EXPECT_EQ(changes.count() + tops.count() + bottoms.count(), 0);
}

TEST_F(SpinEditTest, ValueTypeAndDecimalReformat) {
  edit->setIncrement(2.6);
  edit->setValueType(TKitSpinEdit::vtFloat);
  // Switching to float reformats the text with the default two decimals.
  EXPECT_EQ(edit->text(), QStringLiteral("0.00"));
  edit->setValue(1.5);
  edit->setDecimal(3);
  EXPECT_EQ(edit->text(), QStringLiteral("1.500"));
  edit->setValueType(TKitSpinEdit::vtInteger);
  // Switching to integer rounds the increment: 2.6 becomes 3.
  EXPECT_DOUBLE_EQ(edit->increment(), 3.0);
  edit->setValueType(TKitSpinEdit::vtFloat);
  edit->setIncrement(0.4);
  edit->setValueType(TKitSpinEdit::vtInteger);
  // 0.4 becomes 1, not 0.
  EXPECT_DOUBLE_EQ(edit->increment(), 1.0);
}

TEST_F(SpinEditTest, ButtonSitsInsideTheRightEdgeAndTheTextAvoidsIt) {
  edit->resize(80, 3);
  // Any height below the minimum is raised to it: the font height + 5.
  EXPECT_EQ(edit->height(), edit->minimumEditHeight());
  EXPECT_EQ(edit->minimumEditHeight(), edit->fontMetrics().height() + 5);
  edit->resize(80, 24);
  showAndFocus();
  ASSERT_NE(edit->spinButton(), nullptr);
  // The diagonal button's holder sits 1 pixel inside the right edge: x = 80 - 24 + 1 = 57. Its
  // side is 24 - 3 = 21.
  EXPECT_EQ(edit->spinButton()->parentWidget()->geometry(), QRect(80 - 24 + 1, 1, 21, 21));
  EXPECT_EQ(edit->spinButton()->size(), QSize(21, 21));
  // The right text margin is the button width + 2, so typed text stays clear of it.
  EXPECT_EQ(edit->textMargins().right(), 21 + 2);

  edit->setButtonKind(TKitSpinEdit::bkStandard);
  // The standard kind replaces the diagonal button with an up-down control.
  EXPECT_EQ(edit->spinButton(), nullptr);
  ASSERT_NE(edit->upDown(), nullptr);
  EXPECT_EQ(edit->upDown()->width(), edit->defaultButtonWidth());
  EXPECT_LE(edit->defaultButtonWidth(), 15);
  EXPECT_EQ(edit->textMargins().right(), edit->defaultButtonWidth() + 2);
  auto arrows = edit->upDown()->findChildren<QToolButton *>();
  ASSERT_EQ(arrows.size(), 2);
  // The first tool button steps up, the second steps down.
  QTest::mouseClick(arrows[0], Qt::LeftButton);
  EXPECT_EQ(edit->text(), QStringLiteral("1"));
  QTest::mouseClick(arrows[1], Qt::LeftButton);
  QTest::mouseClick(arrows[1], Qt::LeftButton);
  EXPECT_EQ(edit->text(), QStringLiteral("-1"));
}

// The split runs from the bottom-left to the top-right corner, and points on the line count as
// upper. For 40 by 20, the line at x = 30 is at y = 5, so y 6 is lower and y 4 upper.
TEST(KitSpinButton, SplitsAlongTheDiagonal) {
  struct Case {
    QSize size;
    QPoint p;
    bool lower;
  } cases[] = {
      {{20, 20}, {15, 15}, true}, {{20, 20}, {5, 5}, false},  {{20, 20}, {10, 10}, false}, {{20, 20}, {10, 11}, true},
      {{40, 20}, {30, 6}, true},  {{40, 20}, {30, 4}, false}, {{20, 40}, {5, 31}, true},   {{20, 40}, {5, 30}, false},
  };
  for (const Case &c : cases) EXPECT_EQ(TKitSpinButton::InLowerHalf(c.p, c.size), c.lower) << c.p.x() << "," << c.p.y();
}

TEST_F(SpinEditTest, SpinButtonStepsAndRepeatsWhileHeld) {
  // 23 high leaves a 23 - 3 = 20 pixel square button.
  edit->setGeometry(10, 10, 80, 23);  // button 20 by 20
  showAndFocus();
  TKitSpinButton *b = edit->spinButton();
  ASSERT_EQ(b->size(), QSize(20, 20));
  // (15,15) is in the lower half, so it steps down.
  QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(15, 15));
  EXPECT_EQ(edit->text(), QStringLiteral("-1"));
  QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(5, 5));
  QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(edit->text(), QStringLiteral("1"));

  QSignalSpy tops(edit, &TKitSpinEdit::topClick);
  QTest::mousePress(b, Qt::LeftButton, {}, QPoint(5, 5));
  // Pressing the upper half steps once at once, before any repeat.
  EXPECT_EQ(tops.count(), 1);  // at once
  EXPECT_EQ(b->pressedState(), TKitSpinButton::sbTopDown);
  QTimer *repeat = test::timerOf(b, "RepeatTimer");
  ASSERT_NE(repeat, nullptr);
  EXPECT_TRUE(repeat->isActive());
  // The repeat pause is 400 ms here, against 500 for the speed button.
  EXPECT_EQ(repeat->interval(), 400);  // the pause before repeating
  test::elapse(repeat);
  EXPECT_EQ(tops.count(), 2);
  EXPECT_EQ(repeat->interval(), 100);  // then a step every 100 ms
  test::elapse(repeat);
  test::elapse(repeat);
  EXPECT_EQ(tops.count(), 4);
  // Holding but moving to the other half shows neither half pressed and stops the steps.
  QTest::mouseMove(b, QPoint(15, 15));  // the other half: nothing shows pressed
  EXPECT_EQ(b->pressedState(), TKitSpinButton::sbNotDown);
  test::elapse(repeat);
  EXPECT_EQ(tops.count(), 4) << "no step while the pointer is off the pressed half";
  QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(15, 15));
  test::elapse(repeat);
  EXPECT_EQ(tops.count(), 4) << "no step after the release";
}

TEST(KitSpinButton, DrawsEdgesAndGlyphsForEachPressedHalf) {
  TKitSpinButton b;
  QPalette p;
  p.setColor(QPalette::Button, QColor(0xC0, 0xC0, 0xC0));
  p.setColor(QPalette::Dark, QColor(0x80, 0x80, 0x80));
  p.setColor(QPalette::Light, Qt::white);
  p.setColor(QPalette::WindowText, Qt::black);
  b.setPalette(p);
  const QRgb face = qRgb(0xC0, 0xC0, 0xC0), shadow = qRgb(0x80, 0x80, 0x80);
  const QRgb white = qRgb(255, 255, 255), black = qRgb(0, 0, 0);
  using S = TKitSpinButton;
  struct Case {
    S::TSpinButtonState state;
    QPoint at;
    QRgb color;
  } cases[] = {
      {S::sbNotDown, {0, 0}, black},       {S::sbNotDown, {19, 19}, black},
      {S::sbNotDown, {10, 9}, black},  // the diagonal x + y = 19
      {S::sbNotDown, {1, 10}, white},      {S::sbNotDown, {5, 1}, white},
      {S::sbNotDown, {1, 17}, shadow},  // inner edge x + y = 18 starts
      {S::sbNotDown, {1, 16}, white},   // the outer edge ends at H - 4
      {S::sbNotDown, {10, 18}, shadow},    {S::sbNotDown, {18, 10}, shadow},
      {S::sbNotDown, {10, 10}, white},                                      // x + y = 20
      {S::sbNotDown, {5, 4}, black},       {S::sbNotDown, {3, 6}, black},   // up arrow at (3,3)
      {S::sbNotDown, {13, 14}, black},     {S::sbNotDown, {12, 15}, face},  // down arrow at (11,11)
      {S::sbTopDown, {1, 10}, shadow},     {S::sbTopDown, {6, 5}, black},   // arrow moved to (4,4)
      {S::sbTopDown, {5, 4}, face},        {S::sbTopDown, {8, 10}, face},   // no inner edge
      {S::sbBottomDown, {10, 18}, white},  {S::sbBottomDown, {10, 10}, shadow},
      {S::sbBottomDown, {10, 11}, shadow},  // extra line x + y = 21
  };
  for (const Case &c : cases) {
    // DrawImage needs no shown widget: the image depends only on the size, the state and the
    // palette.
    const QImage img = b.DrawImage(QSize(20, 20), c.state);
    EXPECT_EQ(img.pixel(c.at), c.color) << c.state << " at " << c.at.x() << "," << c.at.y();
  }
}

// Reads defaults through the property system. Enum and bool values are compared as doubles.
TEST_F(SpinEditTest, PublishedPropertiesHaveTheirDefaults) {
  struct Case {
    const char *name;
    double value;
    // clang-format off
  } cases[] = {{"MinValue", 0},  {"MaxValue", 0},       {"Increment", 1},  {"Decimal", 2},
               {"Value", 0},     {"EditorEnabled", 1},  {"ArrowKeys", 1},  {"AutoSelect", 1},
               {"ValueType", TKitSpinEdit::vtInteger}, {"ButtonKind", TKitSpinEdit::bkDiagonal},
               // clang-format on
               {"Alignment", TKitButtonGlyph::taLeftJustify}};
  for (const Case &c : cases) {
    const QVariant v = edit->property(c.name);
    ASSERT_TRUE(v.isValid()) << c.name;
    EXPECT_DOUBLE_EQ(v.toDouble(), c.value) << c.name;
  }
  // The default value 0 shows as "0" in integer mode.
  EXPECT_EQ(edit->text(), QStringLiteral("0"));
}

}  // namespace
}  // namespace qm
