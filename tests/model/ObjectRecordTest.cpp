/*
 * Checks how each object kind writes its record: field order in both forms, a new button's exact
 * bytes, and the kinds and defaults the factory makes. It also covers the fifty-byte cut of
 * reserved text, page round trips, the Old form's 255-byte text limit, read errors on every cut of
 * a page record, and that assign copies only between objects of the same kind.
 */
#include <gtest/gtest.h>

#include <typeinfo>

#include "app/core/model/ObjectFactory.h"
#include "app/core/model/QmBanner.h"
#include "app/core/model/QmButton.h"
#include "app/core/model/QmImage.h"
#include "app/core/model/QmLabel.h"
#include "app/core/model/QmPage.h"
#include "model/RecordCases.h"

namespace qm {
namespace {

using namespace qm::test;

TEST(ObjectRecord, EachKindWritesItsFieldsInRecordOrder) {
  for (const RecordCase &c : kRecords) {
    SCOPED_TRACE(c.what);
    auto obj = createObject(c.kind);
    ASSERT_TRUE(obj);
    fill(*obj);
    EXPECT_EQ(saved(*obj, c.form), c.expected());
  }
}

TEST(ObjectRecord, NewButtonWithNameGroupAndPicture) {
  TqmButton b;
  b.Name = "B";
  b.Group = "G";
  TBitmap white(1, 1);
  b.setBitmap(white);
  // Name and group each as a four-byte count and one letter, then the reserved block, the white
  // picture, a zero style, the default colour FF FF FF 00, zeroed words, a zero byte and the
  // 1024-byte tail.
  const Bytes expected =
      cat({Bytes{1, 0, 0, 0, 0x42}, Bytes{1, 0, 0, 0, 0x47}, zeros(1024), bmp1x1(255, 255, 255), zeros(444),
           Bytes{0xFF, 0xFF, 0xFF, 0}, zeros(4), zeros(4), zeros(4), Bytes{0}, zeros(1024)});
  EXPECT_EQ(saved(b, RecordForm::Full), expected);
}

TEST(ObjectRecord, FactoryMakesEachKindWithItsDefaults) {
  struct Case {
    int32_t code;
    const std::type_info &type;
  };
  const Case cases[] = {{1, typeid(TqmButton)},
                        {2, typeid(TqmLabel)},
                        {3, typeid(TqmImage)},
                        {4, typeid(TqmBanner)},
                        {5, typeid(TqmPage)}};
  for (const Case &c : cases) {
    auto obj = createObject(c.code);
    ASSERT_TRUE(obj) << c.code;
    EXPECT_EQ(typeid(*obj), c.type);
    EXPECT_EQ(obj->kindCode(), c.code);
    EXPECT_EQ(obj->Name, "");
    EXPECT_EQ(obj->Group, "");
    EXPECT_EQ(obj->Reserved, ReservedBytes{});
  }
  // Codes outside 1 to 5, including negative values and the largest int32, give no object.
  for (int32_t unknown : {0, 6, -1, 0x7FFFFFFF}) EXPECT_FALSE(createObject(unknown)) << unknown;
  TqmButton b;
  TqmLabel l;
  EXPECT_EQ(b.Color, 0x00FFFFFFu);
  EXPECT_EQ(l.Color, 0x00FFFFFFu);
  EXPECT_EQ(b.Style, StyleRecord{});
  EXPECT_TRUE(b.Bitmap.isEmpty());
  EXPECT_EQ(b.ReservedValue, 0);
  EXPECT_EQ(b.ReservedByte, 0);
}

TEST(ObjectRecord, ReservedTextIsCutToFiftyBytes) {
  const std::string sixty = std::string(50, 'a') + std::string(10, 'z');
  for (RecordForm form : {RecordForm::Full, RecordForm::Old}) {
    TqmPage p;
    p.ReservedText = sixty;
    const Bytes written = saved(p, form);
    // A longer text than the field holds is written cut, too.
    const Bytes expectedStart = form == RecordForm::Full
                                    ? cat({str32(""), str32(""), zeros(1024), str32(std::string(50, 'a'))})
                                    : cat({str8(""), str8(std::string(50, 'a'))});
    // Only the start is compared, since the rest of the record follows the cut text.
    EXPECT_TRUE(std::equal(expectedStart.begin(), expectedStart.end(), written.begin()));

    // A record from elsewhere holding 60 bytes reads back with the first 50.
    const Bytes record = form == RecordForm::Full
                             ? cat({str32("P"), str32(""), zeros(1024), str32(sixty), str32("h"), tail()})
                             : cat({str8("P"), str8(sixty), str8("h"), tail()});
    TqmPage q;
    ByteReader in(record);
    q.loadFromStream(in, form);
    // The ten extra bytes are skipped, so HTML still reads as h and nothing is left over.
    EXPECT_EQ(q.ReservedText, std::string(50, 'a'));
    EXPECT_EQ(q.HTML, "h");
    EXPECT_TRUE(in.atEnd());
  }
}

TEST(ObjectRecord, PageRecordReadsBackToTheSameBytes) {
  for (RecordForm form : {RecordForm::Full, RecordForm::Old}) {
    TqmPage p;
    fill(p);
    const Bytes first = saved(p, form);
    TqmPage q;
    ByteReader in(first);
    q.loadFromStream(in, form);
    EXPECT_TRUE(in.atEnd());
    EXPECT_EQ(q.Name, "Nm");
    // The Old form drops the group, so it reads back empty.
    EXPECT_EQ(q.Group, form == RecordForm::Full ? "Gp" : "");
    EXPECT_EQ(q.HTML, "<p>\r\n");
    EXPECT_EQ(saved(q, form), first);
  }
}

TEST(ObjectRecord, OldFormCannotHoldTextsOverTwoHundredFiftyFiveBytes) {
  TqmPage p;
  p.HTML = std::string(255, 'h');
  // 1 + 1 for the empty name and reserved text, 1 + 255 for the HTML and the 1024-byte tail make
  // 1282 bytes, the longest page the Old form accepts.
  EXPECT_EQ(saved(p, RecordForm::Old).size(), 1u + 1u + 256u + 1024u);
  p.HTML.push_back('h');
  try {
    saved(p, RecordForm::Old);
    FAIL() << "no error";
  } catch (const ETextTooLong &e) {
    EXPECT_EQ(e.message(), "Text too long for the 1.x project format.");
  }
  // The limit applies to the name as well, while the Full form writes the same page as 2320 bytes.
  p.Name = std::string(256, 'n');
  p.HTML.clear();
  EXPECT_THROW(saved(p, RecordForm::Old), ETextTooLong);
  EXPECT_EQ(saved(p, RecordForm::Full).size(), 4u + 256u + 4u + 1024u + 4u + 4u + 1024u);
}

TEST(ObjectRecord, CutPageRecordGivesStreamReadError) {
  for (RecordForm form : {RecordForm::Full, RecordForm::Old}) {
    TqmPage p;
    fill(p);
    const Bytes whole = saved(p, form);
    // A page holds no picture, so every cut must end in a plain read error.
    for (size_t cut = 0; cut < whole.size(); ++cut) {
      TqmPage q;
      ByteReader in(std::span<const uint8_t>(whole).first(cut));
      try {
        q.loadFromStream(in, form);
        ADD_FAILURE() << "read succeeded when cut at " << cut;
      } catch (const EReadError &e) {
        EXPECT_EQ(e.message(), "Stream read error");
      }
    }
  }
}

TEST(ObjectRecord, AssignTakesEveryFieldOfTheSameKindOnly) {
  TqmPage source;
  fill(source);
  TqmPage target;
  target.assign(source);
  EXPECT_EQ(saved(target, RecordForm::Full), saved(source, RecordForm::Full));

  TqmButton b;
  fill(b);
  TqmButton c;
  c.assign(b);
  EXPECT_EQ(saved(c, RecordForm::Full), saved(b, RecordForm::Full));

  TqmImage image;
  // Assigning across kinds throws std::bad_cast, both between picture kinds and from a page to a
  // button.
  EXPECT_THROW(image.assign(TqmBanner()), std::bad_cast);
  EXPECT_THROW(c.assign(source), std::bad_cast);
}

}  // namespace
}  // namespace qm
