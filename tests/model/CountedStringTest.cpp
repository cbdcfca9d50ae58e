/*
 * Checks the counted-string codec. The Full form writes a four-byte little-endian length and the
 * Old form a single length byte, each followed by the raw bytes. A read takes exactly that many
 * bytes or throws a read error.
 */
#include <gtest/gtest.h>

#include "app/core/model/RecordForm.h"
#include "model/RecordBytes.h"

namespace qm {
namespace {

using namespace qm::test;

TEST(CountedString, WritesLengthThenBytes) {
  struct Case {
    RecordForm form;
    std::string text;
    Bytes bytes;
  };
  // In the Full form, 300 is 0x012C, written low byte first as 2C 01 00 00. The Old form allows at
  // most 255 bytes after its one length byte. Embedded zero bytes are counted and kept.
  const Case cases[] = {
      {RecordForm::Full, "", {0, 0, 0, 0}},
      {RecordForm::Full, "Ab", {2, 0, 0, 0, 'A', 'b'}},
      {RecordForm::Full, std::string(300, 'x'), cat({Bytes{0x2C, 0x01, 0, 0}, Bytes(300, 'x')})},
      {RecordForm::Old, "", {0}},
      {RecordForm::Old, "Ab", {2, 'A', 'b'}},
      {RecordForm::Old, std::string(255, '\xE9'), cat({Bytes{0xFF}, Bytes(255, 0xE9)})},
      {RecordForm::Full, std::string("a\0b", 3), {3, 0, 0, 0, 'a', 0, 'b'}},
  };
  for (const Case &c : cases) {
    ByteWriter w;
    writeStreamString(w, c.text, c.form);
    EXPECT_EQ(w.data(), c.bytes) << c.text.size();
    Bytes withNext = c.bytes;
    // A trailing marker byte proves that the read stops exactly at the string's end.
    withNext.push_back(0x5A);
    ByteReader in(withNext);
    EXPECT_EQ(readStreamString(in, c.form), c.text);
    EXPECT_EQ(in.u8(), 0x5A);
  }
}

TEST(CountedString, LengthBeyondTheDataIsAReadError) {
  struct Case {
    RecordForm form;
    Bytes bytes;
  };
  // Each case claims more bytes than follow, for example a Full length of 0x7FFFFFF0 with one byte
  // of data, or 0xFFFFFFFF with none. All of them must be refused as read errors.
  const Case cases[] = {
      {RecordForm::Full, {}},
      {RecordForm::Full, {1, 0, 0}},
      {RecordForm::Full, {3, 0, 0, 0, 'a', 'b'}},
      {RecordForm::Full, {0xF0, 0xFF, 0xFF, 0x7F, 'a'}},
      {RecordForm::Full, {0xFF, 0xFF, 0xFF, 0xFF}},
      {RecordForm::Old, {}},
      {RecordForm::Old, {2, 'a'}},
      {RecordForm::Old, {0xFF}},
  };
  for (const Case &c : cases) {
    ByteReader in(c.bytes);
    try {
      readStreamString(in, c.form);
      ADD_FAILURE() << "read " << c.bytes.size() << " bytes";
    } catch (const EReadError &e) {
      EXPECT_EQ(e.message(), "Stream read error");
    }
  }
}

TEST(CountedString, OldFormRefusesLongTextBeforeWritingAnything) {
  ByteWriter w;
  w.u8(7);
  EXPECT_THROW(writeStreamString(w, std::string(256, 'x'), RecordForm::Old), ETextTooLong);
  // Only the earlier byte remains; no partial length was written.
  EXPECT_EQ(w.data(), Bytes{7});
}

}  // namespace
}  // namespace qm
