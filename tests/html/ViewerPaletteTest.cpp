#include <gtest/gtest.h>

#include <QFile>
#include <set>

#include "html/images/ViewerGIF.h"
#include "html/images/ViewerPalette.h"

namespace qm {
namespace {

TEST(ViewerPalette, DepthClassFromBitsPerPixel) {
  const struct {
    int bits, depthClass;
  } cases[] = {{1, 4}, {4, 4}, {5, 8}, {8, 8}, {9, 24}, {15, 24}, {16, 24}, {24, 24}, {32, 24}};
  for (const auto &c : cases) EXPECT_EQ(depthClass(c.bits), c.depthClass) << c.bits;
}

TEST(ViewerPalette, CubeGreysAndStaticColours) {
  const ViewerPalette p = buildViewerPalette();
  EXPECT_EQ(p[10], qRgb(55, 55, 55));
  EXPECT_EQ(p[11], qRgb(55, 55, 115));
  EXPECT_EQ(p[16], qRgb(55, 115, 55));
  EXPECT_EQ(p[46], qRgb(115, 55, 55));
  EXPECT_EQ(p[224], qRgb(255, 255, 235));
  EXPECT_EQ(p[225], qRgb(135, 135, 135));
  EXPECT_EQ(p[248], qRgb(250, 250, 250));
  const auto &system = staticSystemColours();
  for (size_t i = 0; i < 10; ++i) EXPECT_EQ(p[i], system[i]) << i;
  for (size_t i = 249; i < 256; ++i) EXPECT_EQ(p[i], system[i - 236]) << i;
  EXPECT_EQ(p[0], qRgb(0, 0, 0));
  EXPECT_EQ(p[249], qRgb(255, 0, 0));
  EXPECT_EQ(p[255], qRgb(255, 255, 255));
  EXPECT_EQ(std::count(p.begin(), p.end(), qRgb(255, 255, 255)), 1) << "white only as a static colour";
}

TEST(ViewerPalette, OnlyAnEightBitScreenHasOne) {
  EXPECT_EQ(viewerDepthClass(), 24) << "Qt screens are deep";
  EXPECT_EQ(viewerPalette(), nullptr);
  setViewerDepthClass(8);
  ASSERT_NE(viewerPalette(), nullptr);
  EXPECT_EQ((*viewerPalette())[11], qRgb(55, 55, 115));
  setViewerDepthClass(std::nullopt);
  EXPECT_EQ(viewerPalette(), nullptr);
}

TEST(ViewerPalette, GifFramesShowNearestEntriesAtDepthEight) {
  QFile f(QStringLiteral(QM_TEST_FIXTURES "/viewergif/interlaced.gif"));  // row r: grey index r
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  const std::span data(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()));
  bool notAnimated = false;
  setViewerDepthClass(8);
  auto eight = TViewerGIF::CreateGifFromStream(data, notAnimated);
  setViewerDepthClass(std::nullopt);
  auto deep = TViewerGIF::CreateGifFromStream(data, notAnimated);
  ASSERT_TRUE(eight && deep);
  const struct {
    int row;
    QRgb file, shown;
  } rows[] = {{0, qRgb(0, 0, 0), qRgb(0, 0, 0)},
              {4, qRgb(113, 113, 113), qRgb(115, 115, 115)},
              {5, qRgb(142, 142, 142), qRgb(140, 140, 140)},
              {9, qRgb(255, 255, 255), qRgb(255, 255, 255)}};
  for (const auto &r : rows) {
    EXPECT_EQ(deep->Frame(1).Image.pixel(3, r.row), r.file) << r.row;
    EXPECT_EQ(eight->Frame(1).Image.pixel(3, r.row), r.shown) << r.row;
  }
  const ViewerPalette p = buildViewerPalette();
  const std::set<QRgb> entries(p.begin(), p.end());
  for (int y = 0; y < 10; ++y) EXPECT_TRUE(entries.count(eight->Frame(1).Image.pixel(0, y))) << y;
}

}  // namespace
}  // namespace qm
