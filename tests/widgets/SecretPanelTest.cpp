/*
 * Tests for TSecretPanel, which while active hides its children and scrolls its lines through an
 * offscreen image one pixel per timer tick. Geometry tests check the text rectangle and glyph
 * position for each glyph layout, and the scroll length. Playback tests use the stepped clock to
 * advance the scroll and then inspect the picture's pixels, the signals, and the children once
 * playback ends.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include "support/SteppedTimerClock.h"
#include "support/WindowWaits.h"
#include "widgets/SecretPanel.h"

namespace qm {
namespace {

TEST(SecretPanel, TextRectangleLeavesRoomForBevelsAndGlyph) {
  // text and origin are the expected text rectangle and glyph origin; a 0 by 0 glyph means no
  // glyph is set, and its origin is not checked.
  struct Case {
    TSecretPanel::TGlyphLayout layout;
    QSize glyph;
    QRect text;
    QPoint origin;
  } cases[] = {
      // 200 by 100, lowered bevel of 1: text inside 1 + 3 on each side
      {TSecretPanel::glGlyphLeft, {0, 0}, {4, 4, 192, 92}, {0, 0}},
      // glyph at (4 + 3, 4 + (92 - 16) / 2); text from 7 + 16 + 1 + 3
      {TSecretPanel::glGlyphLeft, {16, 16}, {27, 4, 169, 92}, {7, 42}},
      // glyph at 196 - 16 - 3; text to 177 - 1 - 3
      {TSecretPanel::glGlyphRight, {16, 16}, {4, 4, 169, 92}, {177, 42}},
      // glyph at (4 + (192 - 20) / 2, 7); text from 7 + 10 + 1 + 6
      {TSecretPanel::glGlyphTop, {20, 10}, {4, 24, 192, 72}, {90, 7}},
      // glyph at 96 - 10 - 3; text to 83 - 1 - 6
      {TSecretPanel::glGlyphBottom, {20, 10}, {4, 4, 192, 72}, {90, 83}},
  };
  // Each case uses a fresh panel that is activated to lay out its text and deactivated to stop its
  // timer.
  for (const Case &c : cases) {
    TSecretPanel panel;
    panel.resize(200, 100);
    if (!c.glyph.isEmpty()) {
      QImage g(c.glyph, QImage::Format_RGB32);
      g.fill(Qt::red);
      panel.setGlyph(g);
    }
    panel.setGlyphLayout(c.layout);
    panel.setLines({QStringLiteral("x")});
    panel.setActive(true);
    EXPECT_EQ(panel.textRect(), c.text) << c.layout;
    if (!c.glyph.isEmpty()) {
      EXPECT_EQ(panel.glyphOrigin(), c.origin) << c.layout;
    }
    panel.setActive(false);
  }
}

TEST(SecretPanel, ScrollLengthSkipsLeadingBlankLines) {
  TSecretPanel panel;
  panel.resize(120, 106);  // text rect 98 high
  panel.setLines(
      {QString(), QStringLiteral("  "), QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")});
  panel.setActive(true);
  const QFontMetrics fm(panel.font());
  EXPECT_EQ(panel.lineHeight(), fm.height() + fm.leading());
  // The blank and whitespace-only leading lines are not counted, so the length is the text height
  // plus three lines; with a line height of 15 it would be 98 + 45 = 143.
  EXPECT_EQ(panel.scrollLength(), 98 + 3 * panel.lineHeight());
  panel.setTextStyle(TSecretPanel::bvRaised);
  // The raised style adds one pixel to each line.
  EXPECT_EQ(panel.lineHeight(), fm.height() + fm.leading() + 1);
  panel.setActive(false);
}

TEST(SecretPanel, PlaysToTheEndThenStopsAndRestoresItsChildren) {
  test::SteppedTimerClock clock;
  QWidget form;
  auto *panel = new TSecretPanel(&form);  // owned by form
  panel->setGeometry(0, 0, 100, 40);
  auto *shown = new QLabel(QStringLiteral("shown"), panel);    // owned by panel
  auto *hidden = new QLabel(QStringLiteral("hidden"), panel);  // owned by panel
  hidden->hide();
  // The value itself does not matter; the stepped clock decides when ticks happen.
  panel->setInterval(2);
  panel->setLines({QStringLiteral("Credits")});
  form.show();
  ASSERT_TRUE(test::exposed(&form));
  QSignalSpy starts(panel, &TSecretPanel::startPlay);
  QSignalSpy stops(panel, &TSecretPanel::stopPlay);
  panel->setActive(true);
  EXPECT_EQ(starts.count(), 1);
  // Playing hides the panel's children.
  EXPECT_FALSE(shown->isVisible());
  const int length = panel->scrollLength();
  ASSERT_GT(length, 0);
  // One pixel per tick, to the end of the text, and one tick more stops it.
  for (int k = 1; k <= length; ++k) {
    // Each step moves the scroll by one pixel, so after k steps the position is k.
    ASSERT_TRUE(clock.step());
    ASSERT_EQ(panel->scrollPos(), k);
  }
  EXPECT_TRUE(panel->active());
  // Once the last pixel is reached, the test waits for the next wait and ends it with tick; since
  // the panel is not cycled, that tick stops playback.
  ASSERT_TRUE(test::pumpUntil([&] { return clock.intervals().size() == 1; }));
  ASSERT_EQ(clock.tick(), 1u);
  ASSERT_TRUE(test::pumpUntil([&] { return !panel->active(); }));
  EXPECT_EQ(stops.count(), 1);
  EXPECT_TRUE(shown->isVisible());
  // Each child gets back its visibility from before playback, so the hidden label stays hidden,
  // and the offscreen image is released.
  EXPECT_FALSE(hidden->isVisible());
  EXPECT_TRUE(panel->offscreen().isNull());
}

TEST(SecretPanel, TicksDrawTheLinesIntoThePicture) {
  test::SteppedTimerClock clock;
  TSecretPanel panel;
  panel.resize(100, 60);
  QPalette p;
  p.setColor(QPalette::WindowText, Qt::black);
  panel.setPalette(p);
  // A white background, so text shows as exact black pixels against it.
  panel.setColor(0xFFFFFF);
  panel.setInterval(1);
  panel.setLines({QStringLiteral("WWWW")});
  // Cycled keeps the panel playing instead of stopping at the end of the text.
  panel.setCycled(true);
  panel.setActive(true);
  // 100 by 60 with bevels of 4 leaves a text rect 52 high, so halfway is 26 + 6 = 32 steps.
  const int halfway = panel.textRect().height() / 2 + 6;
  for (int k = 0; k < halfway; ++k) ASSERT_TRUE(clock.step());
  ASSERT_EQ(panel.scrollPos(), halfway);
  const QImage img = panel.offscreen();
  ASSERT_FALSE(img.isNull());
  int ink = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) ink += img.pixel(x, y) == qRgb(0, 0, 0);
  EXPECT_GT(ink, 0);
  panel.setActive(false);
  // Deactivating resets the scroll position to 0.
  EXPECT_EQ(panel.scrollPos(), 0);
}

TEST(SecretPanel, AFontOrColourChangeWhilePlayingPreparesTheTextAgain) {
  test::SteppedTimerClock clock;
  TSecretPanel panel;
  panel.resize(120, 106);  // text rect 98 high
  QPalette p;
  p.setColor(QPalette::WindowText, Qt::black);
  panel.setPalette(p);
  panel.setColor(0xFFFFFF);
  panel.setInterval(1);
  panel.setCycled(true);
  panel.setLines({QStringLiteral("WWWW"), QStringLiteral("WWWW"), QStringLiteral("WWWW")});
  panel.setActive(true);
  QFont big = panel.font();
  big.setPixelSize(30);
  // Changing the font mid-play recomputes the line height and the scroll length from the new
  // metrics.
  panel.setFont(big);
  const QFontMetrics fm(big);
  EXPECT_EQ(panel.lineHeight(), fm.height() + fm.leading());
  EXPECT_EQ(panel.scrollLength(), 98 + 3 * panel.lineHeight());

  p.setColor(QPalette::WindowText, Qt::red);
  panel.setPalette(p);
  // k runs from 0 to 60, which is 61 steps, so the position ends at 61.
  for (int k = 0; k <= 60; ++k) ASSERT_TRUE(clock.step());
  ASSERT_EQ(panel.scrollPos(), 61);
  const QImage img = panel.offscreen();
  int red = 0, black = 0;
  for (int y = 0; y < img.height(); ++y) {
    for (int x = 0; x < img.width(); ++x) {
      red += img.pixel(x, y) == qRgb(255, 0, 0);
      black += img.pixel(x, y) == qRgb(0, 0, 0);
    }
  }
  EXPECT_GT(red, 0);
  // The text is redrawn in red; no black pixels from the first colour remain.
  EXPECT_EQ(black, 0);
  panel.setActive(false);
}

TEST(SecretPanel, NoLinesNeverDrawText) {
  test::SteppedTimerClock clock;
  TSecretPanel panel;
  panel.resize(100, 60);
  panel.setColor(0xFFFFFF);
  panel.setInterval(1);
  panel.setCycled(true);
  panel.setActive(true);
  for (int k = 0; k < 20; ++k) ASSERT_TRUE(clock.step());
  const QImage img = panel.offscreen();
  ASSERT_FALSE(img.isNull());
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) ASSERT_EQ(img.pixel(x, y), qRgb(255, 255, 255));
  panel.setActive(false);
}

}  // namespace
}  // namespace qm
