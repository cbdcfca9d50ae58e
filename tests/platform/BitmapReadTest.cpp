/*
 * Tests how TBitmap reads BMP files that the fixtures build field by field. Decoded pixels are
 * compared with what bmptopnm or ImageMagick see. A load followed by a save must give back the
 * exact bytes read and leave the stream just past the file. Pixels are decoded only on first use.
 * Truncated, impossible or randomly damaged files must fail with EReadError or EInvalidGraphic
 * without moving the stream or changing the bitmap. fixtures() supplies one W×H file per depth,
 * compression and header kind, and most tests walk all of them.
 */
#include <gtest/gtest.h>

#include <random>

#include "platform/picture/Bitmap.h"
#include "platform/base/Exceptions.h"
#include "tests/platform/BmpFixtures.h"

namespace qm {
namespace {

using test::BmpFile;
using test::Bytes;
using test::palette;
using test::rows;

// Which outside reader gives the expected pixels; Magick serves where bmptopnm cannot, as with RLE
// deltas and bit-field masks in a 40-byte header.
enum class Reference { Netpbm, Magick };

struct Fixture {
  const char *name;
  BmpFile file;
  PixelFormat format;
  Reference reference = Reference::Netpbm;
  int channelBits = 8;  // precision at which pixels are compared
};

// For example, 1-bit rows hold 5 bits in 1 byte padded to 4, and 24-bit rows hold 15 bytes padded
// to 16.
constexpr int W = 5, H = 3;  // odd width: every depth pads its rows

// Red at bit 10, green at bit 5, blue at bit 0, each taken mod 32 so it stays in its 5 bits; (1,0)
// gives 7<<10 | 5<<5 | 13.
uint32_t rgb555(int x, int y) {
  return uint32_t(((x * 7 + y * 3) % 32) << 10 | ((x * 5 + y * 11) % 32) << 5 | (x * 13 + y) % 32);
}
// As rgb555 but with a 6-bit green (mod 64) at bit 5 and red moved up to bit 11.
uint32_t rgb565(int x, int y) {
  return uint32_t(((x * 7 + y * 3) % 32) << 11 | ((x * 9 + y * 23) % 64) << 5 | (x * 13 + y) % 32);
}
// Stays 0xRRGGBB because no channel reaches 256 within 5×3: the largest values are 202, 167 and
// 163.
uint32_t rgb888(int x, int y) { return uint32_t((x * 50 + y) << 16 | (y * 80 + 7) << 8 | (x * y * 20 + 3)); }

// The three 32-bit masks in red, green, blue order, stored after a 40-byte header when compression
// is 3.
Bytes masks(uint32_t r, uint32_t g, uint32_t b) {
  Bytes m;
  test::put32(m, r);
  test::put32(m, g);
  test::put32(m, b);
  return m;
}

// sizeImage is filled in only for compressions 1 and 2 (the RLE kinds), which the reader refuses
// without it; plain rows leave it 0.
BmpFile make(uint16_t bits, Bytes table, Bytes pixels, uint32_t compression = 0) {
  BmpFile f;
  f.width = W;
  f.height = H;
  f.bits = bits;
  f.compression = compression;
  f.table = std::move(table);
  f.pixels = std::move(pixels);
  if (compression == 1 || compression == 2) f.sizeImage = uint32_t(f.pixels.size());
  return f;
}

std::vector<Fixture> fixtures() {
  std::vector<Fixture> out;
  out.push_back({"1 bit", make(1, palette(2), rows(W, H, 1, [](int x, int y) { return uint32_t(x * y + x) % 2; })),
                 PixelFormat::Bit1});
  out.push_back({"4 bit",
                 make(4, palette(16), rows(W, H, 4, [](int x, int y) { return uint32_t(x * 3 + y * 5) % 16; })),
                 PixelFormat::Bit4});
  // Runs, an absolute run with padding, end of line, a delta that skips a
  // pixel, end of bitmap.
  out.push_back({"4 bit RLE",
                 make(4, palette(16), {0x05, 0x12, 0x00, 0x00,                          // bottom row: 1 2 1 2 1
                                       0x00, 0x05, 0x34, 0x56, 0x70, 0x00, 0x00, 0x00,  // 3 4 5 6 7
                                       0x02, 0xAB, 0x00, 0x02, 0x01, 0x00, 0x02, 0xCD,  // A B _ C D
                                       0x00, 0x01},
                      2),
                 PixelFormat::Bit4, Reference::Magick});  // bmptopnm does not take deltas
  // Same bytes as the RLE case above except that the delta is replaced by the run 0x03 0xCD, so
  // the top row reads A B C D C and bmptopnm can serve as reference.
  out.push_back({"4 bit RLE without delta",
                 make(4, palette(16),
                      {0x05, 0x12, 0x00, 0x00, 0x00, 0x05, 0x34, 0x56, 0x70, 0x00, 0x00, 0x00, 0x02, 0xAB, 0x03, 0xCD,
                       0x00, 0x01},
                      2),
                 PixelFormat::Bit4});
  {
    // The stored table has only 7 four-byte entries, so the pixel offset is 28 bytes past the
    // header rather than 1024; indices (x+2y) mod 7 never pass 6.
    BmpFile f = make(8, palette(7), rows(W, H, 8, [](int x, int y) { return uint32_t(x + 2 * y) % 7; }));
    f.colorsUsed = 7;
    out.push_back({"8 bit, short colour table", f, PixelFormat::Bit8});
  }
  {
    // The absolute run of three pixels gets one zero pad byte so the next pair starts on an even
    // offset.
    BmpFile f = make(8, palette(10), {0x02, 0x01, 0x00, 0x03, 0x02, 0x03, 0x04, 0x00, 0x00, 0x00,   // 1 1 2 3 4
                                      0x05, 0x05, 0x00, 0x00,                                       // 5 5 5 5 5
                                      0x02, 0x07, 0x00, 0x02, 0x01, 0x00, 0x02, 0x08, 0x00, 0x01},  // 7 7 _ 8 8
                     1);
    f.colorsUsed = 10;
    out.push_back({"8 bit RLE", f, PixelFormat::Bit8, Reference::Magick});
    // Bottom row is a run of five 5s, the middle row is an absolute run 1 2 3 4 9 plus one pad
    // byte, and the top row is a run of five 7s.
    f.pixels = {0x05, 0x05, 0x00, 0x00, 0x00, 0x05, 0x01, 0x02, 0x03, 0x04,
                0x09, 0x00, 0x00, 0x00, 0x05, 0x07, 0x00, 0x00, 0x00, 0x01};
    // make() set sizeImage from the earlier data, so it must follow the new 20 bytes.
    f.sizeImage = uint32_t(f.pixels.size());
    out.push_back({"8 bit RLE without delta", f, PixelFormat::Bit8});
  }
  out.push_back({"16 bit fields 555", make(16, masks(0x7C00, 0x03E0, 0x001F), rows(W, H, 16, rgb555), 3),
                 PixelFormat::Bit15, Reference::Magick, 5});
  out.push_back({"16 bit fields 565", make(16, masks(0xF800, 0x07E0, 0x001F), rows(W, H, 16, rgb565), 3),
                 PixelFormat::Bit16, Reference::Magick, 5});
  // Without compression 3, 16 bits defaults to 555, which bmptopnm reads; it is compared at 5 bits
  // per channel.
  out.push_back({"16 bit 555", make(16, {}, rows(W, H, 16, rgb555)), PixelFormat::Bit15, Reference::Netpbm, 5});
  out.push_back({"24 bit", make(24, {}, rows(W, H, 24, rgb888)), PixelFormat::Bit24});
  {
    // rows(..., true) stores the top row first, and the negative height tells the reader so.
    BmpFile f = make(24, {}, rows(W, H, 24, rgb888, true));
    f.height = -H;
    out.push_back({"24 bit top-down", f, PixelFormat::Bit24});
  }
  {
    BmpFile f = make(24, {}, rows(W, H, 24, rgb888));
    // The reader must take all sizeImage bytes as part of the file, slack included, for the
    // round-trip test to get them back.
    f.sizeImage = uint32_t(f.pixels.size() + 6);  // slack after the last row
    f.pixels.insert(f.pixels.end(), {1, 2, 3, 4, 5, 6});
    out.push_back({"24 bit, image size above the rows", f, PixelFormat::Bit24});
  }
  // Sets the fourth byte of every pixel to 0x7F; pixelDifference compares only red, green and
  // blue.
  out.push_back({"32 bit", make(32, {}, rows(W, H, 32, [](int x, int y) { return 0x7F000000u | rgb888(x, y); })),
                 PixelFormat::Bit32});
  out.push_back({"32 bit fields", make(32, masks(0xFF0000, 0xFF00, 0xFF), rows(W, H, 32, rgb888), 3),
                 PixelFormat::Bit32, Reference::Magick});
  {
    // A core header has no colour count, so all 256 entries are stored, at 3 bytes each; indices
    // reach 4*40+2*7 = 174.
    BmpFile f = make(8, palette(256, 3), rows(W, H, 8, [](int x, int y) { return uint32_t(x * 40 + y * 7); }));
    // With 12, bytes() writes 16-bit width and height and no compression, size or colour fields.
    f.headerSize = 12;
    out.push_back({"core header 8 bit", f, PixelFormat::Bit8});
  }
  {
    BmpFile f = make(24, {}, rows(W, H, 24, rgb888));
    f.headerSize = 12;
    out.push_back({"core header 24 bit", f, PixelFormat::Bit24});
  }
  return out;
}

// True, with what() stored in message, only for EReadError or EInvalidGraphic; any other exception
// escapes and fails the test, and a normal return gives false.
bool failsWithBitmapError(const std::function<void()> &load, std::string *message) {
  try {
    load();
  } catch (const EReadError &e) {
    *message = e.what();
    return true;
  } catch (const EInvalidGraphic &e) {
    *message = e.what();
    return true;
  }
  return false;
}

TEST(BitmapRead, DecodesThePixelsThatOtherReadersSee) {
  for (const Fixture &fx : fixtures()) {
    SCOPED_TRACE(fx.name);
    const Bytes bytes = fx.file.bytes();
    ByteReader in(bytes);
    TBitmap bmp;
    bmp.loadFromStream(in);
    EXPECT_EQ(bmp.pixelFormat(), fx.format);
    EXPECT_EQ(bmp.image().format(), TBitmap::qtFormat(fx.format));
    const QImage ref = fx.reference == Reference::Netpbm ? test::netpbmPixels(bytes) : test::magickPixels(bytes);
    ASSERT_FALSE(ref.isNull()) << "reference tool refused the file";
    ASSERT_EQ(bmp.width(), ref.width());
    ASSERT_EQ(bmp.height(), ref.height());
    // The last argument compares green one bit finer only for 565.
    EXPECT_EQ(test::pixelDifference(bmp.image(), ref, fx.channelBits, fx.format == PixelFormat::Bit16), "");
  }
}

// 10-bit masks: pixel 0 has green all ones and pixel 1 has red and blue all ones, so a full
// channel must come out as 255, not be cut to its top 8 bits.
TEST(BitmapRead, ChannelsOfWideBitFieldsScaleToEightBits) {
  BmpFile f = make(32, masks(0x3FF00000, 0x000FFC00, 0x000003FF),
                   rows(2, 1, 32, [](int x, int) { return x ? 0x3FF003FFu : 0x000FFC00u; }), 3);
  // make() set W×H, but these rows were built for 2×1.
  f.width = 2;
  f.height = 1;
  const Bytes bytes = f.bytes();
  ByteReader in(bytes);
  TBitmap bmp;
  bmp.loadFromStream(in);
  EXPECT_EQ(bmp.image().pixel(0, 0), qRgb(0, 255, 0));
  EXPECT_EQ(bmp.image().pixel(1, 0), qRgb(255, 0, 255));
}

TEST(BitmapRead, LoadThenSaveGivesTheSameBytesAndTheNextFieldReadsIntact) {
  for (const Fixture &fx : fixtures()) {
    // No field (the true size), 0 and 0xFFFFFFFF: the reader must frame the file by its headers,
    // since the stream must end at the same place for all three.
    for (std::optional<uint32_t> fileSize :
         {std::optional<uint32_t>(), std::optional<uint32_t>(0u), std::optional<uint32_t>(0xFFFFFFFFu)}) {
      SCOPED_TRACE(std::string(fx.name) + " file size " + (fileSize ? std::to_string(*fileSize) : "true"));
      BmpFile file = fx.file;
      file.fileSize = fileSize;
      const Bytes bmpBytes = file.bytes();
      Bytes stream = bmpBytes;
      // A value and a tag after the file show whether the reader stopped exactly at its end.
      test::put32(stream, 0x12345678);
      stream.insert(stream.end(), {'n', 'e', 'x', 't'});
      ByteReader in(stream);
      TBitmap bmp;
      bmp.loadFromStream(in);
      EXPECT_EQ(in.position(), bmpBytes.size());
      EXPECT_EQ(in.u32(), 0x12345678u);
      EXPECT_EQ(in.takeString(4), "next");
      EXPECT_EQ(bmp.saveToBytes(), bmpBytes);
      EXPECT_TRUE(bmp.isUnchangedSinceLoad());
    }
  }
}

// Width, height and format come from the headers, and saving reuses the stored bytes, so loading
// alone leaves isDecoded false.
TEST(BitmapRead, ALoadedBitmapDecodesItsPixelsOnFirstUseAndKeepsItsBytesUntilChanged) {
  for (const Fixture &fx : fixtures()) {
    SCOPED_TRACE(fx.name);
    const Bytes bytes = fx.file.bytes();
    ByteReader in(bytes);
    TBitmap bmp;
    bmp.loadFromStream(in);
    // Size, format and the bytes written back need no pixels.
    EXPECT_EQ(bmp.width(), W);
    EXPECT_EQ(bmp.height(), H);
    EXPECT_EQ(bmp.pixelFormat(), fx.format);
    EXPECT_EQ(bmp.saveToBytes(), bytes);
    EXPECT_FALSE(bmp.isDecoded());
    // A copy shares the bytes and, once decoded, the pixels.
    TBitmap copy = bmp;
    // Decoding through the copy marks the original decoded too, since the decoded pixels are
    // shared.
    const QImage pixels = copy.image();
    EXPECT_TRUE(bmp.isDecoded());
    EXPECT_EQ(bmp.image(), pixels);
    EXPECT_EQ(bmp.image().format(), TBitmap::qtFormat(fx.format));
    // Changing one drops its bytes; the other keeps them.
    copy.edit();
    EXPECT_FALSE(copy.isUnchangedSinceLoad());
    EXPECT_EQ(copy.image(), pixels);
    EXPECT_TRUE(bmp.isUnchangedSinceLoad());
    EXPECT_EQ(bmp.saveToBytes(), bytes);
  }
}

// The ByteReader is given the shared_ptr as owner, so the bitmap can hold the buffer after the
// caller drops its reference.
TEST(BitmapRead, AStreamsOwnerIsSharedInsteadOfCopied) {
  const Bytes bytes = fixtures()[0].file.bytes();
  auto owned = std::make_shared<Bytes>(bytes);
  std::weak_ptr<Bytes> watch = owned;
  TBitmap bmp;
  {
    ByteReader in(*owned, owned);
    bmp.loadFromStream(in);
    owned.reset();
  }
  EXPECT_FALSE(watch.expired());  // the bitmap keeps the stream's bytes
  EXPECT_EQ(bmp.saveToBytes(), bytes);
  // Counts as a change, so the bitmap lets the stored bytes go and the weak pointer expires.
  bmp.setPixelFormat(PixelFormat::Bit24);
  EXPECT_TRUE(watch.expired());  // changed: they go
}

TEST(BitmapRead, AnyCutFailsWithAStreamErrorAndChangesNothing) {
  for (const Fixture &fx : fixtures()) {
    SCOPED_TRACE(fx.name);
    const Bytes bytes = fx.file.bytes();
    // Every length short of the full file, from 0 bytes up; a 3×2 Bit24 bitmap is the state that
    // must survive each failure.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
      const Bytes part(bytes.begin(), bytes.begin() + std::ptrdiff_t(cut));
      ByteReader in(part);
      TBitmap bmp(3, 2, PixelFormat::Bit24);
      const Bytes before = bmp.saveToBytes();
      std::string message;
      ASSERT_TRUE(failsWithBitmapError([&] { bmp.loadFromStream(in); }, &message)) << "cut at " << cut;
      // Cutting the "BM" or the info header's size can only be noticed as missing bytes.
      EXPECT_EQ(message, "Stream read error") << "cut at " << cut;
      // On failure the stream is left at its start, whatever had been read.
      EXPECT_EQ(in.position(), 0u);
      EXPECT_EQ(bmp.saveToBytes(), before);
      EXPECT_EQ(bmp.pixelFormat(), PixelFormat::Bit24);
    }
  }
}

TEST(BitmapRead, ImpossibleHeadersAreRejected) {
  const BmpFile good = make(24, {}, rows(W, H, 24, rgb888));
  // Index 5 of fixtures() is the 8-bit RLE file.
  const BmpFile rle = fixtures()[5].file;  // 8 bit RLE
  struct Case {
    const char *name;
    BmpFile file;
    const char *message;
  };
  auto with = [](BmpFile f, const std::function<void(BmpFile &)> &change) {
    change(f);
    return f;
  };
  // Headers that cannot describe a readable picture fail as not valid. Consistent headers that ask
  // for more bytes than the stream holds fail as a stream read error, for example 60000×1000 at 24
  // bits.
  const Case cases[] = {
      {"no BM", with(good, [](BmpFile &) {}), "Bitmap image is not valid"},
      {"info header of 41 bytes", with(good, [](BmpFile &f) { f.headerSize = 41; }), "Bitmap image is not valid"},
      {"V5 header", with(good, [](BmpFile &f) { f.headerSize = 124; }), "Bitmap image is not valid"},
      {"7 bits per pixel", with(good, [](BmpFile &f) { f.bits = 7; }), "Bitmap image is not valid"},
      {"two planes", with(good, [](BmpFile &f) { f.planes = 2; }), "Bitmap image is not valid"},
      {"16 bits in a core header", with(good, [](BmpFile &f) { f.headerSize = 12, f.bits = 16; }),
       "Bitmap image is not valid"},
      {"RLE8 at 4 bits", with(rle, [](BmpFile &f) { f.bits = 4; }), "Bitmap image is not valid"},
      {"RLE without image size", with(rle, [](BmpFile &f) { f.sizeImage = 0; }), "Bitmap image is not valid"},
      {"RLE top-down", with(rle, [](BmpFile &f) { f.height = -H; }), "Bitmap image is not valid"},
      {"bit fields at 24 bits", with(good, [](BmpFile &f) { f.compression = 3; }), "Bitmap image is not valid"},
      {"JPEG compression", with(good, [](BmpFile &f) { f.compression = 4; }), "Bitmap image is not valid"},
      {"negative width", with(good, [](BmpFile &f) { f.width = -W; }), "Bitmap image is not valid"},
      {"height of -2^31", with(good, [](BmpFile &f) { f.height = INT32_MIN; }), "Bitmap image is not valid"},
      {"more colours than 8 bits hold", with(rle, [](BmpFile &f) { f.colorsUsed = 257; }), "Bitmap image is not valid"},
      {"image size below the rows", with(good, [](BmpFile &f) { f.sizeImage = 10; }), "Bitmap image is not valid"},
      {"a huge picture from little RLE data", with(rle, [](BmpFile &f) { f.width = 1 << 20, f.height = 1 << 20; }),
       "Bitmap image is not valid"},
      {"a side over the limit", with(good, [](BmpFile &f) { f.width = (1 << 20) + 1, f.height = 1; }),
       "Bitmap image is not valid"},
      {"rows beyond the data", with(good, [](BmpFile &f) { f.width = 60000, f.height = 1000; }), "Stream read error"},
      {"image size beyond the data", with(good, [](BmpFile &f) { f.sizeImage = 0xFFFFFFF0u; }), "Stream read error"},
      {"colour count beyond the data", with(good, [](BmpFile &f) { f.colorsUsed = 0xFFFFFFFFu; }), "Stream read error"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Bytes bytes = c.file.bytes();
    // bytes() always writes "BM", so this case is broken after serialising.
    if (std::string_view(c.name) == "no BM") bytes[1] = 'A';
    ByteReader in(bytes);
    TBitmap bmp;
    std::string message;
    ASSERT_TRUE(failsWithBitmapError([&] { bmp.loadFromStream(in); }, &message));
    EXPECT_EQ(message, c.message);
    EXPECT_TRUE(bmp.isEmpty());
    EXPECT_EQ(in.position(), 0u);
  }
}

// The limit is 255 pixels per two-byte pair of the image size: 4 bytes give 2 pairs and 510
// pixels, so 511 fails, and 3 bytes give one pair, so 256 fails.
TEST(BitmapRead, RunLengthPicturesAreNoLargerThanTheirPairsCanFill) {
  // Each pair of run-length data yields at most 255 pixels.
  struct Case {
    const char *name;
    int32_t width, height;
    Bytes data;
    bool loads;
  } cases[] = {
      {"one run of 255 and the end", 255, 2, {0xFF, 0x03, 0x00, 0x01}, true},
      {"two pairs fill at most 510 pixels", 170, 3, {0xFF, 0x03, 0x00, 0x01}, true},
      {"one pixel more", 511, 1, {0xFF, 0x03, 0x00, 0x01}, false},
      {"a lone last byte is no pair", 256, 1, {0xFF, 0x03, 0x00}, false},
      {"64 M pixels from an end code", 8192, 8192, {0x00, 0x01}, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    BmpFile f = make(8, palette(4), c.data, 1);
    f.colorsUsed = 4;
    f.width = c.width;
    f.height = c.height;
    const Bytes bytes = f.bytes();
    ByteReader in(bytes);
    TBitmap bmp;
    std::string message;
    if (c.loads) {
      bmp.loadFromStream(in);
      EXPECT_EQ(bmp.width(), c.width);
      // The bottom row is stored first and its first pixel comes from the run of index 3.
      EXPECT_EQ(bmp.image().pixelIndex(0, c.height - 1), c.data[1] == 0x03 ? 3 : 0);
    } else {
      ASSERT_TRUE(failsWithBitmapError([&] { bmp.loadFromStream(in); }, &message));
      EXPECT_EQ(message, "Bitmap image is not valid");
    }
  }
}

// 4000 rounds with a fixed seed, so a failing round repeats; each round writes 1 to 4 random bytes
// into a fixture.
TEST(BitmapRead, DamagedFilesFailCleanlyOrFrameExactly) {
  const std::vector<Fixture> all = fixtures();
  std::mt19937 rng(1234);
  for (int round = 0; round < 4000; ++round) {
    Bytes bytes = all[size_t(round) % all.size()].file.bytes();
    const int flips = 1 + int(rng() % 4);
    for (int i = 0; i < flips; ++i) {
      // Most damage lands in the headers, where it matters most.
      const size_t at = rng() % 2 ? rng() % std::min<size_t>(bytes.size(), 70) : rng() % bytes.size();
      bytes[at] = uint8_t(rng());
    }
    ByteReader in(bytes);
    TBitmap bmp;
    try {
      bmp.loadFromStream(in);
    } catch (const EReadError &) {
      continue;
    } catch (const EInvalidGraphic &) {
      continue;
    }
    // A damaged file that still reads is framed exactly and written back as read.
    EXPECT_EQ(bmp.saveToBytes(), Bytes(bytes.begin(), bytes.begin() + std::ptrdiff_t(in.position())));
  }
}

}  // namespace
}  // namespace qm
