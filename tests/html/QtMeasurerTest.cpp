/*
 * Checks that the Qt-backed measurer and canvas agree with Qt itself. Classic font names must
 * resolve to Liberation families, with a fixed pixel size and kerning off. Measured widths must
 * equal Qt's advances on random text. Text drawn through the canvas must match, pixel for pixel,
 * what a QPainter draws directly.
 */
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <random>

#include "html/control/QtViewerHost.h"
#include "platform/text/Ansi.h"

namespace qm {
namespace {

TEST(QtMeasurer, ClassicFamiliesResolveToLiberation) {
  const struct {
    const char *name, *family;
  } cases[] = {
      {"Times New Roman", "Liberation Serif"}, {"Arial", "Liberation Sans"}, {"Courier New", "Liberation Mono"}};
  for (const auto &c : cases) {
    const QFont f = qtFont({c.name, 12, 0, 0});
    EXPECT_EQ(QFontInfo(f).family(), c.family) << c.name;
    EXPECT_EQ(f.pixelSize(), 16) << c.name;
    EXPECT_FALSE(f.kerning());
  }
  // Pixel sizes follow points times 4/3, rounded: 12 gives 16, 10 gives 13.33 and so 13, and 8
  // gives 10.67 and so 11.
  EXPECT_EQ(qtFont({"Arial", 10, 0, 0}).pixelSize(), 13);
  EXPECT_EQ(qtFont({"Arial", 8, 0, 0}).pixelSize(), 11);
}

TEST(QtMeasurer, ExtentIsTheSumOfAdvancesOnRandomText) {
  QtTextMeasurer measurer;
  // A fixed seed makes any failing text repeat from run to run. Bytes start at 32 so no control
  // characters are measured, and the text is read as ANSI.
  std::mt19937 random(1990);
  std::uniform_int_distribution<int> byte(32, 255), length(1, 40);
  for (const char *family : {"Times New Roman", "Arial", "Courier New"})
    for (int size : {8, 10, 12, 18, 24})
      for (uint8_t style : {uint8_t(0), uint8_t(1), uint8_t(2), uint8_t(3)}) {
        const ViewerFont font{family, size, style, 0};
        const FontMeasure &m = measurer.measure(font);
        const QFontMetrics qt(qtFont(font));
        // The line height is ascent plus descent, with no leading added.
        EXPECT_EQ(m.metrics.height, qt.ascent() + qt.descent());
        for (int n = 0; n < 20; ++n) {
          std::string text;
          for (int i = length(random); i > 0; --i) text += static_cast<char>(byte(random));
          QString shown = fromAnsi(text);
          // The soft hyphen is measured and drawn as a hyphen.
          shown.replace(QChar(0xAD), QLatin1Char('-'));
          EXPECT_EQ(m.width(text), qt.horizontalAdvance(shown)) << family << " " << size << " " << int(style);
        }
      }
}

TEST(QtMeasurer, CanvasTextLooksAsQtDrawsIt) {
  QtTextMeasurer measurer;
  for (const char *family : {"Times New Roman", "Arial", "Courier New"}) {
    const ViewerFont font{family, 12, 0, 0};
    // The text mixes bytes above 127 with letter pairs that kerning would move, so both the ANSI
    // conversion and the kerning setting show up in the pixels.
    const std::string text = "Wavy fillet: T\xE9l\xE9phone, 1990's \x93quotes\x94 AVAWAY";
    QImage ours(420, 30, QImage::Format_RGB32), theirs(420, 30, QImage::Format_RGB32);
    ours.fill(Qt::white);
    theirs.fill(Qt::white);
    {
      QPainter painter(&ours);
      QtViewerCanvas canvas(painter, measurer);
      canvas.drawText(2, 20, text, font, 0, std::nullopt);
    }
    {
      QPainter painter(&theirs);
      painter.setFont(qtFont(font));
      painter.setPen(Qt::black);
      painter.drawText(2, 20, fromAnsi(text));
    }
    // The whole images are compared, so a single differing pixel fails the family.
    EXPECT_EQ(ours, theirs) << family;
  }
}

}  // namespace
}  // namespace qm
