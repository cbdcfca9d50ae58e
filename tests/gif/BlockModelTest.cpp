/*
 * Tests the colour map and the GIF block reader and writer. RecordingMap collects the map's
 * warnings and change notices, and exposes optimizeFor as sortBy so that sorting by use can be
 * checked on a pixel buffer. The load helper reads a byte buffer into a fresh picture and returns
 * the error, warnings, frame count, screen width and global map size, even when loading threw. The
 * header and block-loop tests change bytes of a minimal one-frame file, and the picture tests
 * round-trip files through saveToStream and loadFromStream.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GifTestSupport.h"
#include "gif/GIFColorMap.h"
#include "gif/GIFException.h"
#include "gif/GIFPicture.h"

namespace qm::gif {
namespace {

using test::Bytes;

// sortBy gives the tests access to the protected optimizeFor.
class RecordingMap : public TGIFColorMap {
 public:
  void warning(int, const std::string &m) override { warnings.push_back(m); }
  void changed() override { ++changes; }
  bool optimize() override { return false; }
  bool sortBy(std::span<uint8_t> pixels, int *transparent, bool truncate) {
    return optimizeFor(pixels, transparent, truncate);
  }
  std::vector<std::string> warnings;
  int changes = 0;
};

// Red takes the low byte, green the next and blue the third: bgr(1, 2, 3) is 0x030201.
uint32_t bgr(int r, int g, int b) { return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16; }

// Returns the message of a thrown Exception, or an empty string when f returns normally;
// exceptions of other types pass through.
std::string messageOf(const std::function<void()> &f) {
  try {
    f();
  } catch (const Exception &e) {
    return e.message().toStdString();
  }
  return "";
}

TEST(ColorMap, WritesEntriesPaddedToAPowerOfTwo) {
  struct Case {
    int count;
    size_t bytes;
    int bits;
  } cases[] = {{216, 768, 8}, {2, 6, 1}, {3, 12, 2}, {0, 0, 0}, {1, 6, 1}, {17, 96, 5}};
  for (const auto &c : cases) {
    RecordingMap map;
    for (int i = 0; i < c.count; ++i) map.add(bgr(i, 255 - i, 7));
    ByteWriter out;
    map.saveToStream(out);
    ASSERT_EQ(out.size(), c.bytes) << c.count;
    EXPECT_EQ(map.bitsPerPixel(), c.bits) << c.count;
    for (int i = 0; i < c.count; ++i) {
      EXPECT_EQ(out.data()[size_t(i) * 3], i);
      EXPECT_EQ(out.data()[size_t(i) * 3 + 1], 255 - i);
      EXPECT_EQ(out.data()[size_t(i) * 3 + 2], 7);
    }
    // Padding entries are written as zero bytes.
    for (size_t i = size_t(c.count) * 3; i < c.bytes; ++i) EXPECT_EQ(out.data()[i], 0) << c.count;
  }
}

TEST(ColorMap, CapacityGrowsInSteps) {
  // Capacity rounds up through 16, 32, 64 and so on, capped at 256: 17 gives 32, 300 gives 256,
  // and exact steps stay as they are.
  for (auto [n, cap] : {std::pair{1, 16}, {17, 32}, {33, 64}, {300, 256}, {16, 16}, {32, 32}}) {
    RecordingMap map;
    map.setCapacity(n);
    EXPECT_EQ(map.capacity(), cap) << n;
  }
}

TEST(ColorMap, AddFindsOrAppendsAndOverflowsAt257) {
  RecordingMap map;
  for (int i = 0; i < 256; ++i) EXPECT_EQ(map.add(bgr(i, 0, 0)), i);
  // A colour already present returns its existing index without growing the map.
  EXPECT_EQ(map.add(bgr(5, 0, 0)), 5);
  EXPECT_EQ(map.count(), 256);
  EXPECT_EQ(messageOf([&] { map.add(bgr(0, 1, 0)); }), "Color table overflow");
}

TEST(ColorMap, IndexOfSearchDirectionDependsOnSortedFlag) {
  RecordingMap map;
  for (int i = 0; i < 8; ++i) map.add(bgr(i, i, i));
  map.add(bgr(100, 0, 0));
  // Put the same colour at 3 and 7 through a copy of the entries.
  RecordingMap dup;
  // add merges the second (3, 3, 3) into index 3, so only 7 entries result; copyFromPalette keeps
  // both copies, at 3 and 7.
  for (int i = 0; i < 8; ++i) dup.add(bgr(i == 7 ? 3 : i, i == 7 ? 3 : i, i == 7 ? 3 : i));
  EXPECT_EQ(dup.count(), 7);  // Add finds the existing colour instead
  TPalette pal;
  for (int i = 0; i < 8; ++i) pal.append(i == 7 ? qRgb(3, 3, 3) : qRgb(i, i, i));
  dup.copyFromPalette(pal);
  // Unsorted, the later copy, index 7, is found.
  EXPECT_EQ(dup.indexOf(bgr(3, 3, 3)), 7);
  // Uses falling with the index keep the order but mark the map sorted.
  Bytes px;
  // Index 0 is used 20 times, index 1 19 times, down to 13 for index 7, so the entries are already
  // in order of use.
  for (int i = 0; i < 8; ++i) px.insert(px.end(), size_t(20 - i), uint8_t(i));
  EXPECT_TRUE(dup.sortBy(px, nullptr, false));
  ASSERT_TRUE(dup.sorted());
  EXPECT_EQ(dup.indexOf(bgr(3, 3, 3)), 3);
  // Adding a known colour keeps the flag; a new one clears it.
  EXPECT_EQ(dup.add(bgr(3, 3, 3)), 3);
  EXPECT_TRUE(dup.sorted());
  dup.add(bgr(9, 9, 9));
  EXPECT_FALSE(dup.sorted());
}

TEST(ColorMap, ColorsOutsideTheMapWarnAndEmptyMapFails) {
  RecordingMap map;
  map.add(bgr(1, 2, 3));
  map.add(bgr(4, 5, 6));
  EXPECT_EQ(map.colors(1), bgr(4, 5, 6));
  EXPECT_EQ(map.colors(2), bgr(1, 2, 3));
  EXPECT_EQ(map.colors(-1), bgr(1, 2, 3));
  EXPECT_EQ(map.warnings, (std::vector<std::string>{"Invalid color index", "Invalid color index"}));
  RecordingMap empty;
  EXPECT_EQ(messageOf([&] { empty.colors(0); }), "Color table is empty");
  EXPECT_EQ(empty.warnings, std::vector<std::string>{"Invalid color index"});
}

TEST(ColorMap, OptimizeSortsByUseRemapsAndTruncates) {
  RecordingMap map;
  const uint32_t a = bgr(10, 0, 0), b = bgr(20, 0, 0), c = bgr(30, 0, 0), d = bgr(40, 0, 0);
  for (uint32_t col : {a, b, c, d}) map.add(col);
  // Uses: index 2 three times, 0 twice, 1 once and 3 never. The new order is c, a, b, so 2 becomes
  // 0, 0 becomes 1 and 1 becomes 2, which moves transparent index 1 to 2; d is dropped by the
  // truncation.
  Bytes px = {2, 2, 2, 1, 0, 0, 9};  // 9 lies outside the map and stays
  int transparent = 1;
  EXPECT_TRUE(map.sortBy(px, &transparent, true));
  EXPECT_EQ(px, (Bytes{0, 0, 0, 2, 1, 1, 9}));
  EXPECT_EQ(transparent, 2);
  ASSERT_EQ(map.count(), 3);  // d is never used
  EXPECT_EQ(map.colors(0), c);
  EXPECT_EQ(map.colors(1), a);
  EXPECT_EQ(map.colors(2), b);
  RecordingMap one;
  one.add(a);
  // A one-entry map has nothing to reorder, so sortBy reports false.
  EXPECT_FALSE(one.sortBy(px, nullptr, true));
}

TEST(ColorMap, OptimizeInOrderAlreadyOnlyMarksTheMapSorted) {
  // Entries already in order of use: the unused entry stays although
  // truncation is asked for, and no change is reported.
  RecordingMap map;
  const uint32_t a = bgr(10, 0, 0), b = bgr(20, 0, 0), c = bgr(30, 0, 0);
  for (uint32_t col : {a, b, c}) map.add(col);
  const int changesBefore = map.changes;
  Bytes px = {0, 0, 0, 1};
  int transparent = 1;
  EXPECT_TRUE(map.sortBy(px, &transparent, true));
  EXPECT_TRUE(map.sorted());
  EXPECT_EQ(px, (Bytes{0, 0, 0, 1}));
  EXPECT_EQ(transparent, 1);
  ASSERT_EQ(map.count(), 3);
  EXPECT_EQ(map.colors(2), c);
  EXPECT_EQ(map.changes, changesBefore);
}

Bytes minimalFile() {
  // 1x1 frame, 2-entry local map, pixel 1.
  return test::wrapFrame(1, 1, 1, false, {0x02, 0x02, 0x4C, 0x01, 0x00});
}

struct Loaded {
  std::string error;
  std::vector<std::string> warnings;
  size_t frames = 0;
  int screenWidth = 0;
  int globalColors = 0;
};

Loaded load(const Bytes &file) {
  Loaded l;
  TGIFPicture pic;
  // Warnings go into l as loading runs, so those raised before a failure are kept too.
  pic.OnWarning = [&](const void *, int, const std::string &m) { l.warnings.push_back(m); };
  try {
    ByteReader in(file);
    pic.loadFromStream(in);
  } catch (const GIFException &e) {
    l.error = e.message().toStdString();
  }
  // Counts are read even after a failure, so a partial load can be checked.
  l.frames = pic.images().count();
  l.screenWidth = pic.width();
  l.globalColors = pic.globalColorMap().count();
  return l;
}

TEST(Header, SignatureIsFoundLenientlyAndShortHeadersFail) {
  const Bytes good = minimalFile();
  // Replaces the first drop bytes of the good file with prefix; a drop of 6 replaces the six-byte
  // signature.
  auto with = [&](const std::string &prefix, size_t drop) {
    Bytes f(prefix.begin(), prefix.end());
    f.insert(f.end(), good.begin() + ptrdiff_t(drop), good.end());
    return f;
  };
  struct Case {
    const char *what;
    Bytes file;
    const char *error;
  } cases[] = {
      {"GIF89a", good, ""},
      {"junk then GIF87a", with("JUNKGIF87a", 6), ""},
      {"lower case", with("gif87a", 6), ""},
      {"odd version", with("GIFxyz", 6), ""},
      {"no signature", with("JUNKJUNKJUNK", 6), "Invalid GIF signature"},
      {"cut in the screen descriptor", Bytes(good.begin(), good.begin() + 10), "Premature end of data"},
      {"four bytes", Bytes(good.begin(), good.begin() + 4), "Premature end of data"},
  };
  for (const auto &c : cases) {
    const Loaded l = load(c.file);
    EXPECT_EQ(l.error, c.error) << c.what;
    if (!*c.error) {
      EXPECT_EQ(l.frames, 1u) << c.what;
      EXPECT_EQ(l.screenWidth, 1) << c.what;
    }
  }
}

TEST(Header, GlobalMapOnlyWithItsFlag) {
  Bytes f = minimalFile();
  f[10] = 0x07;  // size bits without the presence bit
  EXPECT_EQ(load(f).globalColors, 0);
  EXPECT_EQ(load(f).frames, 1u);
}

TEST(BlockLoop, SkipsZerosAndReportsStrayBytesThenTheTrailer) {
  const Bytes good = minimalFile();
  Bytes zeros = good;
  // The zeros go at offset 13, right after the 6-byte signature and 7-byte screen descriptor.
  zeros.insert(zeros.begin() + 13, {0, 0, 0});
  // The good file's last byte is the trailer, 0x3B; stray puts 0x55 before a new trailer.
  Bytes noTrailer(good.begin(), good.end() - 1);
  Bytes stray(good.begin(), good.end() - 1);
  stray.push_back(0x55);
  stray.push_back(0x3B);
  // Cut inside a sub-block after the image data's end code (clear, 1, end
  // in the first block): the next count, 5, runs past the 2 bytes left, and
  // skipping takes what there is.
  Bytes cutInSubBlock = test::wrapFrame(1, 1, 1, false, {0x02, 0x02, 0x4C, 0x01, 0x05, 0x01, 0x02});
  cutInSubBlock.pop_back();
  struct Case {
    const char *what;
    Bytes file;
    size_t frames;
    std::vector<std::string> warnings;
  } cases[] = {
      {"zeros between blocks", zeros, 1, {}},
      {"no trailer", noTrailer, 1, {}},
      {"stray byte", stray, 1, {"Unknown GIF block type", "Invalid Image trailer"}},
      {"cut in a sub-block after the data", cutInSubBlock, 1, {}},
  };
  for (const auto &c : cases) {
    const Loaded l = load(c.file);
    EXPECT_EQ(l.error, "") << c.what;
    EXPECT_EQ(l.frames, c.frames) << c.what;
    EXPECT_EQ(l.warnings, c.warnings) << c.what;
  }
}

TEST(BlockLoop, EveryPrefixLoadsOrFailsWithACodecMessage) {
  TGIFPicture src;
  TBitmap bmp(37, 23, PixelFormat::Bit24);
  for (int y = 0; y < 23; ++y)
    for (int x = 0; x < 37; ++x) bmp.edit().setPixel(x, y, qRgb(x * 7, y * 11, (x * y) % 256));
  src.copyFrom(bmp);
  ByteWriter out;
  src.saveToStream(out);
  const Bytes file = out.take();
  // Each cut is either read or reported as a premature end, and never raises any other error.
  // Below 13 bytes the screen descriptor is incomplete, so loading must fail.
  for (size_t n = 0; n < file.size(); ++n) {
    const Loaded l = load(Bytes(file.begin(), file.begin() + ptrdiff_t(n)));
    if (n < 13) {
      EXPECT_EQ(l.error, "Premature end of data") << n;
    } else {
      EXPECT_TRUE(l.error.empty() || l.error == "Premature end of data") << n << " " << l.error;
    }
  }
}

TEST(Picture, WithoutFramesCannotBeSaved) {
  TGIFPicture pic;
  ByteWriter out;
  // Saving a picture without frames throws.
  EXPECT_EQ(messageOf([&] { pic.saveToStream(out); }), "Unsupported GIF version");
}

TEST(Picture, GlobalTableSizeBitsMatchTheTableWritten) {
  // A 2-entry global map and a frame with a 256-entry local map.
  Bytes f = {'G', 'I', 'F', '8', '7', 'a', 2, 0, 1, 0, 0x80, 0, 0, 1, 2, 3, 4, 5, 6};
  f.insert(f.end(), {0x2C, 0, 0, 0, 0, 2, 0, 1, 0, 0x87});
  for (int i = 0; i < 256; ++i) f.insert(f.end(), {uint8_t(i), uint8_t(255 - i), 9});
  // Codes 256 and 257 are the clear and end codes for an 8-bit code size, so the frame's data is
  // the two indices 200 and 17.
  const Bytes data = test::packCodes(8, {{256, 9}, {200, 9}, {17, 9}, {257, 9}});
  f.insert(f.end(), data.begin(), data.end());
  f.push_back(0x3B);
  TGIFPicture pic;
  ByteReader in(f);
  pic.loadFromStream(in);
  ASSERT_EQ(pic.images().count(), 1u);
  ByteWriter out;
  pic.saveToStream(out);
  // Only the 2-entry global table is written, so its size bits describe that table, not the
  // 256-entry local one.
  EXPECT_EQ(out.data()[10], 0xF0);  // present, resolution 8 bits, a 2-entry table
  TGIFPicture again;
  ByteReader in2(out.data());
  again.loadFromStream(in2);
  EXPECT_EQ(again.globalColorMap().count(), 2);
  EXPECT_EQ(again.images().frames(0).data(), (Bytes{200, 17}));
  // Local entry i was written as (i, 255 - i, 9), so entry 200 reads back as (200, 55, 9).
  EXPECT_EQ(again.images().frames(0).colorMap().colors(200), bgr(200, 55, 9));
}

}  // namespace
}  // namespace qm::gif
