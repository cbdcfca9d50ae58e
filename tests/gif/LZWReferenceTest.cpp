// The coders against a plain LZW encoder written here from the format's
// rules alone: a dictionary of whole strings, greedy matching, a clear code
// first and whenever code 4094 has been given out, codes one bit wider once
// the decoder's table reaches the next power of two (12 bits at most), the
// end code, least significant bit first, and 255-byte sub-blocks.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "GifTestSupport.h"
#include "gif/GIFEncoder.h"
#include "gif/GIFException.h"

namespace qm::gif {
namespace {

using test::Bytes;

class ReferenceCodes {
 public:
  void put(int code, int width) {
    for (int b = 0; b < width; ++b) bits_.push_back(((code >> b) & 1) != 0);
  }
  size_t bitCount() const { return bits_.size(); }
  // Whole bytes, the last one padded with zeros.
  Bytes bytes() const {
    Bytes out((bits_.size() + 7) / 8, 0);
    for (size_t i = 0; i < bits_.size(); ++i)
      if (bits_[i]) out[i / 8] = uint8_t(out[i / 8] | (1 << (i % 8)));
    return out;
  }

 private:
  std::vector<bool> bits_;
};

Bytes subBlocks(int codeSize, const Bytes &data) {
  Bytes out{uint8_t(codeSize)};
  for (size_t at = 0; at < data.size(); at += 255) {
    const size_t n = std::min<size_t>(255, data.size() - at);
    out.push_back(uint8_t(n));
    out.insert(out.end(), data.begin() + ptrdiff_t(at), data.begin() + ptrdiff_t(at + n));
  }
  out.push_back(0);
  return out;
}

// The pixels in the order they are stored: rows top down, or the four
// interlace passes.
Bytes storedOrder(const Bytes &px, int w, int h, bool interlaced) {
  if (!interlaced) return px;
  Bytes out;
  const int starts[] = {0, 4, 2, 1}, steps[] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass)
    for (int y = starts[pass]; y < h; y += steps[pass])
      out.insert(out.end(), px.begin() + ptrdiff_t(y) * w, px.begin() + ptrdiff_t(y + 1) * w);
  return out;
}

struct Reference {
  ReferenceCodes codes;
  int codeSize = 2;
};

// Encodes `pixels` (in stored order); with `stopBefore` set, only the codes
// written before that pixel is read, without the last string or the end.
Reference referenceEncode(int codeSize, const Bytes &pixels, size_t stopBefore = SIZE_MAX) {
  Reference r;
  r.codeSize = std::max(codeSize, 2);
  const int clear = 1 << r.codeSize, end = clear + 1;
  std::map<std::string, int> dictionary;
  int next = 0, width = 0;
  auto restart = [&] {
    dictionary.clear();
    for (int c = 0; c < clear; ++c) dictionary[std::string(1, char(c))] = c;
    next = clear + 2;
  };
  auto writeCode = [&](int code) {
    r.codes.put(code, width);
    // The decoder enters a string for every code after the first one that
    // follows a clear; its table size is then `next`.
    if (next == (1 << width) && width < 12) ++width;
  };
  r.codes.put(clear, r.codeSize + 1);
  width = r.codeSize + 1;
  restart();
  if (pixels.empty()) {
    r.codes.put(end, width);
    return r;
  }
  std::string matched(1, char(pixels[0]));
  for (size_t i = 1; i < pixels.size(); ++i) {
    if (i == stopBefore) return r;
    const std::string longer = matched + char(pixels[i]);
    if (dictionary.count(longer)) {
      matched = longer;
      continue;
    }
    writeCode(dictionary.at(matched));
    if (next < 4095) {
      dictionary[longer] = next++;
    } else {
      r.codes.put(clear, width);
      width = r.codeSize + 1;
      restart();
    }
    matched = std::string(1, char(pixels[i]));
  }
  if (stopBefore <= pixels.size()) return r;
  writeCode(dictionary.at(matched));
  r.codes.put(end, width);
  return r;
}

Bytes referenceBytes(int codeSize, const Bytes &pixels) {
  const Reference r = referenceEncode(codeSize, pixels);
  return subBlocks(r.codeSize, r.codes.bytes());
}

Bytes encode(Coder coder, int codeSize, const Bytes &px, int w, int h, bool interlaced) {
  ByteWriter out;
  compressImageData(out, coder, codeSize, 1 << std::max(codeSize, 1), px, interlaced, w, h);
  return out.take();
}

// Random pictures of one kind: noise, runs of random lengths, or a few
// colours in blocks (long strings, so that the table fills slowly).
Bytes picture(int kind, int w, int h, int colors, std::mt19937 &rng) {
  Bytes px(size_t(w) * size_t(h));
  std::uniform_int_distribution<int> colour(0, colors - 1);
  if (kind == 0) {
    for (auto &p : px) p = uint8_t(colour(rng));
  } else if (kind == 1) {
    for (size_t i = 0; i < px.size();) {
      const size_t run = 1 + rng() % 40;
      const uint8_t c = uint8_t(colour(rng));
      for (size_t k = 0; k < run && i < px.size(); ++k) px[i++] = c;
    }
  } else {
    const uint8_t few[3] = {uint8_t(colour(rng)), uint8_t(colour(rng)), uint8_t(colour(rng))};
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) px[size_t(y) * size_t(w) + size_t(x)] = few[(x / 13 + y / 5) % 3];
  }
  return px;
}

