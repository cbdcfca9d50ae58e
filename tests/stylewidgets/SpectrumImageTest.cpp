/*
 * Tests the spectrum strip: spectrumPicture is a 198 x 15, 24-bit picture whose hue rises from
 * left to right and whose lightness falls from top to bottom, and SpectrumImage reports the
 * picture's colour under the mouse, hovering on moves and picking on releases. send delivers mouse
 * events synchronously, and bgr turns the picture's colours into the TColor values the signals
 * carry.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <vector>

#include "app/core/styles/SpectrumImage.h"

namespace qm {
namespace {

// A release reports no button held; a press or move reports the event's own button held.
void send(QWidget &w, QEvent::Type type, QPoint pos, Qt::MouseButton button) {
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
  QMouseEvent e(type, QPointF(pos), w.mapToGlobal(QPointF(pos)), button, held, Qt::NoModifier);
  QApplication::sendEvent(&w, &e);
}

// Red goes in the low byte, green in the next and blue in bits 16 to 23: pure red gives 0x0000FF
// and pure blue 0xFF0000.
TColor bgr(QColor c) { return TColor(c.red()) | TColor(c.green()) << 8 | TColor(c.blue()) << 16; }

TEST(Spectrum, PictureRunsThroughTheHuesAndFromLightToDark) {
  const QImage &p = spectrumPicture();
  ASSERT_EQ(p.size(), QSize(198, 15));
  EXPECT_EQ(p.depth(), 24);
  // Hue grows from left to right along the middle row.
  int lastHue = -1;
  // Sampled every 11 pixels along row 7, each hue must exceed the one before, the first only has
  // to exceed -1.
  for (int x = 0; x < 198; x += 11) {
    const int hue = p.pixelColor(x, 7).hslHue();
    EXPECT_GT(hue, lastHue) << x;
    lastHue = hue;
  }
  EXPECT_LT(p.pixelColor(0, 7).hslHue(), 3) << "red at the left";
  // Every column is lighter at the top than at the bottom.
  for (int x = 0; x < 198; x += 13) {
    EXPECT_GT(p.pixelColor(x, 0).lightness(), 200) << x;
    EXPECT_LT(p.pixelColor(x, 14).lightness(), 50) << x;
  }
}

TEST(Spectrum, MovesHoverAndReleasesPickOnlyOverThePicture) {
  SpectrumImage strip;
  // At 197 x 13 the strip is smaller than the 198 x 15 picture, so column 197 and row 13 exist in
  // the picture but not in the widget.
  strip.setGeometry(2, 2, 197, 13);
  std::vector<TColor> hovered, picked;
  QObject::connect(&strip, &SpectrumImage::colorHovered, [&](TColor c) { hovered.push_back(c); });
  QObject::connect(&strip, &SpectrumImage::colorPicked, [&](TColor c) { picked.push_back(c); });

  const TColor at10x5 = bgr(spectrumPicture().pixelColor(10, 5));
  send(strip, QEvent::MouseMove, {10, 5}, Qt::NoButton);
  EXPECT_EQ(hovered, std::vector<TColor>{at10x5});
  EXPECT_TRUE(picked.empty());

  send(strip, QEvent::MouseButtonPress, {10, 5}, Qt::RightButton);
  send(strip, QEvent::MouseButtonRelease, {10, 5}, Qt::RightButton);
  EXPECT_EQ(picked, std::vector<TColor>{at10x5}) << "any button picks";

  // A drag that ends beside the strip, and a point the picture covers but
  // the strip (197 x 13) does not, change nothing.
  for (QPoint outside : {QPoint(-5, 5), QPoint(10, -1), QPoint(197, 5), QPoint(10, 13), QPoint(300, 40)}) {
    send(strip, QEvent::MouseMove, outside, Qt::LeftButton);
    send(strip, QEvent::MouseButtonRelease, outside, Qt::LeftButton);
  }
  EXPECT_EQ(hovered.size(), 1u);
  EXPECT_EQ(picked.size(), 1u);

  // A release with no press before it, on the strip's last pixel (196, 12), still picks that
  // pixel's colour.
  send(strip, QEvent::MouseButtonRelease, {196, 12}, Qt::LeftButton);
  ASSERT_EQ(picked.size(), 2u);
  EXPECT_EQ(picked[1], bgr(spectrumPicture().pixelColor(196, 12)));
}

}  // namespace
}  // namespace qm
