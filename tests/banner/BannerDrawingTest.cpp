/*
 * Tests DrawBanner pixel by pixel on RGB32 copies of the picture. The rows follow a fixed scheme:
 * background above, one white row 14 rows from the bottom, and a strip in the line colour below
 * it. Each of the three texts gets its own pure colour, and inkOf collects that colour's pixels
 * with their bounding box. The checks cover the main text centred above the strip, the title at
 * the strip's left and the URL at its right, clipping of long text, the main text dropping out on
 * short banners, and an ampersand drawn literally.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <climits>
#include <set>

#include "plugins/standard/BannerDrawing.h"
#include "platform/picture/PictureText.h"

namespace qm {
namespace {

// Opaque ARGB values, because pixels of an RGB32 image read back with alpha 0xFF.
constexpr QRgb kBlack = 0xFF000000;
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kNavy = 0xFF000080;
constexpr QRgb kRed = 0xFFFF0000;
constexpr QRgb kLime = 0xFF00FF00;
constexpr QRgb kAqua = 0xFF00FFFF;

QImage drawn(int w, int h, const BannerSettings &s) {
  TBitmap picture(w, h);
  DrawBanner(picture, s);
  return picture.image().convertToFormat(QImage::Format_RGB32);
}

// Three visible texts in three colours of their own, 12-point Arial.
BannerSettings colouredTexts() {
  BannerSettings s;
  s.text = "Enter Your Text";
  s.title = "Enter Your Title";
  s.url = "Enter Your URL";
  s.textFont = FontSpec{"Arial", 12, rgbColor(255, 0, 0)};
  s.titleFont = FontSpec{"Arial", 10, rgbColor(0, 255, 0)};
  s.urlFont = FontSpec{"Arial", 10, rgbColor(0, 255, 255)};
  return s;
}

struct Ink {
  // The box starts inverted, so the first matching pixel sets all four edges; it stays that way
  // when no pixel matches.
  int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;  // inclusive
  std::set<std::pair<int, int>> pixels;
  bool empty() const { return pixels.empty(); }
};

Ink inkOf(const QImage &image, QRgb colour) {
  Ink ink;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) == colour) {
        ink.pixels.insert({x, y});
        ink.left = std::min(ink.left, x);
        ink.right = std::max(ink.right, x);
        ink.top = std::min(ink.top, y);
        ink.bottom = std::max(ink.bottom, y);
      }
  return ink;
}

TEST(BannerDrawing, BackgroundWhiteLineAndStripRows) {
  const struct { int w, h; } sizes[] = {{468, 60}, {20, 8}, {400, 14}, {100, 13}, {57, 17}, {120, 28}};
  BannerSettings s;  // black background, navy strip, no texts
  for (const auto &size : sizes) {
    const QImage image = drawn(size.w, size.h, s);
    ASSERT_EQ(image.size(), QSize(size.w, size.h));
    for (int y = 0; y < size.h; ++y) {
      // For 60 rows: rows 0 to 45 are background, row 46 is white and rows 47 to 59 are navy. For
      // 14 rows, row 0 is white. For 8 rows, h - 14 is negative and every row is navy.
      const QRgb expected = y < size.h - 14 ? kBlack : y == size.h - 14 ? kWhite : kNavy;
      for (int x = 0; x < size.w; ++x)
        ASSERT_EQ(image.pixel(x, y), expected) << size.w << "x" << size.h << " at " << x << "," << y;
    }
  }
}

TEST(BannerDrawing, ColoursComeFromTheSettings) {
  BannerSettings s;
  s.background = rgbColor(1, 2, 3);
  // A system colour is resolved with pictureColor to compare it. At 20 rows, rows 0 to 5 are
  // background and row 6 is white.
  s.line = systemColor(kColorBtnFace);
  const QImage image = drawn(30, 20, s);
  EXPECT_EQ(image.pixel(0, 0), qRgb(1, 2, 3));
  EXPECT_EQ(image.pixel(29, 5), qRgb(1, 2, 3));
  EXPECT_EQ(image.pixel(0, 6), kWhite);
  EXPECT_EQ(image.pixel(29, 19), pictureColor(systemColor(kColorBtnFace)).rgb());
}

TEST(BannerDrawing, PictureWithoutPixelsIsLeftAlone) {
  // A default TBitmap has no pixels, and drawing must not give it any.
  TBitmap picture;
  DrawBanner(picture, colouredTexts());
  EXPECT_TRUE(picture.isEmpty());
}

TEST(BannerDrawing, TextsArePlacedInTheirRectangles) {
  for (const QSize size : {QSize(468, 60), QSize(300, 45)}) {
    const int w = size.width(), h = size.height();
    const QImage image = drawn(w, h, colouredTexts());
    std::set<QRgb> colours;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) colours.insert(image.pixel(x, y));
    // Exactly these six colours means the texts add no blended edge pixels.
    EXPECT_EQ(colours, (std::set<QRgb>{kBlack, kWhite, kNavy, kRed, kLime, kAqua}));

    const Ink red = inkOf(image, kRed);
    ASSERT_FALSE(red.empty());
    EXPECT_GE(red.left, 3);
    EXPECT_LT(red.right, w - 3);
    EXPECT_GE(red.top, 3);
    EXPECT_LT(red.bottom, h - 14);
    // right is inclusive, hence the + 1. The main text is centred within two pixels across the
    // width, and vertically between row 3 and the white row; at 60 rows that centre is (46 + 3) /
    // 2 = 24.5.
    EXPECT_NEAR((red.left + red.right + 1) / 2.0, w / 2.0, 2.0);
    EXPECT_NEAR((red.top + red.bottom + 1) / 2.0, (h - 14 + 3) / 2.0, 2.0);

    const Ink lime = inkOf(image, kLime);
    ASSERT_FALSE(lime.empty());
    // Title and URL lie in the strip, from the white row down to h - 2. The title starts 3 to 6
    // pixels in and stays in the left half; the URL ends 4 to 7 pixels from the right and stays in
    // the right half.
    EXPECT_GE(lime.top, h - 14);
    EXPECT_LE(lime.bottom, h - 2);
    EXPECT_GE(lime.left, 3);
    EXPECT_LE(lime.left, 6);
    EXPECT_LT(lime.right, w / 2);

    const Ink aqua = inkOf(image, kAqua);
    ASSERT_FALSE(aqua.empty());
    EXPECT_GE(aqua.top, h - 14);
    EXPECT_LE(aqua.bottom, h - 2);
    EXPECT_GE(aqua.right, w - 7);
    EXPECT_LE(aqua.right, w - 4);
    EXPECT_GE(aqua.left, w / 2);
  }
}

TEST(BannerDrawing, LongTextIsClippedToItsRectangle) {
  BannerSettings s = colouredTexts();
  // Two hundred W's at 12 points are far wider than 468 pixels.
  s.text = std::string(200, 'W');
  const QImage image = drawn(468, 60, s);
  const Ink red = inkOf(image, kRed);
  ASSERT_FALSE(red.empty());
  // The line overflows on both sides and is cut at the rectangle's edges.
  EXPECT_GE(red.left, 3);
  // Ink within ten pixels of both edges shows that the overflowing line is centred and cut, rather
  // than running on from the left.
  EXPECT_LE(red.left, 10);
  EXPECT_LT(red.right, 468 - 3);
  EXPECT_GE(red.right, 468 - 10);
  EXPECT_GE(red.top, 3);
  EXPECT_LT(red.bottom, 60 - 14);
}

TEST(BannerDrawing, MainTextVanishesBelowFifteenRows) {
  BannerSettings s = colouredTexts();
  s.text = std::string(200, 'W');
  // At each of these heights there is no row between row 3 and the white row at h - 14, so no red
  // can appear.
  for (int h : {8, 14, 16}) {
    const QImage image = drawn(468, h, s);
    EXPECT_TRUE(inkOf(image, kRed).empty()) << h;
  }
}

TEST(BannerDrawing, ChangingTheLineColourKeepsTheTexts) {
  BannerSettings s = colouredTexts();
  const QImage before = drawn(468, 60, s);
  s.line = rgbColor(128, 128, 0);
  const QImage after = drawn(468, 60, s);
  EXPECT_EQ(after.pixel(0, 59), qRgb(128, 128, 0));
  // The text pixels are the same after the change, so the line colour repaints only the strip and
  // the texts are drawn over it.
  for (QRgb c : {kRed, kLime, kAqua}) EXPECT_EQ(inkOf(before, c).pixels, inkOf(after, c).pixels);
}

TEST(BannerDrawing, AmpersandIsDrawnAsItIs) {
  BannerSettings s = colouredTexts();
  s.title.clear();
  s.url.clear();
  s.text = "ab";
  const Ink plain = inkOf(drawn(468, 60, s), kRed);
  s.text = "a&b";
  const Ink withAmp = inkOf(drawn(468, 60, s), kRed);
  const TextSize ampWidth = measureText(s.textFont, "&");
  ASSERT_GT(ampWidth.cx, 3);
  // With two pixels of slack, the ink must grow by the ampersand's width, so "&" is drawn as a
  // glyph and is not taken as a mnemonic marker.
  EXPECT_GE(withAmp.right - withAmp.left, plain.right - plain.left + ampWidth.cx - 2);
}

}  // namespace
}  // namespace qm
