#pragma once
// Pictures, files and outside tools (cjpeg, jpeginfo, giflib, ImageMagick,
// PIL) for the export and publishing tests.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <cstdint>
#include <vector>

#include "platform/picture/Bitmap.h"
#include "platform/io/ByteStream.h"
#include "support/Patience.h"

namespace qm::test {

using Bytes = std::vector<uint8_t>;

struct ToolRun {
  int exitCode = -1;
  QByteArray out;
};

inline ToolRun runTool(const QString &program, const QStringList &args, const QByteArray &input = {}) {
  if (QStandardPaths::findExecutable(program).isEmpty() && !QFile::exists(program)) {
    ADD_FAILURE() << "missing tool " << program.toStdString();
    return {};
  }
  QProcess p;
  p.start(program, args);
  p.waitForStarted(-1);
  if (!input.isEmpty()) p.write(input);
  p.closeWriteChannel();
  finished(p);
  return {p.exitCode(), p.readAllStandardOutput()};
}

inline Bytes fileBytes(const QString &path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  const QByteArray a = f.readAll();
  return Bytes(a.begin(), a.end());
}

inline void writeBytes(const QString &path, const Bytes &bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()));
}

// Web-palette colours only (every channel a multiple of 0x33), so reducing
// to the colour cube keeps every pixel as it is.
inline QRgb webColour(int x, int y) {
  return qRgb(((x * 7 + y) % 6) * 0x33, ((y * 5 + x / 3) % 6) * 0x33, ((x + y * 2) % 6) * 0x33);
}

inline TBitmap webPicture(int w, int h, PixelFormat format) {
  QImage img(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.setPixel(x, y, webColour(x, y));
  TBitmap bmp;
  bmp.assign(img, format);
  return bmp;
}

// The picture as rows of R, G, B bytes.
inline QByteArray rgbBytes(const QImage &image) {
  const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
  QByteArray out;
  for (int y = 0; y < rgb.height(); ++y)
    out.append(reinterpret_cast<const char *>(rgb.constScanLine(y)), rgb.width() * 3);
  return out;
}

inline QByteArray ppm(const QImage &image) {
  return QByteArray("P6\n") + QByteArray::number(image.width()) + ' ' + QByteArray::number(image.height()) + "\n255\n" +
         rgbBytes(image);
}

// What cjpeg -quality 90 writes for the picture.
inline Bytes cjpegBytes(const QImage &image) {
  const ToolRun r = runTool(QStringLiteral("cjpeg"), {QStringLiteral("-quality"), QStringLiteral("90")}, ppm(image));
  return Bytes(r.out.begin(), r.out.end());
}

inline bool jpeginfoSaysOk(const QString &path) {
  const ToolRun r = runTool(QStringLiteral("jpeginfo"), {QStringLiteral("-c"), path});
  return r.exitCode == 0 && r.out.trimmed().endsWith(" OK");
}

// The pixels of a GIF file as RGB rows, as giflib, ImageMagick and PIL read them.
inline QByteArray gif2rgbPixels(const QString &path, const QString &scratch) {
  runTool(QStringLiteral("gif2rgb"), {QStringLiteral("-1"), QStringLiteral("-o"), scratch, path});
  QFile f(scratch);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
inline QByteArray magickPixels(const QString &path) {
  return runTool(QStringLiteral("convert"),
                 {path, QStringLiteral("-depth"), QStringLiteral("8"), QStringLiteral("rgb:-")})
      .out;
}
inline QByteArray pilPixels(const QString &path) {
  return runTool(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys; from PIL import Image; "
                                 "sys.stdout.buffer.write(Image.open(sys.argv[1]).convert('RGB').tobytes())"),
                  path})
      .out;
}

// A 3 x 2 picture of 8 bits per pixel with a four-colour table, byte by byte.
inline Bytes handMadeBmp8() {
  Bytes b = {'B', 'M'};
  auto put16 = [&b](uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
  };
  auto put32 = [&b](uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
  };
  const uint32_t offset = 14 + 40 + 16;
  // clang-format off
  put32(offset + 8); put32(0); put32(offset);
  put32(40); put32(3); put32(2); put16(1); put16(8); put32(0); put32(8);
  put32(0); put32(0); put32(4); put32(0);
  // clang-format on
  for (uint32_t c : {0x000000u, 0x0000FFu, 0x00FF00u, 0xFF0000u}) put32(c);
  for (uint8_t p : {uint8_t{0}, uint8_t{1}, uint8_t{2}, uint8_t{0}, uint8_t{3}, uint8_t{2}, uint8_t{1}, uint8_t{0}})
    b.push_back(p);  // two rows of 3 + padding
  return b;
}

inline TBitmap loadBitmap(const Bytes &bytes) {
  TBitmap bmp;
  ByteReader in(bytes);
  bmp.loadFromStream(in);
  return bmp;
}

// Every entry below `dir` as "d path" or "f path", sorted.
inline QStringList treeOf(const QString &dir) {
  QStringList out;
  QDirIterator it(dir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    it.next();
    out << (it.fileInfo().isDir() ? QStringLiteral("d ") : QStringLiteral("f ")) + it.filePath().mid(dir.size() + 1);
  }
  out.sort();
  return out;
}

}  // namespace qm::test
