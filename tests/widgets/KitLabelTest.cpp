/*
 * Tests for TKitLabel's drawing, sizing, alignment, mouse enter and leave signals, and
 * accelerator. Each test builds a Label, a form holding one label with a fixed palette and a
 * non-antialiased font. The label is grabbed to an image, and inkBox finds where the text colour
 * and the shadow colour fall, so positions can be compared pixel by pixel.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include "support/WindowWaits.h"
#include "widgets/KitLabel.h"

namespace qm {
namespace {

// The label's background colour is blue. The text is drawn in WindowText (black) and the shadow in
// Light (white).
constexpr QRgb kGround = 0xFF0000FF;  // blue
constexpr QRgb kInk = 0xFF000000, kShadowInk = 0xFFFFFFFF;

QPalette inks() {
  QPalette p;
  p.setColor(QPalette::WindowText, QColor(kInk));
  p.setColor(QPalette::Light, QColor(kShadowInk));
  // The disabled Text colour gives the grey of the engraved text.
  p.setColor(QPalette::Disabled, QPalette::Text, QColor(0x80, 0x80, 0x80));
  return p;
}

// The result is the union of all pixels of exactly that colour. It is empty when there are none.
QRect inkBox(const QImage &img, QRgb colour) {
  QRect box;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (img.pixel(x, y) == colour) box |= QRect(x, y, 1, 1);
  return box;
}

struct Label {
  QWidget form;
  TKitLabel *label;
  Label() : label(new TKitLabel(&form)) {  // owned by form
    form.resize(300, 120);
    label->move(20, 20);
    label->setPalette(inks());
    label->setColor(0xFF0000);  // blue, as 0x00BBGGRR
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPixelSize(16);
    // Without antialiasing, glyph pixels have exactly the palette colours, so inkBox finds every
    // edge.
    f.setStyleStrategy(QFont::NoAntialias);
    label->setFont(f);
  }
  // grab paints the label into a pixmap without showing the form.
  QImage shot() { return label->grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

TEST(KitLabel, DefaultsDrawAHighlightCopyUpAndLeftAndMeasureIt) {
  Label t;
  t.label->setCaption(QStringLiteral("Hello"));
  const QImage img = t.shot();
  const QRect ink = inkBox(img, kInk), shadow = inkBox(img, kShadowInk);
  ASSERT_FALSE(ink.isEmpty());
  ASSERT_FALSE(shadow.isEmpty());
  // By default the shadow is one pixel up and to the left of the text.
  EXPECT_EQ(shadow.topLeft(), ink.topLeft() - QPoint(1, 1));
  // Auto size: the text, its shadow pixel and one pixel either side.
  const QFontMetrics fm(t.label->font());
  const QRect text = fm.boundingRect(QRect(0, 0, 1000, 1000), Qt::AlignLeft, QStringLiteral("Hello"));
  // For example, text 40 pixels wide and 19 high gives a label of 43 by 20.
  EXPECT_EQ(t.label->width(), text.width() + 1 + 2);
  EXPECT_EQ(t.label->height(), text.height() + 1);
  EXPECT_EQ(t.label->property("ShadowSize").toInt(), 1);
}

TEST(KitLabel, ShadowGoesTowardsTheNamedCorner) {
  struct Case {
    TKitCustomLabel::TShadowPosition pos;
    QPoint offset;
  } cases[] = {{TKitCustomLabel::spLeftTop, {-2, -2}},
               {TKitCustomLabel::spLeftBottom, {-2, 2}},
               {TKitCustomLabel::spRightBottom, {2, 2}},
               {TKitCustomLabel::spRightTop, {2, -2}}};
  for (const Case &c : cases) {
    Label t;
    t.label->setShadowSize(2);
    t.label->setShadowPos(c.pos);
    t.label->setCaption(QStringLiteral("Ixl"));
    t.label->setAutoSize(false);
    t.label->resize(60, 40);
    const QImage img = t.shot();
    const QRect ink = inkBox(img, kInk), shadow = inkBox(img, kShadowInk);
    // The shadow shows where the text does not cover it.
    EXPECT_EQ(c.offset.x() < 0 ? shadow.left() - ink.left() : shadow.right() - ink.right(), c.offset.x()) << c.pos;
    EXPECT_EQ(c.offset.y() < 0 ? shadow.top() - ink.top() : shadow.bottom() - ink.bottom(), c.offset.y()) << c.pos;
  }
}

TEST(KitLabel, DisabledWithoutShadowIsEngraved) {
  Label t;
  t.label->setShadowSize(0);
  t.label->setCaption(QStringLiteral("Off"));
  t.label->setEnabled(false);
  const QImage img = t.shot();
  // Disabled with no shadow, the text is drawn in grey with a white copy one pixel down and to the
  // right, and no black is used.
  const QRect grey = inkBox(img, 0xFF808080), high = inkBox(img, kShadowInk);
  ASSERT_FALSE(grey.isEmpty());
  EXPECT_EQ(high.bottomRight(), grey.bottomRight() + QPoint(1, 1));
  EXPECT_TRUE(inkBox(img, kInk).isEmpty());
}

TEST(KitLabel, EmptyCaptionKeepsOneLineAndRightAlignmentKeepsTheRightEdge) {
  Label t;
  t.label->setCaption(QStringLiteral("X"));
  const int oneLine = t.label->height();
  t.label->setCaption(QString());
  // An empty caption keeps the height of one line, and the width still exceeds the two side
  // pixels.
  EXPECT_EQ(t.label->height(), oneLine);
  EXPECT_GT(t.label->width(), 2);

  t.label->setAlignment(TKitButtonGlyph::taRightJustify);
  t.label->setCaption(QStringLiteral("Short"));
  const int right = t.label->geometry().right();
  t.label->setCaption(QStringLiteral("A much longer caption"));
  // With right alignment, auto size grows the label to the left, so the right edge stays where it
  // was.
  EXPECT_EQ(t.label->geometry().right(), right);
  t.label->setAlignment(TKitButtonGlyph::taLeftJustify);
  const int left = t.label->x();
  t.label->setCaption(QStringLiteral("Short"));
  // With left alignment, the label keeps its x position when the caption shrinks.
  EXPECT_EQ(t.label->x(), left);
}

TEST(KitLabel, LayoutMovesTheTextDown) {
  int tops[3];
  for (int layout = 0; layout < 3; ++layout) {
    Label t;
    t.label->setCaption(QStringLiteral("Text"));
    const int textHeight = t.label->height();
    t.label->setAutoSize(false);
    t.label->resize(80, textHeight + 20);
    // Layouts 0, 1 and 2 place the text at the top, in the middle and at the bottom.
    t.label->setTextLayout(TKitCustomLabel::TTextLayout(layout));
    tops[layout] = inkBox(t.shot(), kInk).top();
  }
  // Measured from the top, text and shadow end at text height (the shadow
  // starts a row above): the free space below is 20 + 1 rows.
  EXPECT_EQ(tops[1] - tops[0], 21 / 2);
  EXPECT_EQ(tops[2] - tops[0], 21);
}

TEST(KitLabel, MouseEnterAndLeaveFollowTheRules) {
  Label t;
  t.label->setCaption(QStringLiteral("Link"));
  QSignalSpy enters(t.label, &TKitCustomLabel::mouseEnter);
  QSignalSpy leaves(t.label, &TKitCustomLabel::mouseLeave);
  QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
  QApplication::setActiveWindow(nullptr);
  // With no active window, an enter event emits no mouseEnter.
  QApplication::sendEvent(t.label, &enter);  // the program is not in front
  EXPECT_EQ(enters.count(), 0);

  t.form.show();
  QApplication::setActiveWindow(&t.form);
  ASSERT_TRUE(test::active(&t.form));
  // The cursor is put over the label before the enter event is sent, and the test expects
  // mouseEnter only then.
  QCursor::setPos(t.label->mapToGlobal(QPoint(3, 3)));
  QApplication::sendEvent(t.label, &enter);
  EXPECT_EQ(enters.count(), 1);
  QTest::mousePress(t.label, Qt::LeftButton, {}, QPoint(3, 3));
  QEvent leave(QEvent::Leave);
  QCursor::setPos(t.form.mapToGlobal(QPoint(250, 100)));
  QApplication::sendEvent(t.label, &leave);  // held on the label: no leave yet
  EXPECT_EQ(leaves.count(), 0);
  // Releasing the button away from the label emits the leave that was held back.
  QTest::mouseRelease(t.label, Qt::LeftButton, {}, QPoint(230, 80));
  EXPECT_EQ(leaves.count(), 1);
  // After that, a second leave event does not emit mouseLeave again.
  QApplication::sendEvent(t.label, &leave);
  EXPECT_EQ(leaves.count(), 1);
}

TEST(KitLabel, AcceleratorFocusesTheFocusControl) {
  Label t;
  auto *edit = new QLineEdit(&t.form);  // owned by form
  edit->move(20, 60);
  auto *other = new QLineEdit(&t.form);  // owned by form
  other->move(20, 90);
  t.label->setCaption(QStringLiteral("&Name:"));
  t.label->setFocusControl(edit);
  t.form.show();
  QApplication::setActiveWindow(&t.form);
  ASSERT_TRUE(test::active(&t.form));
  other->setFocus();
  // The '&' makes N the accelerator, so Alt+N moves focus from the other edit to the focus
  // control.
  QTest::keyClick(&t.form, Qt::Key_N, Qt::AltModifier);
  EXPECT_TRUE(edit->hasFocus());
  // Deleting the focus control clears the label's pointer to it.
  delete edit;
  EXPECT_EQ(t.label->focusControl(), nullptr);
}

}  // namespace
}  // namespace qm
