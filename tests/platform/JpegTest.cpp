/*
 * Checks the JPEG codec against libjpeg's command-line tools. Pictures it compresses must match
 * cjpeg's output byte for byte, and files it decodes must match djpeg's pixels and save back
 * unchanged. Small helpers build gradient pictures, write them as PPM for the tools, and move
 * between QImage, TBitmap and bytes. The remaining cases feed the decoder garbage, cut, oversized
 * and scan-repeating files and expect an EJPEGError, sometimes with a specific libjpeg code, and
 * check where shown that the reader and picture are left as they were. A last case loads saved
 * files through the picture-format registry by extension.
 */
#include <gtest/gtest.h>

#include <jpeglib.h>
#include <jerror.h>

#include <QRegularExpression>

#include "platform/picture/Bitmap.h"
#include "platform/base/Exceptions.h"
#include "platform/picture/Jpeg.h"
#include "platform/picture/PictureFormats.h"
#include "tests/platform/BmpFixtures.h"

namespace qm {
namespace {

using test::Bytes;

// A binary PPM of the picture's pixels, built by hand.
Bytes ppm(const QImage &img) {
  // Header of a binary PPM with 8 bits per channel, e.g. "P6\n3 2\n255\n" for a 3 x 2 picture;
  // pixels follow row by row as red, green and blue bytes, with any alpha dropped.
  const std::string head = "P6\n" + std::to_string(img.width()) + " " + std::to_string(img.height()) + "\n255\n";
  Bytes b(head.begin(), head.end());
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const QRgb c = img.pixel(x, y);
      b.insert(b.end(), {uint8_t(qRed(c)), uint8_t(qGreen(c)), uint8_t(qBlue(c))});
    }
  return b;
}

// Red ramps from 0 in the first column to 255 in the last (x * 255 / (w - 1)), green steps 7 per
// row modulo 256 and blue mixes both coordinates; std::max keeps a one-pixel-wide picture from
// dividing by zero, its red then staying 0.
QImage gradient(int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.setPixel(x, y, qRgb(x * 255 / std::max(w - 1, 1), y * 7 % 256, (x * y * 13) % 256));
  return img;
}

TBitmap bitmapOf(const QImage &img, PixelFormat format) {
  TBitmap b;
  b.assign(img, format);
  return b;
}

Bytes jpegOf(const TBitmap &bmp) {
  TJPEGImage jpeg;
  jpeg.assign(bmp);
  return jpeg.saveToBytes();
}

// The JPEG that libjpeg's own cjpeg writes at quality 90.
Bytes cjpeg(const QImage &img, QStringList extra = {}) {
  // The extra options follow "-quality 90"; the PPM goes in under the name in.ppm and the tool's
  // standard output is taken as the JPEG.
  const test::ToolResult r = test::runOnFile("cjpeg", QStringList{"-quality", "90"} + extra, ppm(img), "in.ppm");
  // A failed run is recorded but not fatal: whatever the tool printed is still returned, so the
  // comparison that follows fails as well.
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  return Bytes(r.out.begin(), r.out.end());
}

QImage djpeg(const Bytes &jpeg) {
  const test::ToolResult r = test::runOnFile("djpeg", {"-ppm"}, jpeg, "in.jpg");
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  // djpeg's PPM output is parsed by Qt and brought to RGB32 so it compares pixel for pixel with
  // the decoded bitmap.
  return QImage::fromData(r.out).convertToFormat(QImage::Format_RGB32);
}

// True only when f throws EJPEGError whose message() is exactly "JPEG error #" and a number;
// what() goes to message for the failure report. A normal return gives false, and exceptions of
// other types pass out of the call.
bool isJpegError(const std::function<void()> &f, std::string *message) {
  try {
    f();
  } catch (const EJPEGError &e) {
    *message = e.what();
    return QRegularExpression("^JPEG error #\\d+$").match(e.message()).hasMatch();
  }
  return false;
}

TEST(Jpeg, WritesTheSameBytesAsCjpegAtQuality90) {
  struct Case {
    const char *name;
    TBitmap bitmap;
  };
  // Made 1-bit first so the Bit1 case starts from a two-colour picture.
  QImage mono = gradient(19, 5).convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
  const Case cases[] = {
      {"one pixel", bitmapOf(gradient(1, 1), PixelFormat::Device)},
      {"odd sizes, 24 bits", bitmapOf(gradient(37, 21), PixelFormat::Bit24)},
      {"larger than one block row, 32 bits", bitmapOf(gradient(130, 70), PixelFormat::Bit32)},
      {"8-bit palette", bitmapOf(gradient(16, 16), PixelFormat::Bit8)},
      {"1 bit", bitmapOf(mono, PixelFormat::Bit1)},
      {"16 bits", bitmapOf(gradient(9, 9), PixelFormat::Bit16)},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes ours = jpegOf(c.bitmap);
    ASSERT_FALSE(ours.empty());
    // cjpeg gets the bitmap's own image after its conversion to the case's pixel format, so both
    // encoders see the same pixels.
    EXPECT_EQ(ours, cjpeg(c.bitmap.image()));
    const test::ToolResult info = test::runOnFile("jpeginfo", {"-c"}, ours, "out.jpg");
    // Colour ("24bit"), baseline ("N", not progressive), and intact ("OK").
    EXPECT_TRUE(QRegularExpression(" 24bit N JFIF +\\d+ +OK").match(QString::fromUtf8(info.out)).hasMatch())
        << info.out.toStdString();
  }
}

TEST(Jpeg, DecodesTheSamePixelsAsDjpegInto24Bits) {
  struct Case {
    const char *name;
    Bytes file;
  };
  const Case cases[] = {
      {"colour", cjpeg(gradient(33, 17))},
      {"greyscale", cjpeg(gradient(20, 12), {"-grayscale"})},
      {"progressive", cjpeg(gradient(40, 24), {"-progressive"})},
      {"4:4:4", cjpeg(gradient(15, 15), {"-sample", "1x1"})},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Bytes stream = c.file;
    ByteReader in(stream);
    TJPEGImage jpeg;
    jpeg.loadFromStream(in);
    // The whole file, end-of-image marker included, must be consumed.
    EXPECT_TRUE(in.atEnd());
    // Greyscale and progressive files also come out as 24-bit bitmaps.
    EXPECT_EQ(jpeg.bitmap().pixelFormat(), PixelFormat::Bit24);
    // pixelDifference yields an empty string when the two images match.
    EXPECT_EQ(test::pixelDifference(jpeg.bitmap().image(), djpeg(c.file)), "");
    // A loaded picture writes back the file it came from.
    EXPECT_EQ(jpeg.saveToBytes(), c.file);
  }
}

TEST(Jpeg, AssigningAfterLoadingCompressesAfresh) {
  // Progressive, so a save that handed back the loaded bytes instead of recompressing would differ
  // from cjpeg's baseline output.
  const Bytes original = cjpeg(gradient(8, 8), {"-progressive"});
  ByteReader in(original);
  TJPEGImage jpeg;
  jpeg.loadFromStream(in);
  const TBitmap other = bitmapOf(gradient(5, 3), PixelFormat::Bit24);
  jpeg.assign(other);
  EXPECT_EQ(jpeg.width(), 5);
  EXPECT_EQ(jpeg.saveToBytes(), cjpeg(other.image()));
}

TEST(Jpeg, GarbageAndCutFilesGiveAJpegErrorAndChangeNothing) {
  const Bytes good = cjpeg(gradient(24, 16));
  std::vector<std::pair<std::string, Bytes>> bad = {
      {"empty", {}},
      {"a bitmap", bitmapOf(gradient(3, 3), PixelFormat::Bit24).saveToBytes()},
      {"start of image only", {0xFF, 0xD8}},
      {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'j', 'p', 'e', 'g'}},
  };
  // Every proper prefix of the good file, from its first byte up to all but its last, must fail as
  // well.
  for (size_t cut = 1; cut < good.size(); ++cut)
    bad.push_back({"cut at " + std::to_string(cut), Bytes(good.begin(), good.begin() + std::ptrdiff_t(cut))});
  const TBitmap before = bitmapOf(gradient(4, 4), PixelFormat::Bit24);
  for (const auto &[name, bytes] : bad) {
    SCOPED_TRACE(name);
    TJPEGImage jpeg;
    // A picture assigned beforehand lets the test see that a failed load leaves it untouched.
    jpeg.assign(before);
    ByteReader in(bytes);
    std::string message;
    EXPECT_TRUE(isJpegError([&] { jpeg.loadFromStream(in); }, &message)) << message;
    // After a failure the reader is back where it started.
    EXPECT_EQ(in.position(), 0u);
    EXPECT_EQ(jpeg.bitmap().image(), before.image());
  }
}

