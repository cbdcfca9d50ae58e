/*
 * Tests how TBitmap encodes. A new bitmap saves as 32-bit bottom-up rows after a 40-byte header,
 * and an empty one as a bare 54-byte file. Each PixelFormat is written as a BMP3 file whose header
 * fields and sizes are checked, and which file, identify and bmptopnm must read as the same
 * pixels. It also checks that an edited loaded bitmap is encoded afresh instead of from its stored
 * bytes, and that format changes, resizes and copies keep the expected pixels.
 */
#include <gtest/gtest.h>

#include <QPainter>

#include "platform/picture/Bitmap.h"
#include "platform/base/Exceptions.h"
#include "tests/platform/BmpFixtures.h"

namespace qm {
namespace {

using test::Bytes;

// Little-endian field at byte offset at; the caller keeps at+3 inside b.
uint32_t le32(const Bytes &b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
uint16_t le16(const Bytes &b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }

TEST(BitmapWrite, DeviceBitmapIs32BitsBottomUpWithAPlainHeader) {
  TBitmap bmp(2, 2);
  QImage &img = bmp.edit();
  img.setPixel(0, 0, qRgb(0x11, 0x22, 0x33));
  img.setPixel(1, 0, qRgb(0x44, 0x55, 0x66));
  img.setPixel(0, 1, qRgb(0x77, 0x88, 0x99));
  img.setPixel(1, 1, qRgb(0xAA, 0xBB, 0xCC));
  // Each row is 2 pixels × 4 bytes = 8, with no padding, so the image size is 16 and the file size
  // is 54 + 16 = 70.
  const Bytes expected = {
      'B',  'M',  70,   0, 0,    0,    0,    0, 0, 0, 54, 0, 0, 0,         // file header
      40,   0,    0,    0, 2,    0,    0,    0, 2, 0, 0,  0, 1, 0, 32, 0,  // size, width, height, planes, bits
      0,    0,    0,    0, 16,   0,    0,    0,                            // BI_RGB, image size
      0,    0,    0,    0, 0,    0,    0,    0, 0, 0, 0,  0, 0, 0, 0,  0,  // resolution, colours
      0x99, 0x88, 0x77, 0, 0xCC, 0xBB, 0xAA, 0,                            // bottom row first
      0x33, 0x22, 0x11, 0, 0x66, 0x55, 0x44, 0};
  EXPECT_EQ(bmp.saveToBytes(), expected);
}

TEST(BitmapWrite, EmptyBitmapIsA54ByteBmpThatReadsBackEmpty) {
  const Bytes expected = {
      'B', 'M', 54, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,         // file header
      40,  0,   0,  0, 0, 0, 0, 0, 0, 0, 0,  0, 1, 0, 32, 0,  // size, width 0, height 0, planes, bits
      0,   0,   0,  0, 0, 0, 0, 0,                            // BI_RGB, image size 0
      0,   0,   0,  0, 0, 0, 0, 0, 0, 0, 0,  0, 0, 0, 0,  0};
  const TBitmap empty;
  ASSERT_EQ(empty.saveToBytes(), expected);
  // A height of 0 saves as the 54-byte header whatever the width, including a negative one.
  for (TBitmap made : {TBitmap(0, 0), TBitmap(-3, 5), TBitmap(4, 4)}) {
    made.setSize(made.width(), 0);
    EXPECT_EQ(made.saveToBytes().size(), 54u);
  }
  Bytes stream = expected;
  // A trailing byte checks that reading the empty file consumes exactly its 54 bytes and replaces
  // the 3×3 picture.
  stream.push_back(0xAB);
  ByteReader in(stream);
  TBitmap back(3, 3);
  back.loadFromStream(in);
  EXPECT_TRUE(back.isEmpty());
  EXPECT_EQ(back.width(), 0);
  EXPECT_EQ(back.height(), 0);
  EXPECT_EQ(in.u8(), 0xAB);
  EXPECT_EQ(back.saveToBytes(), expected);
}

// A picture of a few colours that every format holds exactly (the 16
// standard colours; black and white for 1 bit).
QImage testPicture(bool blackAndWhite) {
  // Pixel (x,y) takes colour (3x+5y) mod 8, or mod 2 for black and white; (1,1) gets 8 mod 8 = 0,
  // black. A width of 7 pads rows at every depth.
  static const QRgb colours[] = {qRgb(0, 0, 0),   qRgb(255, 255, 255), qRgb(255, 0, 0),     qRgb(0, 128, 0),
                                 qRgb(0, 0, 255), qRgb(128, 128, 0),   qRgb(192, 192, 192), qRgb(0, 255, 255)};
  QImage img(7, 3, QImage::Format_RGB32);
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) img.setPixel(x, y, colours[(x * 3 + y * 5) % (blackAndWhite ? 2 : 8)]);
  return img;
}

TEST(BitmapWrite, EveryFormatIsWrittenSoOtherReadersSeeItsPixels) {
  struct Case {
    PixelFormat format;
    int bits;
    uint32_t compression;
    uint32_t tableBytes;
  };
  // Table sizes: 2, 16 and 256 four-byte palette entries, three 4-byte masks for 565 with
  // compression 3, and none at 15 bits or above.
  const Case cases[] = {{PixelFormat::Bit1, 1, 0, 8},    {PixelFormat::Bit4, 4, 0, 64},
                        {PixelFormat::Bit8, 8, 0, 1024}, {PixelFormat::Bit15, 16, 0, 0},
                        {PixelFormat::Bit16, 16, 3, 12}, {PixelFormat::Bit24, 24, 0, 0},
                        {PixelFormat::Bit32, 32, 0, 0},  {PixelFormat::Device, 32, 0, 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.bits);
    TBitmap bmp;
    bmp.assign(testPicture(c.format == PixelFormat::Bit1), c.format);
    const Bytes bytes = bmp.saveToBytes();
    // Rows padded to 4 bytes; 7 pixels at 24 bits give (168+31)/32*4 = 24, and at 1 bit
    // (7+31)/32*4 = 4.
    const uint32_t stride = (7u * uint32_t(c.bits) + 31) / 32 * 4;
    ASSERT_GE(bytes.size(), 54u);
    // Offsets 2, 10, 14, 28, 30 and 34 hold file size, pixel offset, header size, bits per pixel,
    // compression and image size.
    EXPECT_EQ(le32(bytes, 2), bytes.size());
    EXPECT_EQ(le32(bytes, 10), 54 + c.tableBytes);
    EXPECT_EQ(le32(bytes, 14), 40u);
    EXPECT_EQ(le16(bytes, 28), c.bits);
    EXPECT_EQ(le32(bytes, 30), c.compression);
    EXPECT_EQ(le32(bytes, 34), stride * 3);
    EXPECT_EQ(bytes.size(), 54 + c.tableBytes + stride * 3);

    const test::ToolResult file = test::runOnFile("file", {"-b"}, bytes);
    EXPECT_TRUE(file.out.startsWith("PC bitmap, Windows 3.x format, 7 x 3 x " + QByteArray::number(c.bits)))
        << file.out.toStdString();
    const test::ToolResult identify = test::runOnFile("identify", {"-format", "%m %w %h"}, bytes);
    EXPECT_EQ(identify.exitCode, 0) << identify.err.toStdString();
    EXPECT_EQ(identify.out, "BMP3 7 3");
    EXPECT_EQ(test::runOnFile("bmptopnm", {}, bytes).exitCode, 0);

    // bmptopnm ignores bit-field masks in a 40-byte header; ImageMagick reads them.
    const QImage ref = c.format == PixelFormat::Bit16 ? test::magickPixels(bytes) : test::netpbmPixels(bytes);
    const bool fiveBits = c.format == PixelFormat::Bit15 || c.format == PixelFormat::Bit16;
    // 5-bit formats are compared at their stored precision; formats of 8 bits or more must also
    // match the source picture exactly.
    EXPECT_EQ(test::pixelDifference(bmp.image(), ref, fiveBits ? 5 : 8, c.format == PixelFormat::Bit16), "");
    if (!fiveBits) {
      EXPECT_EQ(test::pixelDifference(testPicture(c.format == PixelFormat::Bit1), ref), "");
    }

    ByteReader in(bytes);
    TBitmap back;
    back.loadFromStream(in);
    // Device is written as 32 bits, so it reads back as Bit32.
    EXPECT_EQ(back.pixelFormat(), c.format == PixelFormat::Device ? PixelFormat::Bit32 : c.format);
    EXPECT_EQ(back.image(), bmp.image());
  }
}

TEST(BitmapWrite, AChangedLoadedBitmapIsEncodedAfresh) {
  // 8-bit RLE, 2 x 1: a run of two pixels of colour 1.
  test::BmpFile f;
  f.width = 2;
  f.height = 1;
  f.bits = 8;
  f.compression = 1;
  f.colorsUsed = 2;
  f.table = test::palette(2);
  f.pixels = {0x02, 0x01, 0x00, 0x01};
  f.sizeImage = 4;
  const Bytes original = f.bytes();
  ByteReader in(original);
  TBitmap bmp;
  bmp.loadFromStream(in);
  ASSERT_EQ(bmp.saveToBytes(), original);
  bmp.edit();
  const Bytes fresh = bmp.saveToBytes();
  EXPECT_NE(fresh, original);
  EXPECT_EQ(le32(fresh, 30), 0u);  // plain rows now
  EXPECT_EQ(test::pixelDifference(bmp.image(), test::netpbmPixels(fresh)), "");
  // The run's index 1 survives the re-encode as palette colour 1.
  EXPECT_EQ(bmp.image().pixel(1, 0), test::paletteColor(1));
}

TEST(BitmapWrite, ChangingTheFormatKeepsColoursThatTheFormatHolds) {
  const PixelFormat formats[] = {PixelFormat::Bit4, PixelFormat::Bit8, PixelFormat::Bit24, PixelFormat::Bit32,
                                 PixelFormat::Device};
  for (PixelFormat to : formats) {
    TBitmap bmp;
    bmp.assign(testPicture(false), PixelFormat::Bit24);
    bmp.setPixelFormat(to);
    EXPECT_EQ(bmp.image().format(), TBitmap::qtFormat(to));
    EXPECT_EQ(test::pixelDifference(bmp.image(), testPicture(false)), "") << int(to);
  }
  TBitmap mono;
  mono.assign(testPicture(true), PixelFormat::Bit32);
  mono.setPixelFormat(PixelFormat::Bit1);
  EXPECT_EQ(test::pixelDifference(mono.image(), testPicture(true)), "");
  // An indexed picture of few colours keeps its own palette at 4 bits.
  QImage few(3, 1, QImage::Format_Indexed8);
  few.setColorTable({qRgb(1, 2, 3), qRgb(200, 100, 50), qRgb(9, 99, 199)});
  for (int x = 0; x < 3; ++x) few.setPixel(x, 0, uint(x));
  TBitmap four;
  four.assign(few, PixelFormat::Bit8);
  // With three colours the 4-bit picture keeps these exact entries instead of a fixed palette.
  four.setPixelFormat(PixelFormat::Bit4);
  EXPECT_EQ(test::pixelDifference(four.image(), few), "");
}

TEST(BitmapWrite, ResizingKeepsTheOverlapAndFillsWhite) {
  TBitmap bmp;
  bmp.assign(testPicture(false), PixelFormat::Bit24);
  const QImage before = bmp.image();
  // Grows to 9 columns and cuts to 2 rows; the overlap keeps its pixels and the two new columns
  // are white.
  bmp.setSize(9, 2);
  ASSERT_EQ(bmp.width(), 9);
  ASSERT_EQ(bmp.height(), 2);
  EXPECT_EQ(bmp.pixelFormat(), PixelFormat::Bit24);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 9; ++x)
      EXPECT_EQ(bmp.image().pixel(x, y), x < 7 ? before.pixel(x, y) : qRgb(255, 255, 255)) << x << "," << y;
  // A negative width becomes 0, which leaves the bitmap empty.
  bmp.setSize(-1, 4);
  EXPECT_EQ(bmp.width(), 0);
  EXPECT_TRUE(bmp.isEmpty());
}

TEST(BitmapWrite, CopiesAreDeep) {
  TBitmap a(2, 2, PixelFormat::Bit24);
  // Editing b must leave a at the white a new bitmap starts with, and b keeps a's format.
  TBitmap b = a;
  b.edit().setPixel(0, 0, qRgb(255, 0, 0));
  EXPECT_EQ(a.image().pixel(0, 0), qRgb(255, 255, 255));
  EXPECT_EQ(b.pixelFormat(), PixelFormat::Bit24);
}

}  // namespace
}  // namespace qm
