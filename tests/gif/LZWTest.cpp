#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "GifTestSupport.h"
#include "gif/GIFDecoder.h"
#include "gif/GIFEncoder.h"
#include "gif/GIFException.h"

namespace qm::gif {
namespace {

using test::Bytes;
using test::packCodes;

Bytes encode(int codeSize, int colors, const Bytes &px, int w, int h, bool interlaced = false, Coder c = Coder::LZW) {
  ByteWriter out;
  compressImageData(out, c, codeSize, colors, px, interlaced, w, h);
  return out.take();
}

struct Decoded {
  Bytes pixels;
  std::vector<std::string> warnings;
  size_t consumed = 0;
};

Decoded decode(const Bytes &data, int w, int h, bool interlaced = false, uint8_t fill = 0xEE) {
  Decoded d;
  d.pixels.assign(size_t(w) * size_t(h), fill);
  ByteReader in(data);
  decompressImageData(in, d.pixels, w, h, interlaced, [&](int, const std::string &m) { d.warnings.push_back(m); });
  d.consumed = in.position();
  return d;
}

// The codes of a data stream as a standard decoder sees them (width rules
// of the format, independent of our decoder).
std::vector<std::pair<int, int>> parseCodes(const Bytes &data) {
  const int cs = data[0];
  Bytes bytes;
  size_t i = 1;
  while (i < data.size() && data[i] != 0) {
    bytes.insert(bytes.end(), data.begin() + ptrdiff_t(i + 1), data.begin() + ptrdiff_t(i + 1 + data[i]));
    i += 1u + data[i];
  }
  const int clear = 1 << cs;
  int width = cs + 1, next = clear + 2;
  bool first = true;
  std::vector<std::pair<int, int>> codes;
  size_t bit = 0;
  while (bit + size_t(width) <= bytes.size() * 8) {
    int code = 0;
    for (int b = 0; b < width; ++b, ++bit) code |= ((bytes[bit / 8] >> (bit % 8)) & 1) << b;
    codes.emplace_back(code, width);
    if (code == clear) {
      width = cs + 1;
      next = clear + 2;
      first = true;
    } else if (code == clear + 1) {
      break;
    } else if (first) {
      first = false;
    } else if (next < 4096) {
      ++next;
      if (next == (1 << width) && width < 12) ++width;
    }
  }
  return codes;
}

// 0, 1, 0, 1 ...
Bytes alternating(size_t n) {
  Bytes px(n);
  for (size_t i = 0; i < n; ++i) px[i] = uint8_t(i % 2);
  return px;
}

// The run coder's codes for runs of one pixel each, alternating 0 and 1,
// at code size 4 (clear 16, end 17, 5 bits): each run is the pixel's own
// code, and a clear follows every 14 codes (clear code - 2), before the
// decoder's next free code could reach 32 and widen the codes. For 40
// pixels: clear, 14 codes, clear, 14 codes, clear, 12 codes, end.
std::vector<std::pair<int, int>> singlePixelRuns(int n) {
  std::vector<std::pair<int, int>> codes;
  for (int i = 0; i < n; ++i) {
    if (i % 14 == 0) codes.emplace_back(16, 5);
    codes.emplace_back(i % 2, 5);
  }
  codes.emplace_back(17, 5);
  return codes;
}

TEST(LZWEncoder, WritesHandDerivedCodes) {
  struct Case {
    int codeSize, colors, w, h;
    Bytes pixels;
    Bytes expected;
    Coder coder = Coder::LZW;
  } cases[] = {
      // One pixel: clear 4, pixel 1, end 5, three bits each.
      {2, 4, 1, 1, {1}, {0x02, 0x02, 0x4C, 0x01, 0x00}},
      // A 1-bit map still gets code size 2; the width grows to 4 bits when
      // code 8 is due (codes 4,0,1,6 at 3 bits; 8,1,5 at 4 bits).
      {1, 2, 8, 1, {0, 1, 0, 1, 0, 1, 0, 1}, {0x02, 0x03, 0x44, 0x8C, 0x51, 0x00}},
      // An empty frame: the end code alone.
      {2, 4, 0, 0, {}, {0x02, 0x01, 0x05, 0x00}},
      // The run coder on 40 pixels alternating 0 and 1: 44 codes in 28 bytes.
      {4, 16, 40, 1, alternating(40), packCodes(4, singlePixelRuns(40)), Coder::RLE},
  };
  for (const auto &c : cases)
    EXPECT_EQ(encode(c.codeSize, c.colors, c.pixels, c.w, c.h, false, c.coder), c.expected) << c.pixels.size();
}

TEST(LZWEncoder, FillsTheCodeSpaceThenClearsAtTwelveBits) {
  const Bytes px = test::noise(300 * 200, 256, 7);
  const Bytes data = encode(8, 256, px, 300, 200);
  const auto codes = parseCodes(data);
  ASSERT_GT(codes.size(), 8000u);
  EXPECT_EQ(codes.front(), std::make_pair(256, 9));
  EXPECT_EQ(codes.back().first, 257);
  int clears = 0, maxCode = 0;
  int entries = 0;  // strings the decoder has entered since the last clear
  for (size_t i = 0; i < codes.size(); ++i) {
    const auto [code, width] = codes[i];
    if (code == 256) {
      if (i > 0) {
        ++clears;
        EXPECT_EQ(width, 12);
        EXPECT_EQ(258 + entries - 1, 4094) << "a clear only when code 4094 is taken";
        ASSERT_LT(i + 1, codes.size());
        EXPECT_EQ(codes[i + 1].second, 9);
      }
      entries = 0;
      continue;
    }
    if (code != 257) maxCode = std::max(maxCode, code);
    if (i > 0 && codes[i - 1].first != 256) ++entries;
  }
  EXPECT_GE(clears, 2);
  EXPECT_LE(maxCode, 4094);
  EXPECT_EQ(decode(data, 300, 200).pixels, px);
  EXPECT_EQ(test::qtIndexes(test::wrapFrame(300, 200, 8, false, data)), px);
}

TEST(LZWEncoder, SubBlocksAreFullButTheLastAndNeverEmpty) {
  // Search for a size whose data is exactly a multiple of 255 bytes.
  bool foundExact = false;
  for (int n = 200; n < 4000; ++n) {
    const Bytes data = encode(8, 256, test::noise(size_t(n), 256, 3), n, 1);
    size_t i = 1, blocks = 0, payload = 0;
    while (data[i] != 0) {
      if (data[i + 1 + data[i]] != 0) {
        EXPECT_EQ(data[i], 255);
      }
      payload += data[i];
      i += 1u + data[i];
      ++blocks;
    }
    ASSERT_EQ(i, data.size() - 1);
    if (payload % 255 == 0) {
      foundExact = true;
      EXPECT_EQ(blocks, payload / 255);
      EXPECT_EQ(decode(data, n, 1).pixels, test::noise(size_t(n), 256, 3));
      break;
    }
  }
  EXPECT_TRUE(foundExact);
}

TEST(LZWEncoder, PixelOutsideTheColorsFailsAfterTheCodeSizeByte) {
  ByteWriter out;
  const Bytes px = {0, 1, 2, 3};
  try {
    compressImageData(out, Coder::LZW, 2, 3, px, false, 4, 1);
    FAIL() << "no exception";
  } catch (const GIFException &e) {
    EXPECT_EQ(e.message(), "Color not in color table");
  }
  EXPECT_EQ(out.data(), Bytes{0x02});
  ByteWriter rle;
  EXPECT_THROW(compressImageData(rle, Coder::RLE, 2, 3, px, false, 4, 1), GIFException);
}

TEST(LZWDictionary, FindsEveryStringEnteredAndNothingElse) {
  // As many strings as one table holds between clears, of random prefixes
  // and pixels (many prefixes with several strings after them).
  TLZWDictionary t;
  std::mt19937 rng(11);
  std::map<std::pair<int, int>, int> entered;
  for (int code = 258; code <= 4094; ++code) {
    int prefix, pixel;
    do {
      prefix = int(rng() % unsigned(code));
      pixel = int(rng() % 256);
    } while (entered.count({prefix, pixel}));
    ASSERT_EQ(t.lookup(prefix, pixel), -1);
    t.insert(prefix, pixel, code);
    entered[{prefix, pixel}] = code;
  }
  for (const auto &[key, code] : entered) ASSERT_EQ(t.lookup(key.first, key.second), code);
  int absent = 0;
  for (int prefix = 0; prefix < 4095; prefix += 7)
    for (int pixel = 0; pixel < 256; pixel += 3)
      if (!entered.count({prefix, pixel})) {
        ASSERT_EQ(t.lookup(prefix, pixel), -1) << prefix << " " << pixel;
        ++absent;
      }
  EXPECT_GT(absent, 40000);
}

TEST(LZWDictionary, RunsAreFoundByLengthUpToTheLongestEntered) {
  TLZWDictionary t;
  EXPECT_EQ(t.longestRun(7), 1u);
  EXPECT_EQ(t.runCode(7, 1), 7);
  t.addRun(7, 300);  // 7 7
  t.addRun(9, 301);  // 9 9
  t.addRun(7, 302);  // 7 7 7
  EXPECT_EQ(t.longestRun(7), 3u);
  EXPECT_EQ(t.runCode(7, 2), 300);
  EXPECT_EQ(t.runCode(7, 3), 302);
  EXPECT_EQ(t.longestRun(9), 2u);
  EXPECT_EQ(t.runCode(9, 2), 301);
  EXPECT_EQ(t.longestRun(8), 1u);
  // Runs and other strings do not meet.
  EXPECT_EQ(t.lookup(7, 7), -1);
  EXPECT_EQ(t.lookup(300, 7), -1);
}

TEST(LZWDictionary, ResetForgetsStringsAndRuns) {
  TLZWDictionary t;
  t.insert(5, 7, 300);
  t.insert(5, 9, 301);
  t.insert(300, 7, 302);
  t.addRun(5, 303);
  EXPECT_EQ(t.lookup(5, 7), 300);
  EXPECT_EQ(t.lookup(5, 9), 301);
  t.reset();
  for (auto [prefix, pixel] : {std::pair{5, 7}, std::pair{5, 9}, std::pair{300, 7}})
    EXPECT_EQ(t.lookup(prefix, pixel), -1) << prefix << " " << pixel;
  EXPECT_EQ(t.longestRun(5), 1u);
  // The same strings entered again with other codes.
  t.insert(5, 9, 258);
  t.insert(5, 7, 259);
  t.addRun(5, 260);
  EXPECT_EQ(t.lookup(5, 9), 258);
  EXPECT_EQ(t.lookup(5, 7), 259);
  EXPECT_EQ(t.lookup(300, 7), -1);
  EXPECT_EQ(t.runCode(5, 2), 260);
}

TEST(RLEEncoder, IntegerSquareRootAndRunCost) {
  for (int64_t x : {0, 1, 2, 3, 4, 8, 9, 15, 16, 17, 99, 100, 1000000, 123456789}) {
    const int64_t r = TRLEEncoder::integerSquareRoot(x);
    EXPECT_LE(r * r, x) << x;
    EXPECT_GT((r + 1) * (r + 1), x) << x;
  }
  // Runs 1+2+...+k cost k codes; a partial triangle costs one more.
  EXPECT_EQ(TRLEEncoder::runCodeCost(0, 100), 0);
  EXPECT_EQ(TRLEEncoder::runCodeCost(1, 100), 1);
  EXPECT_EQ(TRLEEncoder::runCodeCost(3, 100), 2);
  EXPECT_EQ(TRLEEncoder::runCodeCost(4, 100), 3);
  EXPECT_EQ(TRLEEncoder::runCodeCost(10, 100), 4);
  EXPECT_EQ(TRLEEncoder::runCodeCost(11, 100), 5);
  // A full table (3 codes: 1+2+3 = 6 pixels) is paid again per repeat.
  EXPECT_EQ(TRLEEncoder::runCodeCost(13, 3), 3 + 3 + 1);
}

TEST(RLEEncoder, FlatFrameIsAShortRunOfGrowingCodes) {
  const Bytes px(1000 * 1000, 5);
  const Bytes data = encode(8, 256, px, 1000, 1000, false, Coder::RLE);
  EXPECT_LT(data.size(), 2000u);
  EXPECT_EQ(decode(data, 1000, 1000).pixels, px);
  EXPECT_EQ(test::qtIndexes(test::wrapFrame(1000, 1000, 8, false, data)), px);
}

TEST(Coders, RoundTripEveryCodeSizeSizeAndLayout) {
  for (int bits = 1; bits <= 8; ++bits)
    for (auto [w, h] : {std::pair{1, 1}, std::pair{7, 5}, std::pair{300, 200}})
      for (bool interlaced : {false, true})
        for (Coder c : {Coder::LZW, Coder::RLE}) {
          const Bytes px = test::mixed(w, h, 1 << bits, uint32_t(bits * 131 + w));
          const Bytes data = encode(bits, 1 << bits, px, w, h, interlaced, c);
          const std::string what = "bits " + std::to_string(bits) + " " + std::to_string(w) + "x" + std::to_string(h) +
                                   (interlaced ? " interlaced" : "") + (c == Coder::RLE ? " rle" : " lzw");
          EXPECT_EQ(data[0], std::max(bits, 2)) << what;
          const Decoded d = decode(data, w, h, interlaced);
          EXPECT_EQ(d.pixels, px) << what;
          EXPECT_TRUE(d.warnings.empty()) << what;
          EXPECT_EQ(d.consumed, data.size()) << what;
          EXPECT_EQ(test::qtIndexes(test::wrapFrame(w, h, bits, interlaced, data)), px) << what;
        }
}

TEST(LZWDecoder, HandBuiltStreams) {
  // Code size 2: clear 4, end 5, first free 6.
  struct Case {
    const char *what;
    Bytes data;
    int w, h;
    Bytes expected;
  } cases[] = {
      {"no leading clear", packCodes(2, {{1, 3}, {2, 3}, {5, 3}}), 2, 1, {1, 2}},
      {"repeated clears", packCodes(2, {{4, 3}, {4, 3}, {4, 3}, {3, 3}, {5, 3}}), 1, 1, {3}},
      // KwKwK: code 6 is not yet in the table when it is read.
      {"kwkwk", packCodes(2, {{4, 3}, {0, 3}, {6, 3}, {5, 3}}), 3, 1, {0, 0, 0}},
      // Code 6 completes entry 7 and the width becomes 4 bits.
      {"one-byte sub-blocks",
       packCodes(2, {{4, 3}, {1, 3}, {2, 3}, {6, 3}, {7, 4}, {5, 4}}, 1),
       6,
       1,
       {1, 2, 1, 2, 2, 1}},
      {"extra blocks after the end code",
       [] {
         Bytes d = packCodes(2, {{4, 3}, {3, 3}, {5, 3}});
         d.pop_back();
         d.insert(d.end(), {2, 0xAA, 0xBB, 1, 0xCC, 0});
         return d;
       }(),
       1,
       1,
       {3}},
      {"end code after a clear", packCodes(2, {{4, 3}, {5, 3}}), 2, 1, {0xEE, 0xEE}},
  };
  for (const auto &c : cases) {
    const Decoded d = decode(c.data, c.w, c.h);
    EXPECT_EQ(d.pixels, c.expected) << c.what;
    EXPECT_EQ(d.consumed, c.data.size()) << c.what;
    EXPECT_TRUE(d.warnings.empty()) << c.what;
  }
}

TEST(LZWDecoder, KeepsDecodingAtTwelveBitsOnceTheTableIsFull) {
  // Code size 8 without clears after the start: the table fills at 4095 and
  // later codes are read at 12 bits.
  std::vector<std::pair<int, int>> codes = {{256, 9}, {7, 9}};
  int next = 258, width = 9;
  Bytes expected = {7};
  for (int i = 0; i < 4000; ++i) {
    codes.emplace_back(7, width);
    expected.push_back(7);
    if (next < 4096) {
      ++next;
      if (next == (1 << width) && width < 12) ++width;
    }
  }
  EXPECT_EQ(width, 12);
  codes.emplace_back(9, 12);
  expected.push_back(9);
  codes.emplace_back(257, 12);
  const Decoded d = decode(packCodes(8, codes), int(expected.size()), 1);
  EXPECT_EQ(d.pixels, expected);
  EXPECT_TRUE(d.warnings.empty());
}

TEST(LZWDecoder, InterlacedFramesFillEveryRow) {
  for (int h : {1, 2, 3, 5, 9}) {
    const int w = 3;
    Bytes px(size_t(w * h));
    for (size_t i = 0; i < px.size(); ++i) px[i] = uint8_t(i % 4);
    const Bytes data = encode(2, 4, px, w, h, true);
    EXPECT_EQ(decode(data, w, h, true).pixels, px) << h;
    // Qt's reader misplaces the rows of a 3-row interlaced frame (giflib and
    // PIL agree with us there), so it checks the taller ones only.
    if (h >= 5) {
      EXPECT_EQ(test::qtIndexes(test::wrapFrame(w, h, 2, true, data)), px) << h;
    }
  }
}

TEST(LZWDecoder, DamagedDataWarnsAndKeepsTheFill) {
  struct Case {
    const char *what;
    Bytes data;
    int w;
    Bytes expected;
    std::vector<std::string> warnings;
  } cases[] = {
      {"missing end code", packCodes(2, {{4, 3}, {1, 3}}), 2, {1, 0xEE}, {"Decoder bit buffer under-run"}},
      {"sub-block cut short", {0x02, 0x05, 0x4C}, 2, {1, 0xEE}, {"Premature end of data"}},
      {"no zero block", {0x02, 0x01, 0x4C}, 2, {1, 0xEE}, {}},
      {"code size 12", {0x0C, 0x01, 0xFF, 0x00}, 1, {0xEE}, {"Invalid LZW code size"}},
      // Pixels are bytes, so 8 is the largest code size; read at 9, the
      // 10 bits FF 01 would be taken as the pixel 511.
      {"code size 9", {0x09, 0x02, 0xFF, 0x01, 0x00}, 1, {0xEE}, {"Invalid LZW code size"}},
      {"code size 0", {0x00, 0x01, 0xFF, 0x00}, 1, {0xEE}, {"Invalid LZW code size"}},
      {"code above clear after a clear", packCodes(2, {{4, 3}, {7, 3}, {5, 3}}), 1, {0xEE}, {"Invalid LZW code"}},
      {"no data at all", {}, 1, {0xEE}, {}},
  };
  for (const auto &c : cases) {
    const Decoded d = decode(c.data, c.w, 1);
    EXPECT_EQ(d.pixels, c.expected) << c.what;
    EXPECT_EQ(d.warnings, c.warnings) << c.what;
  }
}

TEST(LZWDecoder, TableCycleRaises) {
  // Code 7 is accepted before it exists and becomes the old code; read
  // again, it enters entry 7 with itself as prefix, and the third read
  // walks that entry.
  const Bytes data = packCodes(2, {{4, 3}, {0, 3}, {7, 3}, {7, 3}, {7, 4}, {5, 4}});
  try {
    decode(data, 50, 1);
    FAIL() << "no exception";
  } catch (const GIFException &e) {
    EXPECT_EQ(e.message(), "Circular decoder table entry");
  }
}

TEST(LZWDecoder, EveryPrefixOfValidDataIsSafe) {
  const Bytes px = test::mixed(40, 30, 16, 5);
  const Bytes data = encode(4, 16, px, 40, 30);
  for (size_t n = 0; n < data.size(); ++n) {
    const Bytes cut(data.begin(), data.begin() + ptrdiff_t(n));
    const Decoded d = decode(cut, 40, 30);
    EXPECT_LE(d.consumed, n);
    if (n > 1 && n + 1 < data.size()) {  // without the terminator alone it is whole
      EXPECT_FALSE(d.warnings.empty() && d.pixels == px) << n;
    }
  }
}

}  // namespace
}  // namespace qm::gif
