/*
 * Loads object records of every kind from bytes and checks three things: reading stops at the
 * record's end, the expected fields are filled, and saving again gives identical bytes. Further
 * cases vary a picture's size fields, use an empty picture, cut records short, put a string where
 * a picture belongs, and carry a style colour through a round trip.
 */
#include <gtest/gtest.h>

#include "model/RecordCases.h"

namespace qm {
namespace {

using namespace qm::test;

// Trailing bytes after each record; the reader must leave both of them unread.
const Bytes kNext = {0x5A, 0xA5};

template <class T>
const T &as(const TqmObject &o) {
  // A reference cast, so a wrong kind throws and fails the test instead of yielding null.
  return dynamic_cast<const T &>(o);
}

TEST(ObjectRecordLoad, EachKindReadsItsRecordAndWritesItBackUnchanged) {
  for (const RecordCase &c : kRecords) {
    SCOPED_TRACE(c.what);
    const Bytes record = c.expected();
    const Bytes input = cat({record, kNext});
    auto obj = createObject(c.kind);
    ByteReader in(input);
    obj->loadFromStream(in, c.form);
    EXPECT_EQ(in.remaining(), kNext.size());
    EXPECT_EQ(obj->Name, "Nm");
    EXPECT_EQ(saved(*obj, c.form), record);
    if (c.form == RecordForm::Old) {
      // Fields the old form does not hold keep their defaults.
      EXPECT_EQ(obj->Group, "");
      EXPECT_EQ(obj->Reserved, ReservedBytes{});
      if (c.kind == kind::Button) {
        EXPECT_EQ(as<TqmButton>(*obj).Color, 0x00FFFFFFu);
        EXPECT_EQ(as<TqmButton>(*obj).Caption, "");
        EXPECT_EQ(as<TqmButton>(*obj).Style, StyleRecord{});
      }
      if (c.kind == kind::Label) {
        EXPECT_EQ(as<TqmLabel>(*obj).Color, 0x00FFFFFFu);
      }
    } else {
      EXPECT_EQ(obj->Group, "Gp");
      if (c.kind == kind::Button) {
        const auto &b = as<TqmButton>(*obj);
        EXPECT_EQ(b.Color, 0x00123456u);
        EXPECT_EQ(b.ReservedValue, -2);
        EXPECT_EQ(b.ReservedByte, 0x7E);
        EXPECT_EQ(b.Caption, "Cap");
        EXPECT_EQ(b.Style.name(), "S");
      }
    }
    if (c.kind == kind::Image) {
      const TBitmap &bmp = as<TqmImage>(*obj).Bitmap;
      ASSERT_EQ(bmp.width(), 1);
      ASSERT_EQ(bmp.height(), 1);
      // Alpha is masked off; only full red must remain.
      EXPECT_EQ(bmp.image().pixel(0, 0) & 0xFFFFFF, 0xFF0000u);
    }
  }
}

TEST(ObjectRecordLoad, PictureIsFramedByItsInfoHeaderNotItsFileSize) {
  struct Case {
    uint32_t fileSize;
    uint32_t imageSize;
  };
  // File-size values that are wrong, zero or maximal, with image sizes of 4 or 0, must not change
  // how much of the record the picture takes.
  const Case cases[] = {{58, 4}, {0, 4}, {0xFFFFFFFF, 4}, {1, 0}, {58, 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.fileSize);
    Bytes picture = bmp1x1(9, 8, 7);
    for (size_t i = 0; i < 4; ++i) {
      // In BMP layout, offset 2 holds the file size and offset 34 the info header's image size,
      // both little-endian.
      picture[2 + i] = uint8_t(c.fileSize >> (8 * i));
      picture[34 + i] = uint8_t(c.imageSize >> (8 * i));
    }
    const Bytes record = cat({str32("I"), str32(""), zeros(1024), picture, str32("after"), tail()});
    for (int32_t code : {kind::Image, kind::Banner}) {
      auto obj = createObject(code);
      const Bytes input = cat({record, kNext});
      ByteReader in(input);
      obj->loadFromStream(in, RecordForm::Full);
      EXPECT_EQ(in.remaining(), kNext.size());
      const auto &text = code == kind::Image ? as<TqmImage>(*obj).ReservedText : as<TqmBanner>(*obj).ReservedText;
      EXPECT_EQ(text, "after");
      // Re-saving reproduces the altered size fields exactly as they were read.
      EXPECT_EQ(saved(*obj, RecordForm::Full), record);
    }
  }
}

TEST(ObjectRecordLoad, EmptyPictureIsWrittenAndReadBack) {
  for (RecordForm form : {RecordForm::Full, RecordForm::Old}) {
    for (int32_t code : {kind::Button, kind::Label, kind::Image, kind::Banner}) {
      auto obj = createObject(code);
      obj->Name = "E";
      const Bytes record = saved(*obj, form);
      // Bytes before the picture: in the Full form, a four-byte count with E, a four-byte empty
      // group and 1024 reserved bytes, 1033 in all; in the Old form, a count byte and E, 2 in all.
      const size_t base = form == RecordForm::Full ? 4 + 1 + 4 + 1024 : 1 + 1;
      // 54 bytes is a BMP file header plus info header with no pixel data.
      ASSERT_GE(record.size(), base + 54);
      EXPECT_EQ(record[base], 'B');
      EXPECT_EQ(record[base + 1], 'M');
      auto back = createObject(code);
      ByteReader in(record);
      back->loadFromStream(in, form);
      EXPECT_TRUE(in.atEnd());
      EXPECT_EQ(saved(*back, form), record);
    }
  }
  TqmImage image;
  const Bytes record = saved(image, RecordForm::Full);
  // An empty name and group (4 + 4), the reserved block, the 54-byte empty picture, an empty
  // reserved text and the 1024-byte tail make 2114 bytes.
  EXPECT_EQ(record.size(), 4u + 4u + 1024u + 54u + 4u + 1024u);
  TqmImage back;
  ByteReader in(record);
  back.loadFromStream(in, RecordForm::Full);
  EXPECT_EQ(back.Bitmap.width(), 0);
  EXPECT_EQ(back.Bitmap.height(), 0);
}

TEST(ObjectRecordLoad, CutRecordOfEachKindGivesANamedError) {
  for (const RecordCase &c : kRecords) {
    SCOPED_TRACE(c.what);
    const Bytes whole = c.expected();
    // Every shorter prefix, including zero bytes, must fail; a cut inside the picture may show up
    // as an invalid bitmap rather than a read error.
    for (size_t cut = 0; cut < whole.size(); ++cut) {
      auto obj = createObject(c.kind);
      ByteReader in(std::span<const uint8_t>(whole).first(cut));
      try {
        obj->loadFromStream(in, c.form);
        ADD_FAILURE() << "read when cut at " << cut;
      } catch (const Exception &e) {
        EXPECT_TRUE(e.message() == "Stream read error" || e.message() == "Bitmap image is not valid")
            << cut << ": " << e.what();
      }
    }
  }
}

TEST(ObjectRecordLoad, RecordWithoutAPictureWhereOneBelongsIsNotValid) {
  // A page record read as an image: the picture's place holds a string.
  TqmPage page;
  fill(page);
  const Bytes record = saved(page, RecordForm::Full);
  TqmImage image;
  ByteReader in(record);
  try {
    image.loadFromStream(in, RecordForm::Full);
    FAIL();
  } catch (const EInvalidGraphic &e) {
    EXPECT_EQ(e.message(), "Bitmap image is not valid");
  }
}

TEST(ObjectRecordLoad, SystemColourOfAStyleSurvivesButtonAndLabelRecords) {
  for (int32_t code : {kind::Button, kind::Label}) {
    auto obj = createObject(code);
    StyleRecord style;
    style.setColor(0x80000008);
    if (code == kind::Button) dynamic_cast<TqmButton &>(*obj).Style = style;
    else dynamic_cast<TqmLabel &>(*obj).Style = style;
    const Bytes record = saved(*obj, RecordForm::Full);
    // Style follows the base part (4 + 4 + 1024) and the empty picture (54).
    const size_t colourAt = 4 + 4 + 1024 + 54 + 136;
    // Bytes 1222 to 1225 hold the colour, low byte first.
    EXPECT_EQ(Bytes(record.begin() + colourAt, record.begin() + colourAt + 4), (Bytes{0x08, 0, 0, 0x80}));
    auto back = createObject(code);
    ByteReader in(record);
    back->loadFromStream(in, RecordForm::Full);
    const StyleRecord &read =
        code == kind::Button ? dynamic_cast<TqmButton &>(*back).Style : dynamic_cast<TqmLabel &>(*back).Style;
    // The colour's high bit is kept, not masked away.
    EXPECT_EQ(read.color(), 0x80000008u);
    EXPECT_EQ(saved(*back, RecordForm::Full), record);
  }
}

}  // namespace
}  // namespace qm
