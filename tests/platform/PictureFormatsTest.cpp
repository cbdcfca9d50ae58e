/*
 * Exercises the shared picture-format registry: registering a format by file extension with a
 * description and factory, finding, listing and unregistering it, and loading a file as the
 * graphic its extension names. ByteGraphic, whose whole file is one byte giving its width, lets
 * loading be checked without a real codec; a BMP file checks a built-in format. The registry is
 * global, so each test removes its QMT entry before ending.
 */
#include <gtest/gtest.h>

#include <QPainter>
#include <QTemporaryDir>

#include "platform/picture/Bitmap.h"
#include "platform/base/Exceptions.h"
#include "platform/picture/PictureFormats.h"

namespace qm {
namespace {

// A stand-in codec: a graphic that reads one byte as its width.
class ByteGraphic : public TGraphic {
 public:
  int width() const override { return w_; }
  int height() const override { return 1; }
  bool isEmpty() const override { return w_ == 0; }
  // The width comes from one byte, so it ranges over 0..255 and a zero byte gives an empty
  // graphic; saveToStream writes the same byte back.
  void loadFromStream(ByteReader &in) override { w_ = in.u8(); }
  void saveToStream(ByteWriter &out) const override { out.u8(uint8_t(w_)); }
  void draw(QPainter &, const QRect &) const override {}

 private:
  int w_ = 0;
};

std::unique_ptr<TGraphic> makeByteGraphic() { return std::make_unique<ByteGraphic>(); }

TEST(PictureFormats, RegistersFindsAndUnregistersByExtensionWithoutCase) {
  // Nothing is registered under this extension before the test adds it.
  EXPECT_FALSE(PictureFormats::find("QMT").has_value());
  PictureFormats::registerFileFormat("qmt", "Test Image", makeByteGraphic);
  auto found = PictureFormats::find("Qmt");
  ASSERT_TRUE(found.has_value());
  // The entry keeps the extension in upper case whatever case it was registered or looked up in.
  EXPECT_EQ(found->extension, "QMT");
  EXPECT_EQ(found->description, "Test Image");
  // Registering an existing extension in another case replaces its entry instead of adding a
  // second, as the count below checks.
  PictureFormats::registerFileFormat("QMT", "Other", makeByteGraphic);
  EXPECT_EQ(PictureFormats::find("qmt")->description, "Other");
  const auto all = PictureFormats::formats();
  EXPECT_EQ(std::count_if(all.begin(), all.end(), [](const PictureFormat &f) { return f.extension == "QMT"; }), 1);
  PictureFormats::unregisterFileFormat("qMt");
  EXPECT_FALSE(PictureFormats::find("QMT").has_value());
  // Unregistering one format leaves the others, bmp among them, in place.
  ASSERT_TRUE(PictureFormats::find("bmp").has_value());
}

TEST(PictureFormats, LoadsAFileAsTheGraphicOfItsExtension) {
  QTemporaryDir dir;
  PictureFormats::registerFileFormat("QMT", "Test Image", makeByteGraphic);
  const QString path = dir.filePath("a.Qmt");
  ByteGraphic seven;
  ByteWriter w;
  w.u8(7);
  {
    ByteReader r(w.data());
    // Loading one byte of 7 sets the width that is then written to the file.
    seven.loadFromStream(r);
  }
  seven.saveToFile(path);
  const std::unique_ptr<TGraphic> g = PictureFormats::loadFromFile(path);
  ASSERT_NE(dynamic_cast<ByteGraphic *>(g.get()), nullptr);
  EXPECT_EQ(g->width(), 7);
  PictureFormats::unregisterFileFormat("QMT");

  TBitmap bmp(3, 2, PixelFormat::Bit24);
  bmp.edit().setPixel(2, 1, qRgb(10, 20, 30));
  bmp.saveToFile(dir.filePath("b.BMP"));
  const std::unique_ptr<TGraphic> loaded = PictureFormats::loadFromFile(dir.filePath("b.BMP"));
  const auto *asBitmap = dynamic_cast<TBitmap *>(loaded.get());
  ASSERT_NE(asBitmap, nullptr);
  EXPECT_EQ(asBitmap->image().pixel(2, 1), qRgb(10, 20, 30));
}

TEST(PictureFormats, UnknownExtensionsAndMissingFilesAreReported) {
  QTemporaryDir dir;
  try {
    PictureFormats::loadFromFile(dir.filePath("x.qmz"));
    FAIL();
  } catch (const EInvalidGraphic &e) {
    // The extension is checked before the file is opened: x.qmz does not exist, yet the error
    // names the extension.
    EXPECT_EQ(e.message(), "Unknown picture file extension (.qmz)");
  }
  // A known extension with no file behind it gives EFOpenError instead.
  EXPECT_THROW(PictureFormats::loadFromFile(dir.filePath("none.bmp")), EFOpenError);
}

}  // namespace
}  // namespace qm
