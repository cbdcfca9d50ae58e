#pragma once
// Helpers for the codec's tests: a code packer for hand-built data streams,
// a minimal file wrapper, and seeded pixel generators.
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QBuffer>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace qm::gif::test {

using Bytes = std::vector<uint8_t>;

// Packs (code, width) pairs least significant bit first, pads the last byte
// with zeros and cuts the bytes into sub-blocks of `blockSize`, then the
// zero-length block. The code-size byte comes first.
inline Bytes packCodes(int codeSize, const std::vector<std::pair<int, int>> &codes, size_t blockSize = 255) {
  Bytes data;
  uint32_t acc = 0;
  int n = 0;
  for (auto [code, width] : codes) {
    acc |= uint32_t(code) << n;
    n += width;
    while (n >= 8) {
      data.push_back(uint8_t(acc));
      acc >>= 8;
      n -= 8;
    }
  }
  if (n > 0) data.push_back(uint8_t(acc));
  Bytes out{uint8_t(codeSize)};
  for (size_t i = 0; i < data.size(); i += blockSize) {
    const size_t len = std::min(blockSize, data.size() - i);
    out.push_back(uint8_t(len));
    out.insert(out.end(), data.begin() + ptrdiff_t(i), data.begin() + ptrdiff_t(i + len));
  }
  out.push_back(0);
  return out;
}

inline void put16(Bytes &b, int v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}

// A one-frame file: "GIF89a", no global map, a local map of 2^bits grey
// entries (entry i = (i, i, i)), the descriptor and `imageData` as given.
inline Bytes wrapFrame(int width, int height, int bits, bool interlaced, const Bytes &imageData) {
  Bytes f = {'G', 'I', 'F', '8', '9', 'a'};
  put16(f, width);
  put16(f, height);
  f.insert(f.end(), {0x00, 0x00, 0x00, 0x2C});
  put16(f, 0);
  put16(f, 0);
  put16(f, width);
  put16(f, height);
  f.push_back(uint8_t(0x80 | (interlaced ? 0x40 : 0) | (bits - 1)));
  for (int i = 0; i < (1 << bits); ++i) f.insert(f.end(), {uint8_t(i), uint8_t(i), uint8_t(i)});
  f.insert(f.end(), imageData.begin(), imageData.end());
  f.push_back(0x3B);
  return f;
}

// Palette indexes as Qt's own GIF reader sees them.
inline Bytes qtIndexes(const Bytes &file) {
  QByteArray data(reinterpret_cast<const char *>(file.data()), qsizetype(file.size()));
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "gif");
  const QImage img = reader.read();
  Bytes px;
  if (img.isNull()) return px;
  const QImage rgb = img.convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < rgb.height(); ++y)
    for (int x = 0; x < rgb.width(); ++x) px.push_back(uint8_t(qRed(rgb.pixel(x, y))));
  return px;
}

inline Bytes noise(size_t n, int colors, uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> d(0, colors - 1);
  Bytes px(n);
  for (auto &p : px) p = uint8_t(d(rng));
  return px;
}

// Runs, gradients and noise mixed, so that every coder path is used.
inline Bytes mixed(int width, int height, int colors, uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes px(size_t(width) * size_t(height));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      int v;
      if (y % 3 == 0) v = (x / 7) % colors;
      else if (y % 3 == 1) v = int(rng() % unsigned(colors));
      else v = (x * y / 5) % colors;
      px[size_t(y) * size_t(width) + size_t(x)] = uint8_t(v);
    }
  return px;
}

}  // namespace qm::gif::test
