#pragma once
// Hand-built BMP files for the bitmap tests, and the outside tools that
// check them (netpbm, ImageMagick, file).
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "support/Patience.h"

namespace qm::test {

using Bytes = std::vector<uint8_t>;

inline void put16(Bytes &b, uint32_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
inline void put32(Bytes &b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

// One BMP file, field by field.
struct BmpFile {
  int32_t width = 0;
  int32_t height = 0;
  uint16_t bits = 24;
  uint32_t compression = 0;
  uint32_t sizeImage = 0;
  uint32_t colorsUsed = 0;
  uint16_t planes = 1;
  uint32_t headerSize = 40;          // 12 for the core header
  Bytes table;                       // colour table or masks, as stored
  Bytes pixels;                      // as stored
  std::optional<uint32_t> fileSize;  // default: the true size

  Bytes bytes() const {
    Bytes b = {'B', 'M'};
    const uint32_t header = headerSize == 12 ? 12 : 40;
    const uint32_t offset = 14 + header + uint32_t(table.size());
    put32(b, fileSize.value_or(offset + uint32_t(pixels.size())));
    put32(b, 0);
    put32(b, offset);
    put32(b, headerSize);
    if (headerSize == 12) {
      put16(b, uint32_t(width));
      put16(b, uint32_t(height));
      put16(b, planes);
      put16(b, bits);
    } else {
      put32(b, uint32_t(width));
      put32(b, uint32_t(height));
      put16(b, planes);
      put16(b, bits);
      put32(b, compression);
      put32(b, sizeImage);
      put32(b, 0);
      put32(b, 0);
      put32(b, colorsUsed);
      put32(b, 0);
    }
    b.insert(b.end(), table.begin(), table.end());
    b.insert(b.end(), pixels.begin(), pixels.end());
    return b;
  }
};

// Colour i of a test palette.
inline QRgb paletteColor(int i) { return qRgb((i * 37 + 11) % 256, (i * 91 + 5) % 256, (i * 53 + 200) % 256); }

// n palette entries of 4 (info header) or 3 (core header) bytes.
inline Bytes palette(int n, int entrySize = 4) {
  Bytes b;
  for (int i = 0; i < n; ++i) {
    const QRgb c = paletteColor(i);
    b.push_back(uint8_t(qBlue(c)));
    b.push_back(uint8_t(qGreen(c)));
    b.push_back(uint8_t(qRed(c)));
    if (entrySize == 4) b.push_back(0);
  }
  return b;
}

// Stored rows (bottom row first unless topDown) of `bits`-wide raw values,
// each row padded to 4 bytes. 24-bit values are 0xRRGGBB.
inline Bytes rows(int w, int h, int bits, const std::function<uint32_t(int, int)> &value, bool topDown = false) {
  Bytes b;
  const size_t stride = (size_t(w) * size_t(bits) + 31) / 32 * 4;
  for (int i = 0; i < h; ++i) {
    const int y = topDown ? i : h - 1 - i;
    Bytes row(stride, 0);
    for (int x = 0; x < w; ++x) {
      const uint32_t v = value(x, y);
      switch (bits) {
        case 1: row[size_t(x) / 8] |= uint8_t((v & 1) << (7 - x % 8)); break;
        case 4: row[size_t(x) / 2] |= uint8_t((v & 15) << ((x & 1) ? 0 : 4)); break;
        case 8: row[size_t(x)] = uint8_t(v); break;
        case 16: row[2 * size_t(x)] = uint8_t(v), row[2 * size_t(x) + 1] = uint8_t(v >> 8); break;
        case 24:
          for (int k = 0; k < 3; ++k) row[3 * size_t(x) + size_t(k)] = uint8_t(v >> (8 * k));
          break;
        case 32:
          for (int k = 0; k < 4; ++k) row[4 * size_t(x) + size_t(k)] = uint8_t(v >> (8 * k));
          break;
      }
    }
    b.insert(b.end(), row.begin(), row.end());
  }
  return b;
}

struct ToolResult {
  int exitCode = -1;
  QByteArray out;
  QByteArray err;
};

// Runs an outside tool on a temporary file holding `bytes`.
inline ToolResult runOnFile(const QString &program, QStringList args, const Bytes &bytes,
                            const QString &fileName = QStringLiteral("in.bmp")) {
  QTemporaryDir dir;
  const QString path = dir.filePath(fileName);
  {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return {};
    f.write(reinterpret_cast<const char *>(bytes.data()), qint64(bytes.size()));
  }
  args << path;
  QProcess p;
  p.start(program, args);
  if (!finished(p)) return {};
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
          p.readAllStandardError()};
}

// The pixels that netpbm's bmptopnm reads from a BMP file.
inline QImage netpbmPixels(const Bytes &bmp) {
  const ToolResult r = runOnFile(QStringLiteral("bmptopnm"), {}, bmp);
  if (r.exitCode != 0) return {};
  return QImage::fromData(r.out).convertToFormat(QImage::Format_RGB32);
}

}  // namespace qm::test

namespace qm::test {

// The pixels that ImageMagick reads from a BMP file (it honours bit-field
// masks, which bmptopnm ignores in a 40-byte header).
inline QImage magickPixels(const Bytes &bmp) {
  QTemporaryDir dir;
  const QString in = dir.filePath(QStringLiteral("in.bmp"));
  {
    QFile f(in);
    if (!f.open(QIODevice::WriteOnly)) return {};
    f.write(reinterpret_cast<const char *>(bmp.data()), qint64(bmp.size()));
  }
  QProcess p;
  p.start(QStringLiteral("convert"), {in, QStringLiteral("-depth"), QStringLiteral("8"), QStringLiteral("ppm:-")});
  if (!finished(p) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return {};
  return QImage::fromData(p.readAllStandardOutput()).convertToFormat(QImage::Format_RGB32);
}

}  // namespace qm::test

namespace qm::test {

// Empty when `ours` and `ref` hold the same pixels at `channelBits` per
// channel (green one bit finer when `greenFiner`, as in 565); otherwise where
// they first differ. Outside readers scale a 5-bit channel by c * 255 / 31,
// Qt by copying bits; both come back to the stored value at its precision.
inline std::string pixelDifference(const QImage &ours, const QImage &ref, int channelBits = 8,
                                   bool greenFiner = false) {
  if (ours.size() != ref.size()) return "sizes differ";
  auto channel = [&](int v, bool fine) {
    if (channelBits == 8) return v;
    const int bits = channelBits + (fine ? 1 : 0);
    return (v * ((1 << bits) - 1) + 127) / 255;
  };
  for (int y = 0; y < ref.height(); ++y)
    for (int x = 0; x < ref.width(); ++x) {
      const QRgb a = ours.pixel(x, y), b = ref.pixel(x, y);
      if (channel(qRed(a), false) != channel(qRed(b), false) ||
          channel(qGreen(a), greenFiner) != channel(qGreen(b), greenFiner) ||
          channel(qBlue(a), false) != channel(qBlue(b), false))
        return "pixel " + std::to_string(x) + "," + std::to_string(y);
    }
  return {};
}

}  // namespace qm::test