TEST(LZWReference, RandomPicturesOfEveryCodeSizeMatchThePlainEncoder) {
  std::mt19937 rng(2024);
  int checked = 0;
  for (int codeSize = 1; codeSize <= 8; ++codeSize)
    for (int kind = 0; kind < 3; ++kind)
      for (int round = 0; round < 3; ++round) {
        // Up to 60,000 pixels: noise fills the table several times over.
        const int w = 1 + int(rng() % 300), h = 1 + int(rng() % 200);
        const bool interlaced = round == 2;
        const Bytes px = picture(kind, w, h, 1 << codeSize, rng);
        const std::string what = "code size " + std::to_string(codeSize) + " kind " + std::to_string(kind) + " " +
                                 std::to_string(w) + "x" + std::to_string(h) + (interlaced ? " interlaced" : "");
        ASSERT_EQ(encode(Coder::LZW, codeSize, px, w, h, interlaced),
                  referenceBytes(codeSize, storedOrder(px, w, h, interlaced)))
            << what;
        ++checked;
      }
  EXPECT_EQ(checked, 72);
}

TEST(LZWReference, TheStringTableFillsAndClearsAsThePlainEncoder) {
  // Long strings and many of them: the table fills at 4094 again and again
  // while strings from before a clear would still match.
  for (int codeSize : {2, 8}) {
    const int colors = 1 << codeSize;
    Bytes px;
    std::mt19937 rng(9);
    for (int block = 0; block < 400; ++block) {
      const Bytes pattern = test::noise(1 + rng() % 30, colors, uint32_t(rng()));
      for (int k = 0; k < 20; ++k) px.insert(px.end(), pattern.begin(), pattern.end());
    }
    const int w = int(px.size());
    EXPECT_EQ(encode(Coder::LZW, codeSize, px, w, 1, false), referenceBytes(codeSize, px)) << codeSize;
  }
}

// A code stream parsed as a standard decoder reads it, decoded to pixels.
struct ParsedStream {
  std::vector<std::pair<int, int>> codes;  // code, width
  Bytes pixels;
  bool ended = false;
};