TEST(Jpeg, AnOversizedPictureIsRefusedBeforeDecoding) {
  Bytes file = cjpeg(gradient(16, 16));
  // Give the frame header a height and width of 65000.
  size_t sof = 2;
  while (sof + 1 < file.size() && !(file[sof] == 0xFF && file[sof + 1] == 0xC0)) ++sof;
  // The search ends at the file's end if the marker is missing; this assertion also checks that
  // the height and width bytes after the marker lie inside the file.
  ASSERT_LT(sof + 9, file.size());
  // After the two marker bytes come a two-byte length and a precision byte, so the big-endian
  // height sits at offsets 5 and 6 and the width at 7 and 8.
  file[sof + 5] = 0xFD, file[sof + 6] = 0xE8;
  file[sof + 7] = 0xFD, file[sof + 8] = 0xE8;
  ByteReader in(file);
  TJPEGImage jpeg;
  try {
    jpeg.loadFromStream(in);
    FAIL();
  } catch (const EJPEGError &e) {
    EXPECT_EQ(e.code(), JERR_IMAGE_TOO_BIG);
  }
}

TEST(Jpeg, AFileThatRepeatsScansWithoutEndIsRefused) {
  const Bytes file = cjpeg(gradient(16, 16), {"-progressive"});
  // The last scan runs from the last start-of-scan marker to the end-of-image marker.
  size_t sos = file.size() - 2;
  while (sos > 0 && !(file[sos] == 0xFF && file[sos + 1] == 0xDA)) --sos;
  ASSERT_GT(sos, 0u);
  // The last scan's bytes, from its marker up to but not including the two-byte end-of-image
  // marker.
  const Bytes scan(file.begin() + std::ptrdiff_t(sos), file.end() - 2);
  Bytes bomb(file.begin(), file.end() - 2);
  // The file without its end marker, then 1200 extra copies of the last scan, then the end marker
  // again.
  for (int i = 0; i < 1200; ++i) bomb.insert(bomb.end(), scan.begin(), scan.end());
  bomb.insert(bomb.end(), {0xFF, 0xD9});
  Bytes fewer(file.begin(), file.end() - 2);
  for (int i = 0; i < 20; ++i) fewer.insert(fewer.end(), scan.begin(), scan.end());
  fewer.insert(fewer.end(), {0xFF, 0xD9});

  TJPEGImage jpeg;
  ByteReader few(fewer);
  jpeg.loadFromStream(few);  // repeated scans are only a warning
  EXPECT_EQ(jpeg.width(), 16);
  ByteReader in(bomb);
  std::string message;
  // The same object, now holding the 16-pixel picture, must refuse the long repetition.
  EXPECT_TRUE(isJpegError([&] { jpeg.loadFromStream(in); }, &message)) << message;
}

