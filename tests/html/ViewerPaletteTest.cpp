/*
 * Tests the 256-colour viewer palette and how GIF and JPEG pictures are reduced to it. The
 * viewer's depth class is global state: most tests set it with setViewerDepthClass and put it back
 * to the deep default with std::nullopt, directly or through Depth, so later tests are not
 * affected. Colour JPEGs are checked pixel for pixel against the djpeg and cjpeg command-line
 * tools. At depth 8 the reference is djpeg with the palette as a -map file. At depth 4 it is djpeg
 * with -colors 256. Grey JPEGs keep their own grey ramp at both depths.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <set>

#include "html/images/PictureLoading.h"
#include "platform/BmpFixtures.h"
#include "html/images/ViewerGIF.h"
#include "html/images/ViewerPalette.h"
#include "platform/picture/Jpeg.h"

namespace qm {
namespace {

// The cases bucket bit counts: 1 to 4 give class 4, 5 to 8 give class 8, and 9 or more give class
// 24.
TEST(ViewerPalette, DepthClassFromBitsPerPixel) {
  const struct {
    int bits, depthClass;
  } cases[] = {{1, 4}, {4, 4}, {5, 8}, {8, 8}, {9, 24}, {15, 24}, {16, 24}, {24, 24}, {32, 24}};
  for (const auto &c : cases) EXPECT_EQ(depthClass(c.bits), c.depthClass) << c.bits;
}

// The pinned entries imply that from index 10 a step of 1 raises blue, 6 raises green and 36
// raises red, each from 55 to 115. The static system colours fill indices 0 to 9 and 249 to 255.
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
  // Near-white entries such as index 224 at (255,255,235) stop short of white, so index 255 holds
  // the only pure white.
  EXPECT_EQ(std::count(p.begin(), p.end(), qRgb(255, 255, 255)), 1) << "white only as a static colour";
}

TEST(ViewerPalette, OnlyAnEightBitScreenHasOne) {
  // With no depth set, the class is 24 and there is no palette. Setting 8 creates one, and
  // std::nullopt removes it again.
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
  // The depth is reset before the second decode, so `deep` keeps the file's own colours and the
  // setting does not leak.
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
  // Every pixel of column 0 in the depth-8 frame must be one of the palette's colours.
  for (int y = 0; y < 10; ++y) EXPECT_TRUE(entries.count(eight->Frame(1).Image.pixel(0, y))) << y;
}

// djpeg's picture of JPEG bytes (a PPM or PGM), given its arguments.
QImage djpeg(const std::vector<uint8_t> &jpeg, QStringList args) {
  // `args` is taken by value, so appending -pnm leaves the caller's list alone. With -pnm, djpeg
  // writes a PPM or PGM, which QImage::fromData can read.
  return QImage::fromData(test::runOnFile(QStringLiteral("djpeg"), args << QStringLiteral("-pnm"), jpeg, "in.jpg").out);
}

// The viewer's depth class for as long as it lives.
struct Depth {
  explicit Depth(int depthClass) { setViewerDepthClass(depthClass); }
  // Setting the depth in the constructor and clearing it in the destructor restores the default
  // even when an ASSERT returns early from the test.
  ~Depth() { setViewerDepthClass(std::nullopt); }
};

// A 40x24 picture of many colours, and the same as a one-component JPEG.
QImage colourful() {
  QImage image(40, 24, QImage::Format_RGB888);
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 40; ++x) image.setPixel(x, y, qRgb(x * 6, y * 10, (x * y) % 256));
  return image;
}

std::vector<uint8_t> greyJpegOf(const QImage &image) {
  // This writes a binary PPM header ("P6 40 24 255\n" for the colourful picture) and then raw RGB
  // rows for cjpeg -grayscale. That gives a one-component JPEG.
  QByteArray ppm =
      QByteArray("P6 ") + QByteArray::number(image.width()) + ' ' + QByteArray::number(image.height()) + " 255\n";
  for (int y = 0; y < image.height(); ++y)
    ppm.append(reinterpret_cast<const char *>(image.constScanLine(y)), image.width() * 3);
  const QByteArray bytes = test::runOnFile(QStringLiteral("cjpeg"), {QStringLiteral("-grayscale")},
                                           test::Bytes(ppm.begin(), ppm.end()), "in.ppm")
                               .out;
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// A grey JPEG shows its own grey levels on an 8-bit picture.
void expectOwnGreyRamp(const std::vector<uint8_t> &grey) {
  const QImage greyRef = djpeg(grey, {});
  ASSERT_FALSE(greyRef.isNull());
  LoadedPicture loaded = loadPictureStream(grey, Transparency::None);
  ASSERT_TRUE(loaded.picture);
  const auto &bmp = dynamic_cast<const TBitmap &>(*loaded.picture);
  EXPECT_EQ(bmp.pixelFormat(), PixelFormat::Bit8);
  const QImage &greyImage = bmp.image();
  ASSERT_EQ(greyImage.format(), QImage::Format_Indexed8);
  // At 8 bits the index of each grey pixel equals its grey level. For a grey pixel qGray returns
  // that level: (11v+16v+5v)/32 = v.
  for (int i : {0, 77, 255}) EXPECT_EQ(greyImage.color(i), qRgb(i, i, i)) << "its own grey ramp";
  for (int y = 0; y < greyRef.height(); ++y)
    for (int x = 0; x < greyRef.width(); ++x)
      ASSERT_EQ(greyImage.pixelIndex(x, y), qGray(greyRef.pixel(x, y))) << x << "," << y;
}

// At depth 24 a colour JPEG must match plain djpeg. At depth 8 its colour table must be the
// palette and its pixels must match djpeg -map with the palette.
TEST(ViewerPalette, JpegsAtDepthEightAsLibjpegMapsThem) {
  const std::vector<uint8_t> colour = compressJpeg(colourful());
  const std::vector<uint8_t> grey = greyJpegOf(colourful());
  ASSERT_FALSE(grey.empty());

  // The palette as a colour map file for djpeg.
  const ViewerPalette palette = buildViewerPalette();
  // djpeg -map reads its colours from an image file, so the 256 entries are saved as a 256x1 PPM.
  QImage map(256, 1, QImage::Format_RGB32);
  for (int i = 0; i < 256; ++i) map.setPixel(i, 0, palette[size_t(i)]);
  QTemporaryDir dir;
  const QString mapFile = dir.filePath("palette.ppm");
  ASSERT_TRUE(map.save(mapFile, "PPM"));

  const QImage deep = djpeg(colour, {});
  const QImage mapped = djpeg(colour, {QStringLiteral("-map"), mapFile});
  ASSERT_FALSE(deep.isNull() || mapped.isNull());

  LoadedPicture at24 = loadPictureStream(colour, Transparency::None);
  ASSERT_TRUE(at24.picture);
  const auto &bmp24 = dynamic_cast<const TBitmap &>(*at24.picture);
  EXPECT_EQ(bmp24.pixelFormat(), PixelFormat::Bit24);
  EXPECT_EQ(bmp24.image().convertToFormat(QImage::Format_RGB32), deep.convertToFormat(QImage::Format_RGB32));

  // `eight` lives to the end of the test, so expectOwnGreyRamp below also runs at depth 8.
  Depth eight(8);
  LoadedPicture at8 = loadPictureStream(colour, Transparency::None);
  ASSERT_TRUE(at8.picture);
  const auto &bmp8 = dynamic_cast<const TBitmap &>(*at8.picture);
  EXPECT_EQ(bmp8.pixelFormat(), PixelFormat::Bit8);
  EXPECT_EQ(bmp8.image().colorTable(), QList<QRgb>(palette.begin(), palette.end()));
  EXPECT_EQ(bmp8.image().convertToFormat(QImage::Format_RGB32), mapped.convertToFormat(QImage::Format_RGB32));
  int changed = 0;  // dithering to the palette shows
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 40; ++x) changed += bmp8.image().pixel(x, y) != deep.pixel(x, y);
  // More than 100 of the 960 pixels must differ from the deep decode, so the palette mapping is
  // seen to change colours.
  EXPECT_GT(changed, 100);

  expectOwnGreyRamp(grey);
}

// Below 8 bits there is no viewer palette: libjpeg picks the colours of an
// 8-bit picture itself.
TEST(ViewerPalette, JpegsAtDepthFourTakeColoursLibjpegChooses) {
  const std::vector<uint8_t> colour = compressJpeg(colourful());
  const std::vector<uint8_t> grey = greyJpegOf(colourful());
  ASSERT_FALSE(grey.empty());
  const QImage deep = djpeg(colour, {});
  const QImage quantized = djpeg(colour, {QStringLiteral("-colors"), QStringLiteral("256")});
  ASSERT_FALSE(deep.isNull() || quantized.isNull());
  // The quantized picture must differ from the deep one, or the comparison below would prove
  // nothing.
  ASSERT_NE(quantized.convertToFormat(QImage::Format_RGB32), deep.convertToFormat(QImage::Format_RGB32));

  Depth four(4);
  ASSERT_EQ(viewerPalette(), nullptr);
  // Both the file-loading path and the stream-loading path must give the same 256-colour result
  // that libjpeg chooses. Only the file case writes the JPEG to disk.
  for (const bool fromFile : {false, true}) {
    SCOPED_TRACE(fromFile ? "from a file" : "from a host stream");
    QTemporaryDir dir;
    const QString file = dir.filePath("p.jpg");
    if (fromFile) {
      QFile f(file);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(reinterpret_cast<const char *>(colour.data()), qint64(colour.size()));
    }
    LoadedPicture at4 =
        fromFile ? loadPictureFile(file, Transparency::None) : loadPictureStream(colour, Transparency::None);
    ASSERT_TRUE(at4.picture);
    const auto &bmp4 = dynamic_cast<const TBitmap &>(*at4.picture);
    EXPECT_EQ(bmp4.pixelFormat(), PixelFormat::Bit8);
    EXPECT_EQ(bmp4.image().format(), QImage::Format_Indexed8);
    EXPECT_EQ(bmp4.image().convertToFormat(QImage::Format_RGB32), quantized.convertToFormat(QImage::Format_RGB32));
  }
  // A grey JPEG keeps its own ramp at depth 4 as well.
  expectOwnGreyRamp(grey);
}

}  // namespace
}  // namespace qm
