/*
 * Checks a GIF picture and its frames from both directions: bitmaps of several pixel formats are
 * copied in and saved, and the written bytes are compared with hand-computed GIF headers and
 * colour maps; hand-built byte streams are loaded to test the pixel-count limits, truncated data
 * and the warnings raised. Most checks follow one path: build or load a TGIFPicture, save it
 * through a ByteWriter, then read the bytes back with ByteReader and inspect frame 0's indexes.
 * Drawing tests paint into QImage canvases through QPainter. The last tests cover progress
 * callbacks, the format registry and the clipboard.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QPainter>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "GifTestSupport.h"
#include "gif/GIFDecoder.h"
#include "gif/GIFEncoder.h"
#include "gif/GIFException.h"
#include "gif/GIFPicture.h"
#include "platform/picture/PictureFormats.h"
#include "support/ChildProcess.h"
#include "support/MemoryLimits.h"

namespace qm::gif {
namespace {

using test::Bytes;

// Runs f and returns the message of a thrown Exception, or an empty string when nothing is thrown,
// so expected errors compare as strings and "" means success; exceptions of other types still
// propagate.
std::string messageOf(const std::function<void()> &f) {
  try {
    f();
  } catch (const Exception &e) {
    return e.message().toStdString();
  }
  return "";
}

// Serialises the whole picture into an in-memory writer and returns its bytes.
Bytes save(TGIFPicture &pic) {
  ByteWriter out;
  pic.saveToStream(out);
  return out.take();
}

// The pixels of frame 0 of a file, read with our reader.
Bytes framePixels(const Bytes &file) {
  // A fresh picture is loaded, so the indexes come from the decoder, not from the frame that was
  // saved.
  TGIFPicture pic;
  ByteReader in(file);
  pic.loadFromStream(in);
  return pic.images().frames(0).data();
}

// Fills a 32-bit bitmap with channels that vary independently by x, y and their product, then
// converts it to `format`; e.g. pixel (3, 1) is (111, 53, 33).
TBitmap gradient(int w, int h, PixelFormat format) {
  TBitmap bmp(w, h, PixelFormat::Bit32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) bmp.edit().setPixel(x, y, qRgb((x * 37) % 256, (y * 53) % 256, (x * y * 11) % 256));
  bmp.setPixelFormat(format);
  return bmp;
}

// A true-colour bitmap is reduced to a fixed 6x6x6 colour cube, so the file start is predictable:
// screen 120 x 28 (0x78, 0x1C), a local map flagged 0x87 for 2^(7+1) = 256 entries, the 216 cube
// entries in steps of 51, then 40 unused entries as 120 zero bytes before the LZW code size 8.
TEST(Picture, TrueColourBitmapSavesAsTheCubeByteForByte) {
  for (PixelFormat format : {PixelFormat::Bit24, PixelFormat::Bit32}) {
    TBitmap bmp = gradient(120, 28, format);
    TGIFPicture pic;
    pic.copyFrom(bmp);
    // copyFrom converts a non-const source bitmap to 24 bits in place, whichever of the two
    // formats it started with.
    EXPECT_EQ(bmp.pixelFormat(), PixelFormat::Bit24);
    const Bytes file = save(pic);
    Bytes expected = {'G',  'I',  'F',  '8',  '7',  'a',  0x78, 0x00, 0x1C, 0x00, 0x77, 0x00,
                      0x00, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x78, 0x00, 0x1C, 0x00, 0x87};
    for (int r = 0; r < 6; ++r)
      for (int g = 0; g < 6; ++g)
        for (int b = 0; b < 6; ++b)
          expected.insert(expected.end(), {uint8_t(51 * r), uint8_t(51 * g), uint8_t(51 * b)});
    expected.insert(expected.end(), 120, 0);
    expected.push_back(0x08);
    ASSERT_GT(file.size(), expected.size());
    // Only the prefix is compared byte for byte; the compressed data after it is checked by
    // decoding instead.
    EXPECT_EQ(Bytes(file.begin(), file.begin() + ptrdiff_t(expected.size())), expected);
    // The trailer byte 0x3B ends the saved file.
    EXPECT_EQ(file.back(), 0x3B);
    // Each pixel is its cube cell by (v + 3) / 51 per channel.
    const Bytes px = framePixels(file);
    ASSERT_EQ(px.size(), 120u * 28u);
    for (int y = 0; y < 28; ++y)
      for (int x = 0; x < 120; ++x) {
        const int r = (x * 37) % 256, g = (y * 53) % 256, b = (x * y * 11) % 256;
        // Worked example: pixel (3, 1) is (111, 53, 33); (114/51, 56/51, 36/51) = (2, 1, 0), so
        // its index is 2*36 + 1*6 + 0 = 78.
        ASSERT_EQ(px[size_t(y * 120 + x)], (r + 3) / 51 * 36 + (g + 3) / 51 * 6 + (b + 3) / 51) << x << "," << y;
      }
  }
}

// Indexed bitmaps keep their own map size and indexes; the 4-bit and 1-bit sources end up with one
// index per byte, the same frame layout as 8-bit.
TEST(Frame, PaletteBitmapsKeepTheirPaletteAndPixels) {
  // 8-bit with 16 entries.
  QImage img8(5, 3, QImage::Format_Indexed8);
  QList<QRgb> table;
  for (int i = 0; i < 16; ++i) table.append(qRgb(i * 16, 255 - i, i));
  img8.setColorTable(table);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) img8.setPixel(x, y, uint(x * 3 + y));
  TBitmap bmp8;
  bmp8.assign(img8, PixelFormat::Bit8);
  TGIFPicture pic;
  pic.copyFrom(bmp8);
  const Bytes file = save(pic);
  // Byte 22 is the image descriptor's packed field (6 signature bytes, 7 screen bytes, then 0x2C
  // and 8 position and size bytes); 0x83 means a local map of 2^(3+1) = 16 entries.
  EXPECT_EQ(file[22], 0x83);
  EXPECT_EQ(file[23 + 16 * 3], 0x04);  // code size after the 16-entry map
  // Entry 1 starts at byte 26, and its red is 1 * 16.
  EXPECT_EQ(file[23 + 3], 16);
  EXPECT_EQ(pic.images().frames(0).colorMap().count(), 16);
  // Indexes are row-major: row 0 holds x*3 for x = 0..4, i.e. 0, 3, 6, 9, 12; row 1 adds 1 to
  // each.
  EXPECT_EQ(framePixels(file), (Bytes{0, 3, 6, 9, 12, 1, 4, 7, 10, 13, 2, 5, 8, 11, 14}));

  // 4-bit: one index a byte, values below 16.
  TBitmap bmp4;
  bmp4.assign(img8, PixelFormat::Bit4);
  TGIFPicture pic4;
  pic4.copyFrom(bmp4);
  EXPECT_EQ(pic4.images().frames(0).data(), pic.images().frames(0).data());
  // The 4-bit copy saves exactly like the 8-bit one, map included.
  EXPECT_EQ(save(pic4), file);

  // 1-bit, most significant bit first.
  QImage mono(10, 2, QImage::Format_Mono);
  mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
  mono.fill(0);
  for (int x : {0, 2, 3, 9}) mono.setPixel(x, 0, 1);
  mono.setPixel(8, 1, 1);
  TBitmap bmp1;
  bmp1.assign(mono, PixelFormat::Bit1);
  TGIFPicture pic1;
  pic1.copyFrom(bmp1);
  // Row 0 has set bits at x = 0, 2, 3, 9 and row 1 at x = 8, unpacked into 10 bytes per row.
  EXPECT_EQ(pic1.images().frames(0).data(), (Bytes{1, 0, 1, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0}));
  // Entry 1 keeps the mono table's white.
  EXPECT_EQ(pic1.images().frames(0).colorMap().colors(1), 0xFFFFFFu);
}

// Bitmaps without a palette get a map built from their pixels in the order colours are first met,
// padded to a power of two and capped at 256 entries.
TEST(Frame, DeviceBitmapsListColoursInOrderOfFirstAppearance) {
  TBitmap one(3, 2);
  one.edit().fill(Qt::white);
  TGIFPicture pic;
  pic.copyFrom(one);
  const Bytes file = save(pic);
  // One white colour gives packed 0x80, a 2-entry map: white, then a zero-filled pad entry,
  // followed by code size 2, the smallest GIF allows.
  const Bytes head = {'G', 'I', 'F', '8', '7', 'a', 3, 0,    2,    0,    0x00, 0, 0, 0x2C, 0,
                      0,   0,   0,   3,   0,   2,   0, 0x80, 0xFF, 0xFF, 0xFF, 0, 0, 0,    0x02};
  EXPECT_EQ(Bytes(file.begin(), file.begin() + ptrdiff_t(head.size())), head);

  TBitmap many(16, 17);
  for (int i = 0; i < 16 * 17; ++i)
    many.edit().setPixel(i % 16, i / 16, qRgb(i < 256 ? i : 0, i < 256 ? 0 : i - 255, 7));
  TGIFPicture overflow;
  EXPECT_EQ(messageOf([&] { overflow.copyFrom(many); }), "Color table overflow");
  TBitmap exact(16, 16);
  // Exactly 256 distinct colours fit; each appears once in scan order, so pixel i gets index i and
  // entry 0 has red 255.
  for (int i = 0; i < 256; ++i) exact.edit().setPixel(i % 16, i / 16, qRgb(255 - i, 0, 7));
  TGIFPicture ok;
  ok.copyFrom(exact);
  const auto &map = ok.images().frames(0).colorMap();
  ASSERT_EQ(map.count(), 256);
  EXPECT_EQ(map.red(0), 255);
  EXPECT_EQ(map.red(255), 0);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(ok.images().frames(0).data()[size_t(i)], i);
}

// GIF stores each dimension in 16 bits, so 70000 is refused both for a frame and for the screen;
// the screen also may not shrink below a frame it holds.
TEST(Frame, OversizedBitmapsAndScreensAreRefused) {
  TGIFPicture pic;
  TBitmap wide(70000, 1);
  EXPECT_EQ(messageOf([&] { pic.copyFrom(wide); }), "Image dimension out of range");
  TBitmap small(2, 2);
  pic.copyFrom(small);
  EXPECT_EQ(messageOf([&] { pic.setWidth(70000); }), "Image dimension out of range");
  // The 2 x 2 frame from the previous copy sets the lower bound for both screen dimensions.
  EXPECT_EQ(messageOf([&] { pic.setWidth(1); }), "Image width too small for contained frames");
  EXPECT_EQ(messageOf([&] { pic.setHeight(1); }), "Image height too small for contained frames");
  // The failed setters left the width unchanged.
  EXPECT_EQ(pic.width(), 2);
  pic.setWidth(9);
  EXPECT_EQ(pic.width(), 9);
  // A frame of 65535 x 65535 announced with a few bytes of data.
  Bytes f = {'G', 'I', 'F', '8',  '9',  'a',  0xFF, 0xFF, 0xFF, 0xFF, 0,    0,    0,    0x2C, 0,
             0,   0,   0,   0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x08, 0x02, 0x00, 0x01, 0x00, 0x3B};
  TGIFPicture huge;
  ByteReader in(f);
  // The frame's 65535 x 65535 is refused before any pixel data is read.
  EXPECT_EQ(messageOf([&] { huge.loadFromStream(in); }), "Image is too large");
  f[18] = 0x00;
  f[19] = 0x10;  // 4096 x 65535: under the frame limit, far beyond what 29 bytes pay for
  ByteReader in2(f);
  // This time the refusal comes from the stream's pixel budget: 4096 * 65535 is about 268 M
  // pixels.
  EXPECT_EQ(messageOf([&] { huge.loadFromStream(in2); }), "Image is too large");
}

// `count` frames of w x h, each carrying one pixel of data (index 1) at its
// start, after a global map of four colours; a transparent index when >= 0.
Bytes framesWithOnePixel(int count, int w, int h, int transparent = -1) {
  // Header 6 + screen 7 + map 12 = 25 bytes, the offset paddedOversizedFrames inserts at; flags
  // 0x81 declare a global map of 2^(1+1) = 4 entries.
  Bytes f = {'G', 'I', 'F', '8', '9', 'a'};
  test::put16(f, w);
  test::put16(f, h);
  f.insert(f.end(), {0x81, 0, 0, 0, 0, 0, 9, 9, 9, 1, 1, 1, 2, 2, 2});
  // Code size 2 makes 4 the clear code and 5 the end code, with a single index 1 between them, so
  // each frame decodes one pixel; the result is 5 bytes: code size, length 2, two data bytes,
  // terminator.
  const Bytes data = test::packCodes(2, {{4, 3}, {1, 3}, {5, 3}});
  for (int i = 0; i < count; ++i) {
    // A graphic control extension with flags 1 (transparency on) and the given transparent index.
    if (transparent >= 0) f.insert(f.end(), {0x21, 0xF9, 4, 1, 0, 0, uint8_t(transparent), 0});
    f.insert(f.end(), {0x2C, 0, 0, 0, 0});
    test::put16(f, w);
    test::put16(f, h);
    f.push_back(0);
    f.insert(f.end(), data.begin(), data.end());
  }
  f.push_back(0x3B);
  return f;
}

TEST(Picture, FramesTogetherHoldNoMorePixelsThanTheStreamPaysFor) {
  // 4 M pixels are free, then 1024 a byte: four frames of 1 M pixels and
  // their hundred bytes fit, five do not.
  struct Case {
    // Number of 1024 x 1024 frames in the stream.
    int frames;
    // Expected error message; "" means the load must succeed.
    const char *error;
  } cases[] = {{4, ""}, {5, "Image is too large"}, {2000, "Image is too large"}};
  for (const Case &c : cases) {
    // Each frame adds 15 bytes, so four frames make 86 bytes and five 101: four million pixels are
    // free, but the fifth million would need about 1024 more bytes.
    const Bytes file = framesWithOnePixel(c.frames, 1024, 1024);
    ASSERT_LT(file.size(), 64000u);
    TGIFPicture pic;
    ByteReader in(file);
    EXPECT_EQ(messageOf([&] { pic.loadFromStream(in); }), c.error) << c.frames;
    if (!*c.error) {
      ASSERT_EQ(pic.images().count(), size_t(c.frames));
      // Frame 3 holds its decoded pixel 1 at the start and the fill value 0 at its last pixel.
      EXPECT_EQ(pic.images().frames(3).data()[0], 1);
      EXPECT_EQ(pic.images().frames(3).data()[1024 * 1024 - 1], 0);
    }
  }
  // The budget is the stream's: a picture built from bitmaps has none.
  TGIFPicture built;
  // 4096 * 4097 pixels, about 16.8 M, is far over the free allowance yet accepted, since no stream
  // was read.
  TBitmap big(4096, 4097, PixelFormat::Bit8);
  built.copyFrom(big);
  EXPECT_EQ(built.images().frames(0).data().size(), 4096u * 4097u);
}

// Ten frames of 7300 x 7300, one pixel of data each, behind a comment long
// enough that the stream's size would pay for all of them: 533 M pixels
// from 666 KB.
Bytes paddedOversizedFrames() {
  // 10 * 7300 * 7300 = 532,900,000 pixels.
  Bytes f = framesWithOnePixel(10, 7300, 7300);
  Bytes comment = {0x21, 0xFE};
  // 2600 sub-blocks of 255 bytes, each with its length byte, add 665,600 bytes; a comment
  // extension carries no pixels, so the size grows while the pixel demand does not.
  for (int i = 0; i < 2600; ++i) {
    comment.push_back(255);
    comment.insert(comment.end(), 255, 'c');
  }
  comment.push_back(0);
  f.insert(f.begin() + 25, comment.begin(), comment.end());  // after the global map
  return f;
}

TEST(Picture, APaddedStreamBuysNoMoreThanThePicturesBudget) {
  // The child's address-space bound is what shows memory stays low; without it the test is
  // skipped.
  if (!::qm::test::kAddressSpaceBounds) GTEST_SKIP() << "no address-space bound under the sanitizer";
  const Bytes file = paddedOversizedFrames();
  // Precondition: the stream budget alone would not refuse this load, so a refusal must come from
  // the picture's own budget.
  ASSERT_GE(kFreeLoadPixels + kLoadPixelsPerByte * int64_t(file.size()), int64_t(10) * 7300 * 7300)
      << "the stream's size alone pays for every frame";
  // Refused before the frames' pixels outgrow 256 MB, not after 533 MB.
  const int code = ::qm::test::exitCodeInChild([&] {
    // Exit code 2 flags a child that could not bound its memory, 1 a wrong or missing error, 0
    // success; the parent expects 0.
    if (!::qm::test::boundAddressSpaceGrowth(size_t(256) << 20)) return 2;
    TGIFPicture pic;
    ByteReader in(file);
    return messageOf([&] { pic.loadFromStream(in); }) == "Image is too large" ? 0 : 1;
  });
  EXPECT_EQ(code, 0);
}

TEST(Picture, ALoadedScreenIsComposedOnlyWithinTheStreamsBudget) {
  // One pixel inside an 8000 x 8000 screen (under the composing limit):
  // composing it would cost 256 MB for a file of a few dozen bytes.
  Bytes f = framesWithOnePixel(1, 1, 1);
  // Bytes 6-9 are the screen width and height; 0x1F40 = 8000 in both, i.e. 64 M pixels, 256 MB at
  // four bytes each.
  f[6] = f[8] = 0x40;
  f[7] = f[9] = 0x1F;
  TGIFPicture pic;
  ByteReader in(f);
  // Loading succeeds because the one frame is 1 x 1; only composing the screen costs memory.
  pic.loadFromStream(in);
  ASSERT_EQ(pic.width(), 8000);
  EXPECT_EQ(messageOf([&] { pic.bitmap(); }), "Image is too large");
  f[6] = f[8] = 0;
  f[7] = f[9] = 0x08;  // 2048 x 2048 is within the free pixels
  TGIFPicture fits;
  ByteReader in2(f);
  fits.loadFromStream(in2);
  // bitmap() composes a screen-sized bitmap and returns it as a pointer.
  ASSERT_NE(fits.bitmap(), nullptr);
  EXPECT_EQ(fits.bitmap()->width(), 2048);
}

TEST(Frame, DataThatEndsEarlyLeavesTheFillValue) {
  // A 200 x 200 frame whose data stops after its first pixel, and one whose
  // data stops before its code-size byte: both load; the missing pixels
  // take the transparent index (3) or 0.
  struct Case {
    const char *what;
    size_t cut;  // bytes of the frame's data kept
    int transparent;
    std::vector<std::string> warnings;
    int first, fill;
  } cases[] = {
      {"cut inside a sub-block", 3, -1, {"Premature end of data"}, 1, 0},
      {"cut inside a sub-block, transparent", 3, 3, {"Premature end of data"}, 1, 3},
      {"cut before the code size", 0, -1, {}, 0, 0},
      {"cut before the code size, transparent", 0, 3, {}, 3, 3},
  };
  for (const Case &c : cases) {
    Bytes f = framesWithOnePixel(1, 200, 200, c.transparent);
    const size_t data = f.size() - 1 - 5;  // the frame's data: code size, count, 2 bytes, 0
    // cut 3 keeps the code size, the length byte and the first data byte; cut 0 keeps none of the
    // frame's data.
    f.resize(data + c.cut);
    if (c.cut > 0) f[data + 1] = 5;  // the sub-block claims more than is there
    TGIFPicture pic;
    std::vector<std::string> warnings;
    pic.OnWarning = [&](const void *, int, const std::string &m) { warnings.push_back(m); };
    ByteReader in(f);
    pic.loadFromStream(in);
    ASSERT_EQ(pic.images().count(), 1u) << c.what;
    const Bytes &px = pic.images().frames(0).data();
    ASSERT_EQ(px.size(), 40000u) << c.what;
    // The first data byte holds the clear code and index 1 in its low 6 bits, so one pixel decodes
    // before the data runs out; with nothing read, pixel 0 is fill too.
    EXPECT_EQ(px[0], c.first) << c.what;
    EXPECT_EQ(std::count(px.begin() + 1, px.end(), c.fill), 39999) << c.what;
    // Running out inside a sub-block warns, but data that stops before the code size loads
    // silently.
    EXPECT_EQ(warnings, c.warnings) << c.what;
  }
}

TEST(Picture, AHugeScreenAroundATinyFrameIsRefusedWhenComposed) {
  // 2 x 1 pixels of data inside a 32767 x 65535 logical screen.
  Bytes f = test::wrapFrame(2, 1, 1, false, test::packCodes(2, {{4, 3}, {0, 3}, {1, 3}, {5, 3}}));
  // Screen width 0x7FFF = 32767 and height 0xFFFF = 65535, about 2.1 G pixels.
  f[6] = 0xFF;
  f[7] = 0x7F;
  f[8] = 0xFF;
  f[9] = 0xFF;
  TGIFPicture pic;
  ByteReader in(f);
  pic.loadFromStream(in);
  ASSERT_EQ(pic.width(), 32767);
  EXPECT_EQ(messageOf([&] { pic.bitmap(); }), "Image is too large");
  // A still picture draws its frame without composing the screen.
  QImage canvas(4, 4, QImage::Format_RGB32);
  QPainter painter(&canvas);
  EXPECT_NO_THROW(pic.draw(painter, QRect(0, 0, 4, 4)));
}

// copyFrom warns of the too-small width, then height, then of the frame exceeding the screen, and
// still ends with a 4 x 3 screen.
TEST(Picture, AssigningABitmapWarnsInOrder) {
  TGIFPicture pic;
  std::vector<std::string> warnings;
  std::vector<const void *> senders;
  pic.OnWarning = [&](const void *s, int severity, const std::string &m) {
    EXPECT_EQ(severity, 1);
    warnings.push_back(m);
    senders.push_back(s);
  };
  TBitmap bmp(4, 3);
  pic.copyFrom(bmp);
  EXPECT_EQ(warnings, (std::vector<std::string>{"Image width too small for contained frames",
                                                "Image height too small for contained frames",
                                                "Image exceeds Logical Screen size"}));
  // The third warning is sent by the frame object itself.
  EXPECT_EQ(senders[2], &pic.images().frames(0));
  EXPECT_EQ(pic.width(), 4);
  EXPECT_EQ(pic.height(), 3);
}

TEST(Picture, PaletteWithoutAnyMapFailsInsteadOfRecursing) {
  // Flags 0 in both the screen and the descriptor declare no map at all, yet the frame loads; only
  // asking for colours fails.
  Bytes f = {'G', 'I', 'F', '8', '7', 'a', 1, 0, 1, 0, 0, 0, 0, 0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0x00};
  const Bytes data = test::packCodes(2, {{4, 3}, {1, 3}, {5, 3}});
  f.insert(f.end(), data.begin(), data.end());
  f.push_back(0x3B);
  TGIFPicture pic;
  ByteReader in(f);
  pic.loadFromStream(in);
  EXPECT_EQ(messageOf([&] { pic.palette(); }), "No global or local color table defined");
  EXPECT_EQ(messageOf([&] { pic.images().frames(0).bitmap(); }), "No global or local color table defined");
}

TEST(Picture, CopyTakesOptionsButKeepsCompression) {
  TGIFPicture src;
  TBitmap bmp(3, 3);
  src.copyFrom(bmp);
  src.DrawOptions = DrawOption::Transparent | DrawOption::Tile;
  src.Reduction = ReductionMode::FourGrays;
  src.Compression = 1;
  src.ReductionBits = 4;
  TGIFPicture dst;
  dst.copyFrom(src);
  EXPECT_EQ(dst.DrawOptions, DrawOption::Transparent | DrawOption::Tile);
  EXPECT_EQ(dst.Reduction, ReductionMode::FourGrays);
  // Compression is not copied and ReductionBits comes back as 8, while drawing and reduction
  // options carry over.
  EXPECT_EQ(dst.Compression, 0);
  EXPECT_EQ(dst.ReductionBits, 8);
  // The right side sets src's Compression to 0 before saving, so both files are written with the
  // same compression.
  EXPECT_EQ(save(dst), [&] {
    src.Compression = 0;
    return save(src);
  }());
}

TEST(Picture, ProgressOnSaveAndFailedSaveKeepsTheOldFile) {
  TGIFPicture pic;
  TBitmap a(2, 2), b(3, 1);
  pic.copyFrom(a);
  pic.addFrame(b);
  std::vector<std::pair<int, int>> reports;
  pic.OnProgress = [&](const void *, ProgressStage stage, int percent, const std::string &m) {
    EXPECT_EQ(m, "Saving...");
    reports.emplace_back(int(stage), percent);
  };
  save(pic);
  // Two frames give progress 50 then 100 while writing, between a start report (0, 0) and an end
  // report (2, 100).
  EXPECT_EQ(reports, (std::vector<std::pair<int, int>>{{0, 0}, {1, 50}, {1, 100}, {2, 100}}));

  QTemporaryDir dir;
  const QString path = dir.filePath("old.gif");
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("old contents");
  }
  // A 3-colour map and a pixel of value 3.
  pic.images().frames(0).data()[0] = 200;
  reports.clear();
  // Index 200 lies outside the frame's map, so the saver throws this message.
  EXPECT_EQ(messageOf([&] { pic.saveToFile(path); }), "Color not in color table");
  // A failed save ends with stage 2 at 0 percent.
  EXPECT_EQ(reports.back(), std::make_pair(2, 0));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // The existing file is untouched, so the target is not truncated before the save fails.
  EXPECT_EQ(f.readAll(), QByteArray("old contents"));
}

TEST(Picture, ProgressOnLoadEndsAtZeroAfterAFailure) {
  TGIFPicture src;
  TBitmap a(2, 2), b(3, 1);
  src.copyFrom(a);
  src.addFrame(b);
  const Bytes file = save(src);
  TGIFPicture pic;
  std::vector<std::pair<int, int>> reports;
  pic.OnProgress = [&](const void *, ProgressStage stage, int percent, const std::string &m) {
    EXPECT_EQ(m, "Loading...");
    reports.emplace_back(int(stage), percent);
  };
  ByteReader in(file);
  pic.loadFromStream(in);
  // Load reports: start, one per frame with its byte position as a rounded percentage, then the
  // end.
  ASSERT_EQ(reports.size(), 4u);
  EXPECT_EQ(reports.front(), std::make_pair(0, 0));
  EXPECT_EQ(reports[1].first, 1);
  EXPECT_LT(reports[1].second, reports[2].second);
  // The second frame ends one byte before the end (the trailer).
  EXPECT_EQ(reports[2].second,
            int(static_cast<double>(file.size() - 1) * 100.0 / static_cast<double>(file.size()) + 0.5));
  EXPECT_EQ(reports.back(), std::make_pair(2, 100));
  reports.clear();
  // Eight bytes stop inside the screen descriptor, so the load throws; progress jumps from start
  // straight to (2, 0) with no frame reports.
  ByteReader cut(std::span<const uint8_t>(file).first(8));
  EXPECT_THROW(pic.loadFromStream(cut), GIFException);
  EXPECT_EQ(reports, (std::vector<std::pair<int, int>>{{0, 0}, {2, 0}}));
}

TEST(Frame, SavingRulesForEmptyAndInterlacedFrames) {
  // An interlaced frame with a local map is written plainly.
  const Bytes px = {0, 1, 2, 3, 3, 2, 1, 0, 1, 1, 1, 1};
  ByteWriter data;
  // Stored order 0, 2, 1 for an interlaced 3-row frame.
  const Bytes stored = {0, 1, 2, 3, 1, 1, 1, 1, 3, 2, 1, 0};
  // The rows are laid out by hand in interlaced order: for 3 rows the passes give row 0, then row
  // 2 (start 2, step 4), then row 1 (start 1, step 2).
  compressImageData(data, Coder::LZW, 2, 4, stored, false, 4, 3);
  const Bytes file = test::wrapFrame(4, 3, 2, true, data.take());
  TGIFPicture pic;
  ByteReader in(file);
  pic.loadFromStream(in);
  // Loading puts the rows back in plain order.
  ASSERT_EQ(pic.images().frames(0).data(), px);
  const Bytes saved = save(pic);
  // Bit 0x40 of the descriptor's packed byte is the interlace flag; saving writes rows in order.
  EXPECT_EQ(saved[22] & 0x40, 0);
  EXPECT_EQ(framePixels(saved), px);

  // An empty frame writes its extensions only.
  TGIFFrame frame(&pic);
  auto c = std::make_unique<TGIFCommentExtension>(&frame);
  c->text = {"x"};
  frame.extensions().add(std::move(c));
  ByteWriter out;
  frame.saveToStream(out);
  // A comment extension: introducer 0x21, label 0xFE, one sub-block of length 1, then the
  // terminator; no descriptor or data follows.
  EXPECT_EQ(out.data(), (Bytes{0x21, 0xFE, 0x01, 'x', 0x00}));
}

TEST(Frame, ZeroSizedDescriptorTakesTheScreenSize) {
  Bytes f = {'G', 'I', 'F', '8', '7', 'a', 2, 0, 1, 0, 0x80, 0, 0, 0, 0, 0, 9, 9, 9};
  // The descriptor gives width 0 and height 1; the zero width is replaced by the screen's width 2.
  f.insert(f.end(), {0x2C, 0, 0, 0, 0, 0, 0, 1, 0, 0x00});
  const Bytes data = test::packCodes(2, {{4, 3}, {1, 3}, {0, 3}, {5, 3}});
  f.insert(f.end(), data.begin(), data.end());
  f.push_back(0x3B);
  TGIFPicture pic;
  std::vector<std::string> warnings;
  pic.OnWarning = [&](const void *, int, const std::string &m) { warnings.push_back(m); };
  ByteReader in(f);
  pic.loadFromStream(in);
  // The replaced width still draws the screen-size warning.
  EXPECT_EQ(warnings, std::vector<std::string>{"Image exceeds Logical Screen size"});
  EXPECT_EQ(pic.images().frames(0).width(), 2);
  // Codes clear, 1, 0, end fill both pixels: index 1, the (9, 9, 9) entry, then 0.
  EXPECT_EQ(pic.images().frames(0).data(), (Bytes{1, 0}));
}

// A picture read from a file of one w x h frame with a 4-colour local map
// (red, green, blue, white), index `transparent` clear when not -1.
std::unique_ptr<TGIFPicture> fourColours(int w, int h, const Bytes &px, int transparent) {
  Bytes f = {'G', 'I', 'F', '8', '9', 'a'};
  test::put16(f, w);
  test::put16(f, h);
  // Flags 0 leave the screen without a global map, so colours come only from the frame's local
  // map.
  f.insert(f.end(), {0, 0, 0});
  if (transparent >= 0) f.insert(f.end(), {0x21, 0xF9, 4, 1, 0, 0, uint8_t(transparent), 0});
  f.push_back(0x2C);
  test::put16(f, 0);
  test::put16(f, 0);
  test::put16(f, w);
  test::put16(f, h);
  // Packed 0x81 declares a 4-entry local map.
  f.insert(f.end(), {0x81, 255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255});
  ByteWriter data;
  compressImageData(data, Coder::LZW, 2, 4, px, false, w, h);
  f.insert(f.end(), data.data().begin(), data.data().end());
  f.push_back(0x3B);
  auto pic = std::make_unique<TGIFPicture>();
  ByteReader in(f);
  pic->loadFromStream(in);
  return pic;
}

TEST(Frame, DrawsItsColoursAndLeavesTransparentPixelsAlone) {
  auto pic = fourColours(2, 2, {0, 1, 2, 3}, -1);
  QImage canvas(2, 2, QImage::Format_RGB32);
  canvas.fill(Qt::black);
  {
    QPainter p(&canvas);
    pic->draw(p, QRect(0, 0, 2, 2));
  }
  // Without transparency each pixel's map colour replaces the black canvas.
  EXPECT_EQ(canvas.pixel(0, 0), qRgb(255, 0, 0));
  EXPECT_EQ(canvas.pixel(1, 0), qRgb(0, 255, 0));
  EXPECT_EQ(canvas.pixel(0, 1), qRgb(0, 0, 255));
  EXPECT_EQ(canvas.pixel(1, 1), qRgb(255, 255, 255));

  // Width 13, transparent pixels only in columns 8-12 (the second mask byte).
  Bytes px(13 * 2, 3);
  // Every pixel is white (index 3) except row 0, columns 8-12, which use index 1, declared
  // transparent.
  for (int x = 8; x < 13; ++x) px[size_t(x)] = 1;
  auto t = fourColours(13, 2, px, 1);
  auto &frame = t->images().frames(0);
  ASSERT_TRUE(frame.hasMask());
  // The mask stores one bit per pixel, most significant first, set where transparent: columns 8-12
  // are bits 7..3 of byte 1, 11111000 = 0xF8.
  EXPECT_EQ(frame.mask().constScanLine(0)[1], 0xF8);
  EXPECT_EQ(frame.mask().constScanLine(1)[1], 0x00);
  QImage red(13, 2, QImage::Format_RGB32);
  red.fill(qRgb(255, 0, 0));
  {
    QPainter p(&red);
    t->draw(p, QRect(0, 0, 13, 2));
  }
  // Column 7 is opaque white; columns 8-12 of row 0 keep the canvas red.
  EXPECT_EQ(red.pixel(7, 0), qRgb(255, 255, 255));
  EXPECT_EQ(red.pixel(8, 0), qRgb(255, 0, 0));
  EXPECT_EQ(red.pixel(12, 0), qRgb(255, 0, 0));
  EXPECT_EQ(red.pixel(12, 1), qRgb(255, 255, 255));
  // Scaled: the 2x2 picture into 4x4 is each pixel doubled.
  QImage big(4, 4, QImage::Format_RGB32);
  {
    QPainter p(&big);
    pic->draw(p, QRect(0, 0, 4, 4));
  }
  // Pixel (1, 1) of the 4 x 4 canvas maps back to source (0, 0), red; (3, 3) to (1, 1), white.
  EXPECT_EQ(big.pixel(1, 1), qRgb(255, 0, 0));
  EXPECT_EQ(big.pixel(3, 3), qRgb(255, 255, 255));
}

TEST(Frame, ZeroScreenDrawsTheFramesExtent) {
  // A 0 x 0 screen with a 2-entry global map: black, then white.
  Bytes f = {'G', 'I', 'F', '8', '7', 'a', 0, 0, 0, 0, 0x80, 0, 0, 0, 0, 0, 255, 255, 255};
  f.insert(f.end(), {0x2C, 0, 0, 0, 0, 2, 0, 1, 0, 0x00});
  const Bytes data = test::packCodes(2, {{4, 3}, {1, 3}, {0, 3}, {5, 3}});
  f.insert(f.end(), data.begin(), data.end());
  f.push_back(0x3B);
  TGIFPicture pic;
  ByteReader in(f);
  pic.loadFromStream(in);
  // The picture reports the screen's width 0, yet drawing uses the frame's 2 x 1 extent.
  ASSERT_EQ(pic.width(), 0);
  for (bool tile : {false, true}) {
    pic.DrawOptions.setFlag(DrawOption::Tile, tile);
    QImage canvas(4, 2, QImage::Format_RGB32);
    canvas.fill(qRgb(9, 9, 9));
    {
      QPainter p(&canvas);
      pic.draw(p, QRect(0, 0, 4, 2));
    }
    // Row 1 is white in both modes, since the single frame row is stretched or repeated downwards.
    EXPECT_EQ(canvas.pixel(0, 0), qRgb(255, 255, 255)) << tile;
    EXPECT_EQ(canvas.pixel(3, 0), qRgb(0, 0, 0)) << tile;
    EXPECT_EQ(canvas.pixel(0, 1), qRgb(255, 255, 255)) << tile;
    // Stretched, the second pixel covers columns 2-3; tiled, a copy starts at 2.
    EXPECT_EQ(canvas.pixel(2, 0), tile ? qRgb(255, 255, 255) : qRgb(0, 0, 0)) << tile;
  }
}

// A graphic that is no bitmap: fixed 4 x 2 size, left half red and right half (20, 100, 150),
// drawn into whatever rectangle it is given.
class Swatch : public TGraphic {
 public:
  int width() const override { return 4; }
  int height() const override { return 2; }
  bool isEmpty() const override { return false; }
  void loadFromStream(ByteReader &) override {}
  void saveToStream(ByteWriter &) const override {}
  void draw(QPainter &p, const QRect &r) const override {
    p.fillRect(QRect(r.left(), r.top(), r.width() / 2, r.height()), QColor(255, 0, 0));
    p.fillRect(QRect(r.left() + r.width() / 2, r.top(), r.width() / 2, r.height()), QColor(20, 100, 150));
  }
};

TEST(Picture, CopiesOtherGraphicsThroughATrueColourBitmap) {
  TGIFPicture pic;
  const Swatch swatch;
  pic.copyFrom(static_cast<const TGraphic &>(swatch));
  ASSERT_EQ(pic.images().count(), 1u);
  EXPECT_EQ(pic.width(), 4);
  EXPECT_EQ(pic.images().frames(0).colorMap().count(), 216);
  // Cube cells by (v + 3) / 51: red is 5*36, (20,100,150) is 0*36 + 2*6 + 3.
  EXPECT_EQ(pic.images().frames(0).data(), (Bytes{180, 180, 15, 15, 180, 180, 15, 15}));
  TBitmap bmp(2, 1, PixelFormat::Bit32);
  const TGraphic &asGraphic = bmp;
  // Copied through a const TGraphic reference, the bitmap is read without being converted.
  pic.copyFrom(asGraphic);
  EXPECT_EQ(bmp.pixelFormat(), PixelFormat::Bit32) << "a const source keeps its format";
  EXPECT_EQ(pic.width(), 2);
}

TEST(Picture, RegistersAsGIFImageAndLoadsThroughTheRegistry) {
  QTemporaryDir dir;
  const QString path = dir.filePath("pic.GIF");
  TBitmap bmp(5, 4);
  bmp.edit().fill(qRgb(10, 20, 30));
  TGIFPicture pic;
  pic.copyFrom(bmp);
  pic.saveToFile(path);
  // The registry starts without GIF until registerGIFPicture is called.
  EXPECT_FALSE(PictureFormats::find("gif"));
  registerGIFPicture();
  // Registering twice needs unregistering twice: registrations are counted.
  registerGIFPicture();
  ASSERT_TRUE(PictureFormats::find("gif"));
  // Lookup ignores case: "gif" and "GIF" find the same entry, described as "GIF Image".
  EXPECT_EQ(PictureFormats::find("GIF")->description, "GIF Image");
  auto loaded = PictureFormats::loadFromFile(path);
  ASSERT_TRUE(dynamic_cast<TGIFPicture *>(loaded.get()));
  EXPECT_EQ(loaded->width(), 5);
  // The clipboard format "GIF Image" is read as a GIF picture, too.
  QMimeData clip;
  const Bytes bytes = save(pic);
  clip.setData("GIF Image", QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size())));
  auto pasted = PictureFormats::loadFromClipboard(clip);
  ASSERT_TRUE(dynamic_cast<TGIFPicture *>(pasted.get()));
  // The pasted picture saves to the same bytes it was pasted from.
  EXPECT_EQ(save(*dynamic_cast<TGIFPicture *>(pasted.get())), bytes);
  unregisterGIFPicture();
  EXPECT_TRUE(PictureFormats::find("gif")) << "one registration is still open";
  EXPECT_TRUE(PictureFormats::hasClipboardFormat("GIF Image"));
  unregisterGIFPicture();
  EXPECT_FALSE(PictureFormats::find("gif"));
  EXPECT_FALSE(PictureFormats::hasClipboardFormat("GIF Image"));
  // After the last unregister, the clipboard data is no longer recognised and nothing is returned.
  EXPECT_EQ(PictureFormats::loadFromClipboard(clip), nullptr);
}

TEST(Picture, ClipboardCarriesGIFBytesOrAnImage) {
  TBitmap bmp(3, 2);
  bmp.edit().fill(qRgb(200, 0, 0));
  TGIFPicture pic;
  pic.copyFrom(bmp);
  QMimeData data;
  // saveToClipboardFormat puts the saved GIF bytes under both formats and also sets a QImage as
  // image data.
  pic.saveToClipboardFormat(data);
  for (const char *format : {"GIF Image", "image/gif"}) {
    ASSERT_TRUE(data.hasFormat(format)) << format;
    const QByteArray bytes = data.data(format);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.end()), save(pic)) << format;
    // Either format alone is read back.
    QMimeData alone;
    alone.setData(format, bytes);
    TGIFPicture back;
    back.loadFromClipboardFormat(alone);
    EXPECT_EQ(save(back), save(pic)) << format;
  }
  EXPECT_EQ(qvariant_cast<QImage>(data.imageData()).pixel(1, 1), qRgb(200, 0, 0));
  TGIFPicture back;
  back.loadFromClipboardFormat(data);
  // With GIF bytes and image data both present, the result matches the saved bytes exactly.
  EXPECT_EQ(save(back), save(pic));
  // Without GIF bytes the image becomes one frame, colour by colour.
  QMimeData imageOnly;
  QImage img(2, 1, QImage::Format_RGB32);
  img.setPixel(0, 0, qRgb(1, 2, 3));
  img.setPixel(1, 0, qRgb(4, 5, 6));
  imageOnly.setImageData(img);
  TGIFPicture pasted;
  pasted.loadFromClipboardFormat(imageOnly);
  ASSERT_EQ(pasted.images().count(), 1u);
  EXPECT_EQ(pasted.images().frames(0).colorMap().count(), 2);
  // Colours enter the map in order of appearance, and the value stored for (4, 5, 6) is 0x060504,
  // red in the lowest byte.
  EXPECT_EQ(pasted.images().frames(0).colorMap().colors(1), 0x060504u);
}

}  // namespace
}  // namespace qm::gif