TEST(Jpeg, APictureFarLargerThanItsFileIsRefusedBeforeDecoding) {
  Bytes file = cjpeg(gradient(16, 16));
  size_t sof = 2;
  while (sof + 1 < file.size() && !(file[sof] == 0xFF && file[sof + 1] == 0xC0)) ++sof;
  ASSERT_LT(sof + 9, file.size());
  // 2000 x 2000 pixels (under the size limit) announced by a file of a few
  // hundred bytes; 1000 x 1000 are decoded (the missing blocks left grey, as
  // libjpeg does when the data ends with its end marker).
  for (const int side : {2000, 1000}) {
    // Big-endian 16-bit value: for 2000 the high byte is 7 and the low byte 208.
    file[sof + 5] = uint8_t(side >> 8), file[sof + 6] = uint8_t(side);
    file[sof + 7] = uint8_t(side >> 8), file[sof + 8] = uint8_t(side);
    ByteReader in(file);
    TJPEGImage jpeg;
    try {
      jpeg.loadFromStream(in);
      // Only the 1000-pixel side may load; the catch checks that a refusal came for the 2000 side
      // and for size.
      EXPECT_EQ(side, 1000);
      EXPECT_EQ(jpeg.width(), 1000);
    } catch (const EJPEGError &e) {
      EXPECT_EQ(side, 2000);
      EXPECT_EQ(e.code(), JERR_IMAGE_TOO_BIG);
    }
  }
}

