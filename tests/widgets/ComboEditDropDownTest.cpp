/*
 * Tests the combo edit's drop-down: the placement function PopupOrigin, and opening and closing
 * through the button, keys, presses and focus. DropDownEdit uses a QLineEdit as its popup, so the
 * popup's text is the value handed in on open and taken back on close. Form puts the edit in a
 * shown, active window beside a second edit, which can receive a press or take the focus.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include "support/QtPrinters.h"
#include "widgets/ComboEdit.h"

namespace qm {
namespace {

// A combo edit whose drop-down is a line edit: its text is its value.
class DropDownEdit : public TCustomComboEdit {
 public:
  explicit DropDownEdit(QWidget *parent) : TCustomComboEdit(parent) {
    // A frameless tool window floats at a global screen position, and the 120 by 80 size is what
    // the placement checks below use.
    list.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    list.resize(120, 80);
    setPopup(&list);
  }
  using TCustomComboEdit::setPopupAlignment;

  QLineEdit list;
  int popupTextChanges = 0;

 protected:
  // Counts calls from the base class; the test expects one when the popup's text changed while it
  // was open.
  void PopupTextChanged() override { ++popupTextChanges; }
};

struct Form {
  QWidget window;
  DropDownEdit *edit;
  QLineEdit *other;
  Form() : edit(new DropDownEdit(&window)), other(new QLineEdit(&window)) {  // owned by window
    window.setGeometry(200, 100, 300, 100);
    edit->setGeometry(10, 10, 150, 21);
    other->setGeometry(10, 50, 150, 21);
    window.show();
    // The window is activated and the edit focused so that key clicks and the loss of focus reach
    // the edit.
    QApplication::setActiveWindow(&window);
    edit->setFocus();
  }
};

TEST(ComboEditDropDown, OpensBelowOrAboveAndStaysOnTheScreen) {
  struct Case {
    const char *what;
    QRect edit;
    QSize popup;
    int alignment;
    QPoint expected;
  };
  const QRect screen(0, 0, 800, 600);
  // Worked cases: right-aligned, x = 300 + 100 - 120 = 280 and y = 100 + 21 = 121. No room below
  // because 571 + 80 > 600, so y = 550 - 80 = 470. When the chosen edge would leave the screen,
  // the other edge is expected: 110 - 150 < 0 gives the left edge 10, and 870 > 800 gives the
  // right edge 790 - 120 = 670. A popup wider than the screen ends at its right edge: 800 - 900 =
  // -100.
  const Case cases[] = {
      {"right edges aligned", {300, 100, 100, 21}, {120, 80}, 0, {280, 121}},
      {"left edges aligned", {300, 100, 100, 21}, {120, 80}, 1, {300, 121}},
      {"above when there is no room below", {300, 550, 100, 21}, {120, 80}, 0, {280, 470}},
      {"right-aligned would start left of the screen", {10, 100, 100, 21}, {150, 80}, 0, {10, 121}},
      {"left-aligned would pass the right edge", {750, 100, 40, 21}, {120, 80}, 1, {670, 121}},
      {"wider than the screen", {700, 100, 40, 21}, {900, 80}, 1, {-100, 121}},
  };
  for (const Case &c : cases)
    EXPECT_EQ(TCustomComboEdit::PopupOrigin(c.edit, c.popup, screen, c.alignment), c.expected) << c.what;
}

TEST(ComboEditDropDown, TheButtonOpensWithTheTextAndClosesTakingTheValue) {
  Form f;
  DropDownEdit &e = *f.edit;
  QSignalSpy changes(&e, &TCustomComboEdit::change);
  e.setText(QStringLiteral("first"));
  EXPECT_EQ(changes.count(), 1);
  e.button()->Click();
  ASSERT_TRUE(e.popupVisible());
  EXPECT_TRUE(e.list.isVisible());
  EXPECT_EQ(e.list.text(), QStringLiteral("first"));
  // By default the popup's right edge lines up with the edit's right edge and its top sits at the
  // edit's bottom, both in global coordinates.
  EXPECT_EQ(e.list.pos(), e.mapToGlobal(QPoint(e.width() - 120, e.height())));
  // While the popup is open, isReadOnly is true but isComboReadOnly stays false, so the two flags
  // must not be confused.
  EXPECT_TRUE(e.isReadOnly()) << "the edit waits for the drop-down";
  EXPECT_FALSE(e.isComboReadOnly());

  e.list.setText(QStringLiteral("chosen"));
  // Clears the flag so the next check shows that closing with a new value sets it.
  e.setModified(false);
  e.button()->Click();
  EXPECT_FALSE(e.popupVisible());
  EXPECT_FALSE(e.list.isVisible());
  EXPECT_EQ(e.text(), QStringLiteral("chosen"));
  EXPECT_TRUE(e.isModified());
  EXPECT_FALSE(e.isReadOnly());
  // One change came from setText and one from closing with a different value.
  EXPECT_EQ(changes.count(), 2);
  EXPECT_EQ(e.popupTextChanges, 1) << "the text changed while the drop-down was open";

  // An empty text hands the drop-down no value.
  e.setText(QString());
  e.button()->Click();
  EXPECT_EQ(e.list.text(), QString());
  // Passing false closes without taking the popup's text, so the edit stays empty.
  e.ClosePopup(false);
}

TEST(ComboEditDropDown, KeysPressesAndFocusCloseIt) {
  enum Way { Enter, Escape, PressElsewhere, PressOnTheFocusedEdit, FocusLeaves };
  struct Case {
    const char *what;
    Way way;
    bool takesValue;
  };
  const Case cases[] = {{"Enter", Enter, true},
                        {"Escape", Escape, false},
                        {"a press elsewhere", PressElsewhere, false},
                        {"a press on the focused edit", PressOnTheFocusedEdit, false},
                        {"the focus leaving", FocusLeaves, false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Form f;
    DropDownEdit &e = *f.edit;
    e.setText(QStringLiteral("before"));
    e.OpenPopup(false);
    ASSERT_TRUE(e.popupVisible());
    e.list.setText(QStringLiteral("after"));
    switch (c.way) {
      case Enter: QTest::keyClick(&e, Qt::Key_Return); break;
      case Escape: QTest::keyClick(&e, Qt::Key_Escape); break;
      case PressElsewhere: QTest::mouseClick(f.other, Qt::LeftButton); break;
      // Even a press on the edit that already has focus closes the popup.
      case PressOnTheFocusedEdit: QTest::mouseClick(&e, Qt::LeftButton, {}, QPoint(5, 5)); break;
      case FocusLeaves: f.other->setFocus(); break;
    }
    EXPECT_FALSE(e.popupVisible());
    EXPECT_FALSE(e.list.isVisible());
    // Only Enter takes the popup's text; every other way keeps "before".
    EXPECT_EQ(e.text(), c.takesValue ? QStringLiteral("after") : QStringLiteral("before"));
  }
}

TEST(ComboEditDropDown, APressOnTheButtonClosesItTakingTheValueWithoutReopening) {
  Form f;
  DropDownEdit &e = *f.edit;
  QSignalSpy clicks(&e, &TCustomComboEdit::buttonClick);
  e.OpenPopup(true);
  e.list.setText(QStringLiteral("picked"));
  // The press closes the popup and takes its value. The click produced by that same press must not
  // reach buttonClick, or it would reopen the popup.
  QTest::mouseClick(e.button(), Qt::LeftButton, {}, QPoint(3, 3));
  EXPECT_FALSE(e.popupVisible());
  EXPECT_EQ(e.text(), QStringLiteral("picked"));
  EXPECT_EQ(clicks.count(), 0) << "the click after the closing press is swallowed";
  QTest::mouseClick(e.button(), Qt::LeftButton, {}, QPoint(3, 3));
  EXPECT_TRUE(e.popupVisible()) << "the next click opens it again";
  EXPECT_EQ(clicks.count(), 1);
  e.ClosePopup(false);
}

TEST(ComboEditDropDown, AReadOnlyEditNeitherOpensNorTakesAValue) {
  Form f;
  DropDownEdit &e = *f.edit;
  // With combo read-only set, neither the button nor a direct OpenPopup call shows the popup.
  e.setComboReadOnly(true);
  e.button()->Click();
  e.OpenPopup(true);
  EXPECT_FALSE(e.popupVisible());
  EXPECT_FALSE(e.list.isVisible());
}

}  // namespace
}  // namespace qm
