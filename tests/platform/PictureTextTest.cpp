/*
 * Checks how picture text is sized, placed and drawn. mulDiv and fontPixelSize turn point sizes
 * into pixels, pictureFont builds a QFont without kerning or antialiasing and with the family
 * matched for the name asked for, placeText finds the corner of the text cell inside a rectangle,
 * and drawText renders into a TBitmap. The drawing tests compare the inked pixels, found by inkBox
 * and colours, with what measureText and placeText predict, and check clipping, underline and that
 * the bitmap keeps its pixel format and colour table.
 */
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetrics>
#include <climits>
#include <set>

#include "platform/picture/PictureFont.h"
#include "platform/picture/PictureText.h"

namespace qm {
namespace {

TEST(PictureFont, MulDivRoundsHalfAwayFromZero) {
  struct Case {
    int64_t a, b, c, expected;
  };
  // For example 8 * 96 / 72 is 10.67, giving 11; 3 / 2 is 1.5, giving 2, and -3 / 2 gives -2; 3 /
  // -2 is -1.5, giving -2.
  const Case cases[] = {{8, 96, 72, 11},   {10, 96, 72, 13}, {9, 96, 72, 12}, {3, 96, 72, 4},
                        {-8, 96, 72, -11}, {3, 1, 2, 2},     {-3, 1, 2, -2},  {5, 1, 4, 1},
                        {7, 1, 4, 2},      {-7, 1, 4, -2},   {3, 1, -2, -2},  {0, 5, 3, 0}};
  for (const auto &c : cases) EXPECT_EQ(mulDiv(c.a, c.b, c.c), c.expected) << c.a << "*" << c.b << "/" << c.c;
}

TEST(PictureFont, SizesBecomePixels) {
  struct Case {
    FontSpec spec;
    int pixels;
  };
  // Points become pixels at 96 / 72, e.g. 12 to 16 and 24 to 32; results are capped at 1000, which
  // 750 reaches exactly and to which 751, INT_MAX and INT_MIN are all held.
  const Case cases[] = {
      {{"Arial", 8}, 11},
      {{"Arial", 10}, 13},
      {{"Arial", 12}, 16},
      {{"Arial", 1}, 1},
      {{"Arial", 0}, 11},  // no size: the dialog font's size
      {{"", 24}, 32},      // no name: the dialog font's family, at the size given
      {{"", 0}, 11},
      {{"Arial", 750}, 1000},
      {{"Arial", 751}, 1000},
      {{"Arial", INT_MAX}, 1000},
      {{"Arial", INT_MIN}, 1000},
  };
  for (const auto &c : cases) EXPECT_EQ(fontPixelSize(c.spec), c.pixels) << c.spec.name << " " << c.spec.size;
}

TEST(PictureFont, NegativeSizeIsTheCellHeight) {
  for (int cell : {10, 16, 20, 37, 60}) {
    // A negative size asks for a cell of that many pixels, ascent plus descent, to within one
    // pixel.
    const QFontMetrics fm(pictureFont({"Arial", -cell}));
    EXPECT_NEAR(fm.ascent() + fm.descent(), cell, 1) << cell;
    // The em is smaller than the cell, which holds the leading too.
    EXPECT_LT(fontPixelSize({"Arial", -cell}), cell);
  }
}

TEST(PictureFont, FamiliesStylesAndRendering) {
  struct Case {
    FontSpec spec;
    const char *family;
  };
  const Case cases[] = {
      {{"Arial", 10}, "Liberation Sans"},
      {{"Times New Roman", 10, 0, true}, "Liberation Serif"},
      {{"Courier New", 10, 0, false, true}, "Liberation Mono"},
      {{"", 10, 0, false, false, true}, "Liberation Sans"},  // "MS Sans Serif"
  };
  for (const auto &c : cases) {
    const QFont f = pictureFont(c.spec);
    // QFontInfo reports the family actually matched, so this checks the family used for each
    // requested name.
    EXPECT_EQ(QFontInfo(f).family(), QString::fromLatin1(c.family)) << c.spec.name;
    EXPECT_EQ(f.bold(), c.spec.bold);
    EXPECT_EQ(f.italic(), c.spec.italic);
    EXPECT_EQ(f.underline(), c.spec.underline);
    EXPECT_FALSE(f.kerning());
    EXPECT_TRUE(f.styleStrategy() & QFont::NoAntialias);
  }
}

TEST(PictureText, PlacementUsesTruncatingIntegerFormulas) {
  struct Case {
    TextRect r;
    TextSize size;
    HAlign h;
    VAlign v;
    QPoint expected;
  };
  // The cases fit x = left + (right - left) / 2 - cx / 2 and y = top + (bottom - top) / 2 - cy / 2
  // when centred, and right - cx or bottom - cy at the far side, each division truncating; e.g.
  // the URL strip gives y = 46 + 13 / 2 - 14 / 2 = 46 + 6 - 7 = 45.
  const Case cases[] = {
      // 468 x 60 banner, main text area (3, 3, 465, 46).
      {{3, 3, 465, 46}, {100, 17}, HAlign::Center, VAlign::Center, {184, 16}},
      {{3, 3, 465, 46}, {100, 17}, HAlign::Right, VAlign::Center, {365, 16}},
      {{3, 3, 465, 46}, {100, 17}, HAlign::Left, VAlign::Center, {3, 16}},
      {{3, 3, 465, 46}, {100, 17}, HAlign::Left, VAlign::Top, {3, 3}},
      {{3, 3, 465, 46}, {100, 17}, HAlign::Left, VAlign::Bottom, {3, 29}},
      // Title and URL strips (3, 46, 234, 59) and (234, 46, 465, 59).
      {{3, 46, 234, 59}, {60, 13}, HAlign::Left, VAlign::Center, {3, 46}},
      {{234, 46, 465, 59}, {61, 14}, HAlign::Right, VAlign::Center, {404, 45}},
      // Text wider than the rectangle: (0 + 10 - 25) / 2 truncates to -7.
      {{0, 0, 10, 10}, {25, 25}, HAlign::Center, VAlign::Center, {-7, -7}},
      // Upside-down rectangle of an 8-pixel banner: 3 + (-9 / 2) - 17 / 2.
      {{3, 3, 465, -6}, {50, 17}, HAlign::Center, VAlign::Center, {209, -9}},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(placeText(c.r, c.size, c.h, c.v), c.expected)
        << c.r.left << "," << c.r.top << "," << c.r.right << "," << c.r.bottom;
  }
}

// Bounding box of the pixels that differ from `background`.
QRect inkBox(const QImage &img, QRgb background) {
  // Starts as an empty QRect, which stays empty when no pixel differs; each differing pixel widens
  // it.
  QRect box;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (img.pixel(x, y) != background) box |= QRect(x, y, 1, 1);
  return box;
}

std::set<QRgb> colours(const QImage &img) {
  std::set<QRgb> s;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) s.insert(img.pixel(x, y));
  return s;
}

TEST(PictureText, DrawsOneColourInsideThePlacedCell) {
  const QRgb white = qRgb(255, 255, 255);
  struct Case {
    FontSpec font;
    HAlign h;
    QRgb ink;
  };
  // As the expected inks show, the colour's low byte is red and its third byte blue; the bitmaps
  // start white.
  const Case cases[] = {
      {{"Arial", 12, 0x80000008}, HAlign::Center, qRgb(0, 0, 0)},
      {{"Arial", 12, 0x000000FF, true}, HAlign::Left, qRgb(255, 0, 0)},
      {{"Times New Roman", 14, 0x00800000}, HAlign::Right, qRgb(0, 0, 128)},
      {{"", 0, 0x00008000}, HAlign::Center, qRgb(0, 128, 0)},
  };
  const TextRect r{10, 5, 190, 45};
  for (const auto &c : cases) {
    TBitmap bmp(200, 50);
    drawText(bmp, c.font, r, "Hello, Wg", c.h, VAlign::Center);
    const QImage img = bmp.image();
    EXPECT_EQ(colours(img), (std::set<QRgb>{white, c.ink})) << "no antialiasing";
    const TextSize size = measureText(c.font, "Hello, Wg");
    const QPoint at = placeText(r, size, c.h, VAlign::Center);
    const QRect cell(at.x(), at.y(), size.cx, size.cy);
    const QRect ink = inkBox(img, white);
    ASSERT_FALSE(ink.isEmpty());
    // The ink may run one pixel past the measured cell at either side, but not above or below it.
    EXPECT_TRUE(cell.adjusted(-1, 0, 1, 0).contains(ink)) << c.font.name;
    // Most of the cell's width is inked: the text really sits where placed.
    EXPECT_GT(ink.width(), size.cx * 3 / 4);
  }
}

TEST(PictureText, ClipsToTheRectangle) {
  const QRgb white = qRgb(255, 255, 255);
  TBitmap bmp(120, 40);
  const TextRect r{20, 10, 60, 20};
  drawText(bmp, {"Arial", 24}, r, "WWWWWWWW", HAlign::Center, VAlign::Center);
  const QRect ink = inkBox(bmp.image(), white);
  ASSERT_FALSE(ink.isEmpty());
  // TextRect's right and bottom are exclusive here: 20..60 by 10..20 is the 40 x 10 rectangle the
  // ink must stay inside although the text is far wider.
  EXPECT_TRUE(QRect(20, 10, 40, 10).contains(ink));

  // An upside-down rectangle and a zero-width one must draw nothing at all.
  for (const TextRect empty : {TextRect{3, 3, 465, -6}, TextRect{5, 5, 5, 30}}) {
    TBitmap untouched(120, 40);
    drawText(untouched, {"Arial", 24}, empty, "WWWW", HAlign::Center, VAlign::Center);
    EXPECT_TRUE(inkBox(untouched.image(), white).isEmpty());
  }
}

TEST(PictureText, UnderlineAddsInkBelowTheBaseline) {
  const QRgb white = qRgb(255, 255, 255);
  TBitmap plain(100, 40), under(100, 40);
  const TextRect r{0, 0, 100, 40};
  drawText(plain, {"Arial", 12}, r, "nnnn", HAlign::Left, VAlign::Top);
  drawText(under, {"Arial", 12, 0, false, false, true}, r, "nnnn", HAlign::Left, VAlign::Top);
  // The underline's lowest inked row lies below that of the same text without it; n has no
  // descender to blur the comparison.
  EXPECT_GT(inkBox(under.image(), white).bottom(), inkBox(plain.image(), white).bottom());
}

TEST(PictureText, IndexedBitmapKeepsItsColourTable) {
  QImage indexed(60, 20, QImage::Format_Indexed8);
  indexed.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0), qRgb(0, 0, 255)});
  indexed.fill(0);
  TBitmap bmp;
  bmp.assign(indexed, PixelFormat::Bit8);
  // Dark red has no entry: the nearest one, black, is used.
  drawText(bmp, {"Arial", 10, 0x00000080}, {0, 0, 60, 20}, "Ab", HAlign::Left, VAlign::Top);
  ASSERT_EQ(bmp.image().format(), QImage::Format_Indexed8);
  // Drawing maps the ink to an existing entry instead of adding one to the table.
  EXPECT_EQ(bmp.image().colorTable(), indexed.colorTable());
  EXPECT_EQ(colours(bmp.image()), (std::set<QRgb>{qRgb(255, 255, 255), qRgb(0, 0, 0)}));
}

}  // namespace
}  // namespace qm

namespace qm {
namespace {

TEST(PictureText, DrawsIntoEveryDirectColourFormat) {
  for (PixelFormat f :
       {PixelFormat::Device, PixelFormat::Bit15, PixelFormat::Bit16, PixelFormat::Bit24, PixelFormat::Bit32}) {
    TBitmap bmp(80, 20, f);
    drawText(bmp, {"Arial", 10, 0x00000000}, {0, 0, 80, 20}, "Text", HAlign::Center, VAlign::Center);
    // Drawing leaves the bitmap in the pixel format it started with.
    EXPECT_EQ(bmp.pixelFormat(), f);
    const QImage rgb = bmp.image().convertToFormat(QImage::Format_RGB32);
    EXPECT_FALSE(inkBox(rgb, qRgb(255, 255, 255)).isEmpty()) << int(f);
    // Pure black and white survive each format's depth, so converting back gives exactly those two
    // colours.
    EXPECT_EQ(colours(rgb), (std::set<QRgb>{qRgb(255, 255, 255), qRgb(0, 0, 0)})) << int(f);
  }
}

}  // namespace
}  // namespace qm
