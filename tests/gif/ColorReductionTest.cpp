#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GifTestSupport.h"
#include "gif/ColorReduction.h"
#include "gif/GIFException.h"
#include "gif/GIFPicture.h"

namespace qm::gif {
namespace {

using test::Bytes;
using R = ReductionMode;

struct RGB {
  int r, g, b;
};

TBitmap row(const std::vector<RGB> &px, int rows = 1) {
  TBitmap bmp(int(px.size()), rows, PixelFormat::Bit24);
  for (int y = 0; y < rows; ++y)
    for (size_t x = 0; x < px.size(); ++x) bmp.edit().setPixel(int(x), y, qRgb(px[x].r, px[x].g, px[x].b));
  return bmp;
}

Bytes indexes(const TBitmap &bmp) {
  Bytes out;
  for (int y = 0; y < bmp.height(); ++y)
    for (int x = 0; x < bmp.width(); ++x) out.push_back(uint8_t(bmp.image().pixelIndex(x, y)));
  return out;
}

Bytes convert(const std::vector<RGB> &px, ReductionMode mode, int dither = 0, int bits = 8, int rows = 1) {
  TBitmap src = row(px, rows);
  return indexes(*ConvertToPaletteBitmap(src, mode, dither, bits));
}

TEST(Reduction, FixedPalettesOnChosenPixels) {
  struct Case {
    const char *what;
    ReductionMode mode;
    std::vector<RGB> px;
    Bytes expected;
    int dither = 0;
  } cases[] = {
      {"cube",
       R::Netscape,
       {{255, 255, 255}, {0, 0, 0}, {25, 25, 25}, {26, 26, 26}, {48, 48, 48}, {128, 128, 128}, {51, 102, 153}},
       {215, 0, 0, 0, 43, 86, 51}},
      {"black and white at the threshold", R::Monochrome, {{255, 64, 113}, {255, 41, 232}}, {0, 1}},
      // The first pixel meets no error yet: 77R + 150G + 29B = 32513 is
      // white, and its error (0, -214, -23) sends 7/16 to the next pixel:
      // (255, 64 - 93, 113 - 9) clamps to (255, 0, 104), 22651, black.
      {"dithered at the threshold", R::Monochrome, {{255, 41, 232}, {255, 64, 113}}, {1, 0}, 1},
      {"greys", R::GrayScale, {{0, 0, 255}, {255, 255, 255}, {0, 0, 0}}, {28, 255, 0}},
      {"four greys", R::FourGrays, {{100, 100, 100}, {200, 200, 200}, {255, 255, 255}, {10, 0, 0}}, {1, 2, 3, 0}},
      {"stock", R::Stock, {{255, 0, 0}, {128, 0, 0}, {0, 0, 0}, {250, 250, 250}, {0, 0, 120}}, {13, 1, 0, 19, 4}},
      {"halftone", R::Halftone, {{0, 0, 0}, {255, 255, 255}, {51, 0, 0}}, {0, 225, 46}},
  };
  for (const auto &c : cases) EXPECT_EQ(convert(c.px, c.mode, c.dither), c.expected) << c.what;
}

TEST(Reduction, PalettesOfTheModes) {
  const TPalette cube = CubePalette();
  ASSERT_EQ(cube.size(), 216);
  EXPECT_EQ(cube[0], qRgb(0, 0, 0));
  EXPECT_EQ(cube[1 * 36 + 2 * 6 + 3], qRgb(51, 102, 153));
  EXPECT_EQ(cube[215], qRgb(255, 255, 255));
  const TPalette stock = StockPalette();
  ASSERT_EQ(stock.size(), 20);
  EXPECT_EQ(stock[8], qRgb(0xC0, 0xDC, 0xC0));
  EXPECT_EQ(stock[11], qRgb(0xA0, 0xA0, 0xA4));
  EXPECT_EQ(HalftonePalette().size(), 256);
  TBitmap src = row({{1, 2, 3}});
  EXPECT_EQ(ConvertToPaletteBitmap(src, R::GrayScale, 0, 8)->image().colorTable()[77], qRgb(77, 77, 77));
  EXPECT_EQ(ConvertToPaletteBitmap(src, R::FourGrays, 0, 8)->image().colorTable(),
            (TPalette{qRgb(0, 0, 0), qRgb(128, 128, 128), qRgb(192, 192, 192), qRgb(255, 255, 255)}));
}

TEST(Reduction, FastLookupRemembersTheFirstAnswerPerCell) {
  // Entry 1 cannot claim the cell that entry 0 already seeded.
  TFastColorLookup seeded(TPalette{qRgb(0, 0, 0), qRgb(6, 6, 6)});
  EXPECT_EQ(seeded.lookup(6, 6, 6).index, 0);
  // (8..15) share a cell: whoever comes first decides for the rest.
  TFastColorLookup a(TPalette{qRgb(0, 0, 0), qRgb(20, 20, 20)});
  EXPECT_EQ(a.lookup(8, 8, 8).index, 0);
  EXPECT_EQ(a.lookup(15, 15, 15).index, 0);
  TFastColorLookup b(TPalette{qRgb(0, 0, 0), qRgb(20, 20, 20)});
  EXPECT_EQ(b.lookup(15, 15, 15).index, 1);
  EXPECT_EQ(b.lookup(8, 8, 8).index, 1);
  // Ties go to the lower index.
  TFastColorLookup tie(TPalette{qRgb(100, 0, 0), qRgb(0, 0, 0), qRgb(0, 0, 100)});
  EXPECT_EQ(tie.lookup(50, 0, 50).index, 0);
}

TEST(Reduction, FloydSteinbergVectors) {
  // Serpentine walk: the second row runs right to left.
  EXPECT_EQ(convert({{128, 128, 128}, {128, 128, 128}, {128, 128, 128}, {128, 128, 128}}, R::Monochrome, 1, 8, 2),
            (Bytes{1, 0, 1, 0, 0, 1, 0, 1}));
  // Error quotients truncate toward zero (flooring would give 0 7 37).
  EXPECT_EQ(convert({{26, 46, 22}, {25, 28, 50}, {47, 48, 46}}, R::Netscape, 1), (Bytes{0, 7, 43}));
  // A colour on the palette spreads no error.
  EXPECT_EQ(convert(std::vector<RGB>(5, {51, 102, 153}), R::Netscape, 1, 8, 3), Bytes(15, 51));
}

TEST(Reduction, OctreeModes) {
  // Two reds that differ in the last bit share a level-7 node; reducing
  // the newest level-7 node (blue's) gains nothing, the reds' node merges.
  TBitmap src = row({{255, 0, 0}, {254, 0, 0}, {0, 0, 255}});
  auto two = ConvertToPaletteBitmap(src, R::Quantize, 0, 1);
  EXPECT_EQ(two->image().colorTable(), (TPalette{qRgb(0, 0, 255), qRgb(254, 0, 0)}));
  EXPECT_EQ(indexes(*two), (Bytes{1, 1, 0}));

  TBitmap three = row({{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 0, 0}});
  auto full = ConvertToPaletteBitmap(three, R::QuantizeWithStock, 0, 8);
  const TPalette pal = full->image().colorTable();
  ASSERT_EQ(pal.size(), 256);
  const TPalette stock = StockPalette();
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(pal[i], stock[i]) << i;
    EXPECT_EQ(pal[246 + i], stock[10 + i]) << i;
  }
  // Depth first, children in index order: blue (1), green (2), red (4).
  EXPECT_EQ(pal[10], qRgb(0, 0, 255));
  EXPECT_EQ(pal[11], qRgb(0, 255, 0));
  EXPECT_EQ(pal[12], qRgb(255, 0, 0));
  EXPECT_EQ(pal[13], qRgb(0, 0, 0));
  // The quantized entries seed their cells before the stock copies (249,
  // 250, 252) of the same colours: the lower index wins.
  EXPECT_EQ(indexes(*full), (Bytes{12, 11, 10, 12}));
}

TEST(Reduction, SourceBecomes24BitAndBadOptionsFail) {
  TBitmap src(3, 2, PixelFormat::Bit32);
  ConvertToPaletteBitmap(src, R::Netscape, 0, 8);
  EXPECT_EQ(src.pixelFormat(), PixelFormat::Bit24);
  TBitmap copySrc(3, 2, PixelFormat::Bit32);
  auto copy = ConvertToPaletteBitmap(copySrc, R::None, 0, 8);
  EXPECT_EQ(copy->pixelFormat(), PixelFormat::Bit24);
  for (auto [mode, dither, bits] :
       {std::tuple{R(9), 0, 8}, {R::Netscape, 2, 8}, {R::Quantize, 0, 0}, {R::Quantize, 0, 9}, {R(255), 0, 8}}) {
    try {
      ConvertToPaletteBitmap(src, mode, dither, bits);
      ADD_FAILURE() << int(mode) << " " << dither << " " << bits;
    } catch (const GIFException &e) {
      EXPECT_EQ(e.message(), "Invalid color reduction option");
    }
  }
  // Through a picture: a bad option fails the conversion, nothing is saved.
  TGIFPicture pic;
  pic.Reduction = R(12);
  TBitmap bmp(2, 2, PixelFormat::Bit24);
  EXPECT_THROW(pic.copyFrom(bmp), GIFException);
}

TEST(Reduction, DitheredRenderingOfCubeColoursKeepsTheIndexes) {
  TBitmap src = row({{0, 0, 0}, {51, 102, 153}, {255, 255, 255}, {204, 0, 51}}, 3);
  TGIFPicture pic;
  pic.copyFrom(src);
  pic.DrawOptions.setFlag(DrawOption::Dither).setFlag(DrawOption::DitherOnPaletteOnly, false);
  ASSERT_TRUE(pic.ditherRendering());
  const TBitmap *bmp = pic.images().frames(0).bitmap();
  ASSERT_TRUE(bmp);
  EXPECT_EQ(bmp->image().colorTable(), CubePalette());
  EXPECT_EQ(indexes(*bmp), pic.images().frames(0).data());
  EXPECT_EQ(pic.images().frames(0).data()[1], 51);
}

}  // namespace
}  // namespace qm::gif