TEST(Jpeg, ScansCostNoMorePassesOverThePictureThanTheFileSizePaysFor) {
  // A flat 2048 x 2048 progressive picture, its last scan repeated: a few
  // repeats decode, hundreds of passes over 4 M pixels from a file of some
  // tens of kilobytes do not.
  const int side = 2048;
  const std::string head = "P6\n" + std::to_string(side) + " " + std::to_string(side) + "\n255\n";
  Bytes flat(head.begin(), head.end());
  // Over 12 MB of one colour, which cjpeg compresses into a small file.
  for (int i = 0; i < side * side; ++i) flat.insert(flat.end(), {90, 140, 200});
  const test::ToolResult r = test::runOnFile("cjpeg", {"-progressive"}, flat, "in.ppm");
  ASSERT_EQ(r.exitCode, 0);
  const Bytes file(r.out.begin(), r.out.end());
  size_t sos = file.size() - 2;
  while (sos > 0 && !(file[sos] == 0xFF && file[sos + 1] == 0xDA)) --sos;
  const Bytes scan(file.begin() + std::ptrdiff_t(sos), file.end() - 2);
  auto repeated = [&](int times) {
    Bytes out(file.begin(), file.end() - 2);
    for (int i = 0; i < times; ++i) out.insert(out.end(), scan.begin(), scan.end());
    out.insert(out.end(), {0xFF, 0xD9});
    return out;
  };
  // Five extra passes must decode; 900 must be refused although the file stays under 100000 bytes,
  // as the next line checks.
  const Bytes few = repeated(5), many = repeated(900);
  ASSERT_LT(many.size(), 100000u);
  TJPEGImage jpeg;
  ByteReader in(few);
  jpeg.loadFromStream(in);
  EXPECT_EQ(jpeg.width(), side);
  ByteReader bomb(many);
  try {
    jpeg.loadFromStream(bomb);
    ADD_FAILURE() << "decoded";
  } catch (const EJPEGError &e) {
    EXPECT_EQ(e.code(), JERR_IMAGE_TOO_BIG);
  }
}

TEST(Jpeg, AnEmptyPictureCannotBeCompressed) {
  TJPEGImage jpeg;
  // A default TBitmap has no pixels; saving it must fail with a JPEG error rather than produce
  // output.
  jpeg.assign(TBitmap());
  std::string message;
  EXPECT_TRUE(isJpegError([&] { jpeg.saveToBytes(); }, &message)) << message;
}

TEST(Jpeg, JpegFilesLoadThroughThePictureFormats) {
  QTemporaryDir dir;
  const TBitmap bmp = bitmapOf(gradient(6, 4), PixelFormat::Bit24);
  TJPEGImage jpeg;
  jpeg.assign(bmp);
  // The upper-case second name checks that the extension is matched without regard to case.
  for (const char *name : {"a.jpg", "b.JPEG"}) {
    jpeg.saveToFile(dir.filePath(name));
    const std::unique_ptr<TGraphic> g = PictureFormats::loadFromFile(dir.filePath(name));
    const auto *loaded = dynamic_cast<TJPEGImage *>(g.get());
    ASSERT_NE(loaded, nullptr) << name;
    EXPECT_EQ(loaded->width(), 6);
    EXPECT_EQ(loaded->saveToBytes(), jpeg.saveToBytes());
  }
}

}  // namespace
}  // namespace qm