ParsedStream referenceDecode(const Bytes &data) {
  ParsedStream s;
  const int codeSize = data.at(0);
  Bytes bytes;
  size_t i = 1;
  while (data.at(i) != 0) {
    bytes.insert(bytes.end(), data.begin() + ptrdiff_t(i + 1), data.begin() + ptrdiff_t(i + 1 + data[i]));
    i += 1u + data[i];
  }
  const int clear = 1 << codeSize;
  std::vector<Bytes> table;
  int width = codeSize + 1;
  Bytes previous;
  auto restart = [&] {
    table.assign(size_t(clear) + 2, {});
    for (int c = 0; c < clear; ++c) table[size_t(c)] = {uint8_t(c)};
    width = codeSize + 1;
    previous.clear();
  };
  restart();
  size_t bit = 0;
  while (bit + size_t(width) <= bytes.size() * 8) {
    int code = 0;
    for (int b = 0; b < width; ++b, ++bit) code |= ((bytes[bit / 8] >> (bit % 8)) & 1) << b;
    s.codes.emplace_back(code, width);
    if (code == clear) {
      restart();
      continue;
    }
    if (code == clear + 1) {
      s.ended = true;
      break;
    }
    Bytes entry;
    if (size_t(code) < table.size() && (code < clear || !table[size_t(code)].empty())) {
      entry = table[size_t(code)];
    } else {
      EXPECT_EQ(size_t(code), table.size()) << "a code beyond the decoder's table";
      if (previous.empty()) return s;
      entry = previous;
      entry.push_back(previous[0]);
    }
    if (!previous.empty() && table.size() < 4096) {
      Bytes added = previous;
      added.push_back(entry[0]);
      table.push_back(added);
    }
    if (table.size() == (size_t(1) << width) && width < 12) ++width;
    s.pixels.insert(s.pixels.end(), entry.begin(), entry.end());
    previous = entry;
  }
  return s;
}

TEST(LZWReference, RunLengthCodesAreWhatAPlainDecoderReadsBack) {
  std::mt19937 rng(77);
  for (int codeSize = 1; codeSize <= 8; ++codeSize)
    for (int kind = 0; kind < 3; ++kind) {
      const int w = 1 + int(rng() % 300), h = 1 + int(rng() % 200);
      const bool interlaced = kind == 1;
      const Bytes px = picture(kind, w, h, 1 << codeSize, rng);
      const std::string what = "code size " + std::to_string(codeSize) + " kind " + std::to_string(kind);
      const Bytes data = encode(Coder::RLE, codeSize, px, w, h, interlaced);
      const ParsedStream s = referenceDecode(data);
      EXPECT_TRUE(s.ended) << what;
      EXPECT_EQ(s.pixels, storedOrder(px, w, h, interlaced)) << what;
      // The same codes at the same widths, packed and cut by the rules,
      // give the same bytes: no stray bits, padding or block sizes.
      ReferenceCodes repacked;
      for (auto [code, width] : s.codes) repacked.put(code, width);
      EXPECT_EQ(data, subBlocks(std::max(codeSize, 2), repacked.bytes())) << what;
    }
}

TEST(LZWReference, AColourOutsideTheTableKeepsTheFullSubBlocksWrittenBeforeIt) {
  const Bytes good = test::noise(20000, 200, 4);
  // Every position over the first blocks, where the bytes waiting in the
  // bit buffer may complete a block, and one far on.
  std::vector<size_t> positions;
  for (size_t at = 1; at < 700; ++at) positions.push_back(at);
  positions.push_back(19999);
  for (size_t bad : positions) {
    Bytes px = good;
    px[bad] = 200;
    ByteWriter out;
    EXPECT_THROW(compressImageData(out, Coder::LZW, 8, 200, px, false, 20000, 1), GIFException) << bad;
    // Every byte completed before the bad pixel was read, in whole blocks.
    const Reference before = referenceEncode(8, good, bad);
    const Bytes codes = before.codes.bytes();
    const size_t whole = before.codes.bitCount() / 8 / 255 * 255;
    Bytes expected = subBlocks(8, Bytes(codes.begin(), codes.begin() + ptrdiff_t(whole)));
    expected.pop_back();  // no terminator after a failure
    ASSERT_EQ(out.data(), expected) << bad;
  }
}

}  // namespace
}  // namespace qm::gif
