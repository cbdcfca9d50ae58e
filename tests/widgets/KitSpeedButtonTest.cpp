/*
 * Tests the speed button widget and its glyph layout helper with real Qt widgets. Pure
 * calculations (glyph and caption placement, the menu drop point, the glyph count) are checked as
 * tables of cases. Painting is checked by grabbing the button into an RGB32 image and comparing
 * single pixels against a fixed classic palette. The Button fixture gives each test a parent
 * holding one 25 by 25 button; MenuButton adds a one-entry drop-down menu. Clicks that open a menu
 * block, so each menu test arms a single-shot timer before the click to inspect and close the
 * pop-up.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QMenu>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <functional>

#include "platform/ui/PopupMenu.h"
#include "support/TimerSteps.h"
#include "support/WindowWaits.h"
#include "widgets/GlyphCache.h"
#include "widgets/KitSpeedButton.h"

namespace qm {
namespace {

using G = TKitButtonGlyph;

// Pixels are compared for exact equality, so the palette and glyphs must use these same values.
// kFuchsia fills the glyph ground, which drawing leaves out.
const QRgb kFace = qRgb(0xC0, 0xC0, 0xC0), kShadow = qRgb(0x80, 0x80, 0x80);
const QRgb kHigh = qRgb(0xFF, 0xFF, 0xFF), kFrame = qRgb(0, 0, 0);
const QRgb kRed = qRgb(0xFF, 0, 0), kFuchsia = qRgb(0xFF, 0, 0xFF);

// Sets the face, shadow, highlight and frame roles that the frame and glyph tests read back.
// WindowText and ButtonText are both black, so frame lines and the drop-down mark both come out as
// kFrame.
QPalette classic() {
  QPalette p;
  p.setColor(QPalette::Button, QColor(kFace));
  p.setColor(QPalette::Dark, QColor(kShadow));
  p.setColor(QPalette::Light, QColor(kHigh));
  p.setColor(QPalette::WindowText, QColor(kFrame));
  p.setColor(QPalette::ButtonText, QColor(kFrame));
  return p;
}

// An 8 by 8 glyph: fuchsia ground, a red 4 by 4 block at (2,2), one
// face-coloured pixel at (0,0).
QImage redBlock(int parts = 1) {
  // The image is 8 * parts wide, so setGlyph can split it into parts 8 by 8 images. Only the first
  // part gets the red block and the face pixel.
  QImage g(8 * parts, 8, QImage::Format_RGB32);
  g.fill(kFuchsia);
  for (int y = 2; y < 6; ++y)
    for (int x = 2; x < 6; ++x) g.setPixel(x, y, kRed);
  // A glyph pixel already in the face colour lets the greying test check that such pixels stay
  // unchanged.
  g.setPixel(0, 0, kFace);
  return g;
}

struct Button {
  QWidget parent;
  TKitSpeedButton *b;
  // The button is created as a child of the parent member, so destroying the fixture destroys it;
  // b is never deleted on its own.
  Button() : b(new TKitSpeedButton(&parent)) {  // owned by parent
    QCursor::setPos(790, 790);                  // the pointer is away from every button
    parent.resize(100, 60);
    b->setPalette(classic());
    // At the origin and 25 by 25, pixel (24,24) is the button's bottom-right corner, which the
    // frame tests read.
    b->setGeometry(0, 0, 25, 25);
  }
  // grab renders only the button. Converting to RGB32 makes pixel() values comparable with the
  // qRgb constants.
  QImage shot() { return b->grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

// A button that drops a one-entry menu.
struct MenuButton : Button {
  QMenu menu;
  MenuButton() {
    menu.addAction(QStringLiteral("One"));
    b->setDropDownMenu(&menu);
  }
};

// A margin or spacing of -1 means the free space is shared out; the other axis is centred.
TEST(KitButtonLayout, PlacesGlyphAndCaptionByMarginAndSpacing) {
  struct Case {
    QRect client;
    QSize glyph, caption;
    G::TButtonLayout layout;
    int margin, spacing;
    QPoint glyphAt, captionAt;
  } cases[] = {
      // free 18 / 3 = 6 for margin and spacing
      {{0, 0, 40, 30}, {10, 8}, {12, 6}, G::blGlyphLeft, -1, -1, {6, 11}, {22, 12}},
      // margin 20 - (4 + 10 + 12) / 2 = 7
      {{0, 0, 40, 30}, {10, 8}, {12, 6}, G::blGlyphLeft, -1, 4, {7, 11}, {21, 12}},
      // spacing (40 - 2 - 10) / 2 - 12 / 2 = 8
      {{0, 0, 40, 30}, {10, 8}, {12, 6}, G::blGlyphLeft, 2, -1, {2, 11}, {20, 12}},
      // no caption: spacing 0, margin 9 - 4 = 5, offset by the client's origin
      {{3, 3, 19, 19}, {8, 8}, {0, 0}, G::blGlyphTop, -1, -1, {8, 8}, {12, 16}},
      {{0, 0, 50, 20}, {10, 10}, {20, 8}, G::blGlyphRight, 2, -1, {38, 5}, {9, 6}},
      {{0, 0, 30, 41}, {9, 9}, {15, 7}, G::blGlyphBottom, -1, 4, {11, 22}, {8, 11}},
      // -5 / 3 truncates toward zero
      {{0, 0, 10, 10}, {8, 4}, {7, 2}, G::blGlyphLeft, -1, -1, {-1, 3}, {6, 4}},
  };
  for (const Case &c : cases) {
    // First case: the glyph sits at y (30 - 8) / 2 = 11 and the caption at (30 - 6) / 2 = 12.
    // Horizontally the caption starts at 6 + 10 + 6 = 22.
    const auto p = G::CalcButtonLayout(c.client, c.glyph, c.caption, c.layout, c.margin, c.spacing);
    // The message names the layout, margin and spacing, so a failing row can be told apart.
    EXPECT_EQ(p.glyph, c.glyphAt) << c.layout << " " << c.margin << "/" << c.spacing;
    EXPECT_EQ(p.caption.topLeft(), c.captionAt) << c.layout << " " << c.margin << "/" << c.spacing;
    EXPECT_EQ(p.caption.size(), c.caption);
  }
}

// MenuPoint is checked as a pure function of position, alignment and a 30 by 20 button. Dropping
// below puts y at the height, 20, and x at -1, width + 1 or width / 2 depending on alignment. The
// right-hand rows hold the points exactly as listed.
TEST(KitSpeedButton, MenuDropsAtTheComputedPoint) {
  using B = TKitSpeedButton;
  using M = TPopupMenu;
  struct Case {
    B::TKitDropDownMenuPos pos;
    M::TPopupAlignment align;
    QPoint expected;
  } cases[] = {
      {B::dmpBottom, M::paLeft, {-1, 20}}, {B::dmpBottom, M::paRight, {31, 20}}, {B::dmpBottom, M::paCenter, {15, 20}},
      {B::dmpRight, M::paLeft, {30, -1}},  {B::dmpRight, M::paRight, {-1, -1}},  {B::dmpRight, M::paCenter, {15, 20}},
  };
  for (const Case &c : cases) EXPECT_EQ(B::MenuPoint(c.pos, c.align, QSize(30, 20)), c.expected) << c.pos << c.align;
}

// When the width is an exact multiple of the height, the count is width / height: 32 gives 2, 48
// gives 3, 80 gives 5. A ratio of 6 (96 wide) gives 1.
TEST(KitSpeedButton, NumGlyphsFollowsTheGlyphAndIsClamped) {
  struct Case {
    QSize glyph;
    int expected;
  } cases[] = {{{32, 16}, 2}, {{96, 16}, 1}, {{16, 16}, 1}, {{80, 16}, 5}, {{48, 16}, 3}};
  for (const Case &c : cases) {
    // A fresh button for each case keeps an earlier glyph count from carrying over.
    TKitSpeedButton b;
    QImage g(c.glyph, QImage::Format_RGB32);
    g.fill(Qt::white);
    b.setGlyph(g);
    EXPECT_EQ(b.numGlyphs(), c.expected) << c.glyph.width();
  }
  TKitSpeedButton b;
  b.setNumGlyphs(3);
  // 33 is not a multiple of 16, so the count set just before, 3, is kept.
  QImage odd(33, 16, QImage::Format_RGB32);  // not a multiple: kept
  odd.fill(Qt::white);
  b.setGlyph(odd);
  EXPECT_EQ(b.numGlyphs(), 3);
  b.setNumGlyphs(9);
  // 9 is clamped to the largest allowed count, 5.
  EXPECT_EQ(b.numGlyphs(), 5);
  b.setNumGlyphs(0);
  // Zero is not accepted, so the previous 5 stays.
  EXPECT_EQ(b.numGlyphs(), 5);
}

// Checks the outer corners (0,0), (24,0) and (24,24) and the inner pixels (1,1) and (23,23). A
// raised frame lights the top-left and darkens the bottom-right; pressing swaps them. A flat
// button with the pointer outside shows only face colour.
TEST(KitSpeedButton, FramesFollowStyleFlatAndPress) {
  struct Case {
    bool flat, inside, pressed;
    TKitSpeedButton::TButtonStyle style;
    QRgb topLeft, bottomRight, topRight, inner, innerBottomRight;
  } cases[] = {
      {false, false, false, TKitSpeedButton::bsAutoDetect, kHigh, kFrame, kFrame, kFace, kShadow},
      {false, false, true, TKitSpeedButton::bsNew, kFrame, kHigh, kHigh, kShadow, kFace},
      {true, true, false, TKitSpeedButton::bsNew, kHigh, kShadow, kShadow, kFace, kFace},
      {true, false, false, TKitSpeedButton::bsNew, kFace, kFace, kFace, kFace, kFace},
      {false, false, false, TKitSpeedButton::bsWin31, kFrame, kFrame, kFrame, kHigh, kShadow},
  };
  for (const Case &c : cases) {
    Button t;
    t.b->setFlat(c.flat);
    t.b->setButtonStyle(c.style);
    t.parent.show();
    ASSERT_TRUE(test::active(&t.parent));
    if (c.inside) {
      // A synthetic enter event marks the pointer as inside without moving the real cursor, which
      // the fixture parked away from the button.
      QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
      QApplication::sendEvent(t.b, &enter);
    }
    // The press lands at (5,5), well inside the 25 by 25 button.
    if (c.pressed) QTest::mousePress(t.b, Qt::LeftButton, {}, QPoint(5, 5));
    const QImage img = t.shot();
    EXPECT_EQ(img.pixel(0, 0), c.topLeft) << c.flat << c.pressed << c.style;
    EXPECT_EQ(img.pixel(24, 24), c.bottomRight) << c.flat << c.pressed << c.style;
    EXPECT_EQ(img.pixel(24, 0), c.topRight) << c.flat << c.pressed << c.style;
    EXPECT_EQ(img.pixel(1, 1), c.inner) << c.flat << c.pressed << c.style;
    EXPECT_EQ(img.pixel(23, 23), c.innerBottomRight) << c.flat << c.pressed << c.style;
    // Releasing at (40,40), off the button, ends the press without a click.
    if (c.pressed) QTest::mouseRelease(t.b, Qt::LeftButton, {}, QPoint(40, 40));
  }
}

TEST(KitSpeedButton, GlyphSitsWhereTheLayoutPutsItAndMovesWhenPressed) {
  Button t;
  t.b->setGlyph(redBlock());
  t.parent.show();
  // The red block is the glyph's pixels (2..5, 2..5).
  ASSERT_TRUE(test::exposed(&t.parent));
  // Raised: client (2,2) 21 by 21, margin 21/2 - 8/2 = 6, so the glyph is at
  // (8,8) and its red block at (10..13, 10..13).
  QImage up = t.shot();
  EXPECT_EQ(up.pixel(10, 10), kRed);
  EXPECT_EQ(up.pixel(13, 13), kRed);
  EXPECT_EQ(up.pixel(9, 9), kFace);  // fuchsia left out
  // (14,14) is one pixel past the block, so it shows the face where fuchsia was.
  EXPECT_EQ(up.pixel(14, 14), kFace);
  // Pressed: client (3,3) 19 by 19, margin 5, content moved by 1: glyph at (9,9).
  QTest::mousePress(t.b, Qt::LeftButton, {}, QPoint(5, 5));
  QImage down = t.shot();
  EXPECT_EQ(down.pixel(11, 11), kRed);
  EXPECT_EQ(down.pixel(14, 14), kRed);
  // After the one-pixel shift, the old block corner (10,10) is outside the red block.
  EXPECT_EQ(down.pixel(10, 10), kFace);
  // Releasing on the button leaves no press behind before the fixture is destroyed.
  QTest::mouseRelease(t.b, Qt::LeftButton, {}, QPoint(5, 5));
}

// A flat button with the pointer outside draws a grey glyph while GrayedInactive is on, and its
// own colours when it is off. In both cases no frame is drawn.
TEST(KitSpeedButton, FlatButtonOutsideShowsGreyGlyphUnlessGrayedInactiveIsOff) {
  for (bool grayed : {true, false}) {
    Button t;
    t.b->setFlat(true);
    t.b->setGrayedInactive(grayed);
    t.b->setGlyph(redBlock());
    t.parent.show();
    ASSERT_TRUE(test::exposed(&t.parent));
    const QImage img = t.shot();
    // (255 * 77) / 256 = 76, the grey a pure red pixel is expected to turn into.
    const int grey = (255 * 77) / 256;
    EXPECT_EQ(img.pixel(10, 10), grayed ? qRgb(grey, grey, grey) : kRed);
    EXPECT_EQ(img.pixel(8, 8), kFace);  // face-coloured glyph pixel stays
    // The top row and the left and right columns stay face coloured, so no frame is drawn while
    // the pointer is outside.
    for (int i = 0; i < 25; ++i) {
      EXPECT_EQ(img.pixel(i, 0), kFace) << i;
      EXPECT_EQ(img.pixel(0, i), kFace) << i;
      EXPECT_EQ(img.pixel(24, i), kFace) << i;
    }
  }
}

// A disabled button with a one-part glyph embosses it.
TEST(KitSpeedButton, DisabledSingleGlyphIsEmbossed) {
  Button t;
  QImage g(8, 8, QImage::Format_RGB32);
  g.fill(kFuchsia);
  g.setPixel(3, 3, qRgb(0, 0, 0xFF));
  t.b->setGlyph(g);
  t.b->setEnabled(false);
  t.parent.show();
  ASSERT_TRUE(test::exposed(&t.parent));
  const QImage img = t.shot();
  // The glyph sits at (8,8), so the blue pixel at (3,3) becomes shadow at (11,11). Its highlight
  // copy lands one pixel down and right, at (12,12).
  EXPECT_EQ(img.pixel(8 + 3, 8 + 3), kShadow);
  EXPECT_EQ(img.pixel(8 + 4, 8 + 4), kHigh);
  // The neighbour up and left, (10,10), is untouched ground and shows the face.
  EXPECT_EQ(img.pixel(8 + 2, 8 + 2), kFace);
  EXPECT_EQ(t.b->state(), TKitSpeedButton::State::bsDisabled);
}

TEST(KitSpeedButton, DropDownMarkIsCentredWithoutGlyphOrCaption) {
  MenuButton t;
  t.parent.show();
  ASSERT_TRUE(test::exposed(&t.parent));
  const QImage img = t.shot();
  // Rows of 7, 5, 3 and 1 pixels centred on column 12, from row 11.
  for (int row = 0; row < 4; ++row) {
    // The mark's top row is 11, for a 25-pixel button with neither glyph nor caption.
    const int y = 11 + row;
    for (int x = 4; x < 21; ++x) {
      const bool ink = x >= 9 + row && x <= 15 - row;
      EXPECT_EQ(img.pixel(x, y), ink ? kFrame : kFace) << x << "," << y;
    }
  }
  // The rows just above and below the four mark rows hold no ink.
  EXPECT_EQ(img.pixel(12, 10), kFace);
  EXPECT_EQ(img.pixel(12, 15), kFace);
  t.b->setMarkDropDown(false);
  // A new grab repaints, and without the mark its top row is face.
  EXPECT_EQ(t.shot().pixel(12, 11), kFace);
}

// The first click opens the menu and blocks until it closes. The timer fires while the menu shows:
// it records the menu's position, clicks the button again, then closes the menu.
TEST(KitSpeedButton, ClickWhileTheMenuIsOpenClosesItWithoutReopening) {
  MenuButton t;
  QMenu &menu = t.menu;
  t.parent.show();
  ASSERT_TRUE(test::exposed(&t.parent));
  QSignalSpy shown(&menu, &QMenu::aboutToShow);
  QSignalSpy clicks(t.b, &TKitSpeedButton::clicked);
  QPoint menuAt;
  QTimer::singleShot(50, [&] {
    menuAt = menu.pos();
    QTest::mouseClick(t.b, Qt::LeftButton, {}, QPoint(5, 5));  // while the menu shows
    menu.close();
  });
  QTest::mouseClick(t.b, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(shown.count(), 1);
  // The second click, made while the menu is open, adds no second aboutToShow.
  EXPECT_EQ(clicks.count(), 0);  // a press that drops the menu does not click
  // Below the button; the style may nudge a menu sideways by its frame.
  const QPoint dropAt = t.b->mapToGlobal(QPoint(-1, 25));
  EXPECT_EQ(menuAt.y(), dropAt.y());
  EXPECT_LE(std::abs(menuAt.x() - dropAt.x()), 2);
  // After the menu closes, the button is back up.
  EXPECT_EQ(t.b->state(), TKitSpeedButton::State::bsUp);
  // Later plain clicks open it again.
  QTimer::singleShot(50, [&] { menu.close(); });
  QTest::mouseClick(t.b, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(shown.count(), 2);
}

// A menu with nothing to offer (no entries, or only hidden ones and
// separators) drops nothing: no empty pop-up takes the next click, and the
// button comes straight back up.
TEST(KitSpeedButton, AMenuWithNothingToShowDropsNothing) {
  // Each case fills a fresh menu through its own function.
  struct Case {
    const char *name;
    std::function<void(QMenu &)> fill;
  } cases[] = {
      {"empty", [](QMenu &) {}},
      {"only a separator and a hidden entry",
       [](QMenu &m) {
         m.addSeparator();
         m.addAction(QStringLiteral("Hidden"))->setVisible(false);
       }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Button t;
    QMenu menu;
    c.fill(menu);
    t.b->setDropDownMenu(&menu);
    t.parent.show();
    ASSERT_TRUE(test::exposed(&t.parent));
    QSignalSpy clicks(t.b, &TKitSpeedButton::clicked);
    // Closes a pop-up that would otherwise wait for the next click; it goes
    // with this case when none was shown.
    bool popupShown = false;
    QTimer closer;
    closer.setSingleShot(true);
    // activePopupWidget gives the pop-up that currently holds the input. The flag records whether
    // one appeared at all.
    QObject::connect(&closer, &QTimer::timeout, [&] {
      if (QWidget *popup = QApplication::activePopupWidget()) {
        popupShown = true;
        popup->close();
      }
    });
    // Started before the click, so it can still close any pop-up the click opens.
    closer.start(50);
    QTest::mouseClick(t.b, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(popupShown);
    EXPECT_EQ(t.b->state(), TKitSpeedButton::State::bsUp);
    EXPECT_EQ(clicks.count(), 0) << "a press that drops a menu does not click";
  }
}

// Checks that the shown menu meets the button's MenuPoint, mapped to global coordinates, with its
// top edge. Horizontally it lines up by its left edge, right edge or centre.
TEST(KitSpeedButton, MenuLinesUpWithItsPointByItsAlignment) {
  using M = TPopupMenu;
  struct Case {
    TKitSpeedButton::TKitDropDownMenuPos pos;
    M::TPopupAlignment align;
  } cases[] = {{TKitSpeedButton::dmpBottom, M::paLeft},
               {TKitSpeedButton::dmpBottom, M::paRight},
               {TKitSpeedButton::dmpBottom, M::paCenter},
               {TKitSpeedButton::dmpRight, M::paLeft},
               {TKitSpeedButton::dmpRight, M::paRight}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.pos << "," << c.align);
    Button t;
    // Room for the menu on every side keeps the window system from moving it.
    t.parent.setGeometry(200, 100, 400, 300);  // room for the menu on every side
    // 30 by 20, the same size as in the MenuPoint table.
    t.b->setGeometry(150, 100, 30, 20);
    M menu;
    menu.addAction(QStringLiteral("A longer menu entry"));
    menu.setAlignment(c.align);
    t.b->setDropDownMenu(&menu);
    t.b->setMenuPosition(c.pos);
    t.parent.show();
    ASSERT_TRUE(test::exposed(&t.parent));
    QRect shownAt;
    QTimer::singleShot(50, [&] {
      shownAt = menu.geometry();
      menu.close();
    });
    QTest::mouseClick(t.b, Qt::LeftButton, {}, QPoint(5, 5));
    // The menu records the button that dropped it.
    EXPECT_EQ(menu.popupComponent(), t.b);
    const QPoint at = t.b->mapToGlobal(TKitSpeedButton::MenuPoint(c.pos, c.align, t.b->size()));
    EXPECT_EQ(shownAt.top(), at.y());
    // Left alignment matches the menu's left edge, right alignment its left + width, and centre
    // its midpoint.
    const int x = c.align == M::paLeft    ? shownAt.left()
                  : c.align == M::paRight ? shownAt.left() + shownAt.width()
                                          : shownAt.left() + shownAt.width() / 2;
    EXPECT_LE(std::abs(x - at.x()), 2) << "the style may nudge a menu by its frame";
  }
}

// A press that arrives while the menu is open must not reopen the menu once it closes.
TEST(KitSpeedButton, APressWaitingInsideTheButtonWhenTheMenuClosesIsDropped) {
  MenuButton t;
  QMenu &menu = t.menu;
  t.parent.show();
  ASSERT_TRUE(test::exposed(&t.parent));
  QSignalSpy shown(&menu, &QMenu::aboutToShow);
  QTimer::singleShot(50, [&] {
    const QPointF inside(5, 5);
    // The press is posted, not sent, so it stays queued until the menu closes. This stands for a
    // press on the button made while the pop-up held the mouse.
    QCoreApplication::postEvent(t.b, new QMouseEvent(QEvent::MouseButtonPress, inside, t.b->mapToGlobal(inside),
                                                     Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    menu.close();
  });
  QTest::mouseClick(t.b, Qt::LeftButton, {}, QPoint(5, 5));
  // Delivers the queued press before the count is taken.
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(shown.count(), 1) << "the waiting press did not open the menu again";
}

// The caption uses the palette's Text colour (red here) and the drop-down mark uses ButtonText
// (blue).
TEST(KitSpeedButton, CaptionTakesTheFontColourAndTheMarkTheButtonText) {
  MenuButton t;
  // At 60 wide, both the caption and the mark fit.
  t.b->setGeometry(0, 0, 60, 25);
  t.b->setCaption(QStringLiteral("WWW"));
  QPalette p = classic();
  p.setColor(QPalette::Text, QColor(kRed));
  p.setColor(QPalette::ButtonText, QColor(0, 0, 0xFF));
  t.b->setPalette(p);
  t.parent.show();
  ASSERT_TRUE(test::exposed(&t.parent));
  const QImage img = t.shot();
  int reddish = 0, blue = 0;
  // Scans inside the two-pixel frame only.
  for (int y = 2; y < 23; ++y) {
    for (int x = 2; x < 58; ++x) {
      const QColor c = img.pixelColor(x, y);
      // A loose test for red, because anti-aliased text blends with the face. The mark's blue is
      // matched exactly.
      reddish += c.red() > 150 && c.green() < 120 && c.blue() < 120;
      blue += img.pixel(x, y) == qRgb(0, 0, 0xFF);
    }
  }
  EXPECT_GT(reddish, 0) << "the caption is drawn in the font colour";
  EXPECT_GT(blue, 0) << "the mark is drawn in the button text colour";
}

TEST(KitSpeedButton, HeldButtonRepeatsAfterThePauseWhileOnTheButton) {
  Button t;
  t.b->setAllowTimer(true);
  t.parent.show();
  ASSERT_TRUE(test::exposed(&t.parent));
  QSignalSpy clicks(t.b, &TKitSpeedButton::clicked);
  QTest::mousePress(t.b, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(clicks.count(), 0);
  // Looks up the button's repeat timer by the name RepeatTimer.
  QTimer *repeat = test::timerOf(t.b, "RepeatTimer");
  ASSERT_NE(repeat, nullptr);
  EXPECT_TRUE(repeat->isActive());
  EXPECT_EQ(repeat->interval(), 500);  // the pause before repeating
  // Each elapse stands for one timeout. The first ends the 500 ms pause, clicks, and switches the
  // interval to 100 ms.
  test::elapse(repeat);
  EXPECT_EQ(clicks.count(), 1);
  EXPECT_EQ(repeat->interval(), 100);  // then a click every 100 ms
  test::elapse(repeat);
  test::elapse(repeat);
  EXPECT_EQ(clicks.count(), 3);
  // (60,60) is outside the 25 by 25 button.
  QTest::mouseMove(t.b, QPoint(60, 60));
  test::elapse(repeat);
  EXPECT_EQ(clicks.count(), 3) << "no repeat while the pointer is off the button";
  QTest::mouseRelease(t.b, Qt::LeftButton, {}, QPoint(60, 60));
  EXPECT_EQ(clicks.count(), 3);  // released outside: no click
}

// Buttons sharing a non-zero group index behave like radio buttons. A button in group 0 cannot
// stay down.
TEST(KitSpeedButton, GroupKeepsOneButtonDown) {
  QWidget parent;
  TKitSpeedButton *b[3];
  for (int i = 0; i < 3; ++i) {
    b[i] = new TKitSpeedButton(&parent);  // owned by parent
    b[i]->setGeometry(30 * i, 0, 25, 25);
    // The same index, 1, makes the three buttons exclusive.
    b[i]->setGroupIndex(1);
  }
  auto *loner = new TKitSpeedButton(&parent);  // owned by parent
  loner->setGeometry(0, 30, 25, 25);
  // The loner keeps the default group index 0, so setDown is refused.
  loner->setDown(true);
  EXPECT_FALSE(loner->down());  // no group: never down
  parent.show();
  ASSERT_TRUE(test::exposed(&parent));
  QSignalSpy clicks(b[1], &TKitSpeedButton::clicked);
  QTest::mouseClick(b[0], Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_TRUE(b[0]->down());
  QTest::mouseClick(b[1], Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_TRUE(b[1]->down());
  EXPECT_FALSE(b[0]->down());
  EXPECT_EQ(b[1]->state(), TKitSpeedButton::State::bsExclusive);
  QTest::mouseClick(b[1], Qt::LeftButton, {}, QPoint(5, 5));  // AllowAllUp false
  EXPECT_TRUE(b[1]->down());
  // Both clicks on b[1] emit clicked, even the second, which leaves it down.
  EXPECT_EQ(clicks.count(), 2);
  // Setting a button down in code raises the group's other down button.
  b[2]->setDown(true);
  EXPECT_FALSE(b[1]->down());
  b[2]->setAllowAllUp(true);
  // AllowAllUp set on one button reads back the same on another button of the group.
  EXPECT_TRUE(b[0]->allowAllUp());
  QTest::mouseClick(b[2], Qt::LeftButton, {}, QPoint(5, 5));
  // With AllowAllUp on, clicking the down button raises it.
  EXPECT_FALSE(b[2]->down());
}

TEST(KitSpeedButton, ClickSetsTheDialogsModalResult) {
  QDialog dialog;
  auto *b = new TKitSpeedButton(&dialog);  // owned by dialog
  // Clicking sets this result on the dialog and closes it.
  b->setModalResult(QDialog::Accepted);
  dialog.show();
  ASSERT_TRUE(test::exposed(&dialog));
  QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_FALSE(dialog.isVisible());
}

// Glyph lists are shared per image size through a cache that exists only while in use.
TEST(KitSpeedButton, PaintersShareOneGlyphListPerSize) {
  {
    Button one, two;
    one.b->setGlyph(redBlock());
    two.b->setGlyph(redBlock(2));  // two 8 by 8 images
    // Grabbing paints each button before the cache is inspected.
    one.shot();
    two.shot();
    ASSERT_NE(TGlyphCache::instance(), nullptr);
    // One 8 by 8 list serves both buttons: with one single-part glyph and one two-part glyph, it
    // holds 2 entries.
    EXPECT_EQ(TGlyphCache::instance()->GetList(QSize(8, 8))->count(), 2);
    two.b->setGlyph(QImage());
    // Dropping the second button's glyph leaves 1 entry.
    EXPECT_EQ(TGlyphCache::instance()->GetList(QSize(8, 8))->count(), 1);
  }
  // With both buttons destroyed, the cache instance is gone.
  EXPECT_EQ(TGlyphCache::instance(), nullptr);
}

// Reads each default through the Qt property system by name. Enum values are compared as ints.
TEST(KitSpeedButton, PublishedPropertiesHaveTheirDefaults) {
  TKitSpeedButton b;
  struct Case {
    const char *name;
    QVariant value;
  } cases[] = {
      {"Alignment", int(G::taCenter)},
      {"AllowAllUp", false},
      {"AllowTimer", false},
      {"GroupIndex", 0},
      {"Down", false},
      {"Flat", false},
      {"GrayedInactive", true},
      {"InitPause", 500},
      {"Layout", int(G::blGlyphTop)},
      {"Margin", -1},
      {"MarkDropDown", true},
      {"ModalResult", 0},
      {"NumGlyphs", 1},
      {"RepeatInterval", 100},
      {"Spacing", 1},
      {"Transparent", false},
      {"WordWrap", false},
  };
  for (const Case &c : cases) {
    const QVariant v = b.property(c.name);
    ASSERT_TRUE(v.isValid()) << c.name;
    EXPECT_EQ(v.toInt(), c.value.toInt()) << c.name;
  }
  // The default size matches the 25 by 25 geometry the fixtures set.
  EXPECT_EQ(b.size(), QSize(25, 25));
}

}  // namespace
}  // namespace qm

namespace qm {
namespace {

TEST(KitSpeedButton, CaptionAcceleratorClicksAnEnabledButton) {
  QWidget form;
  auto *b = new TKitSpeedButton(&form);  // owned by form
  // The ampersand makes B the accelerator, so Alt+B clicks the button.
  b->setCaption(QStringLiteral("&Bold"));
  form.show();
  // Key events reach the form only once it is the active window.
  QApplication::setActiveWindow(&form);
  ASSERT_TRUE(test::active(&form));
  QSignalSpy clicks(b, &TKitSpeedButton::clicked);
  QTest::keyClick(&form, Qt::Key_B, Qt::AltModifier);
  EXPECT_EQ(clicks.count(), 1);
  b->setEnabled(false);
  QTest::keyClick(&form, Qt::Key_B, Qt::AltModifier);
  // The disabled button ignores its accelerator.
  EXPECT_EQ(clicks.count(), 1);
}

}  // namespace
}  // namespace qm

namespace qm {
namespace {

TEST(KitSpeedButton, TransparentButtonShowsTheParentBehindIt) {
  for (bool transparent : {false, true}) {
    Button t;
    // The parent fills its background with red, so any pixel showing through is red.
    t.parent.setAutoFillBackground(true);
    QPalette red;
    red.setColor(QPalette::Window, Qt::red);
    t.parent.setPalette(red);
    t.b->setPalette(classic());
    // Flat, so an opaque button shows only face colour, with no frame even at (0,0).
    t.b->setFlat(true);
    t.b->setTransparent(transparent);
    t.parent.show();
    ASSERT_TRUE(test::exposed(&t.parent));
    QImage img(25, 25, QImage::Format_RGB32);
    // render draws the button into a 25 by 25 image. Its centre and corner show the parent's red
    // only when the button is transparent.
    t.b->render(&img);
    EXPECT_EQ(img.pixel(12, 12), transparent ? kRed : kFace);
    EXPECT_EQ(img.pixel(0, 0), transparent ? kRed : kFace);
  }
}

}  // namespace
}  // namespace qm
