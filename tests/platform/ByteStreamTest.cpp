/*
 * Checks that ByteWriter lays values out little-endian and that ByteReader reads the same layout
 * back. It also checks that a read past the end raises EReadError and leaves the position where it
 * was. A reader may instead be given its own function to raise on a short read.
 */
#include <gtest/gtest.h>

#include "platform/io/ByteStream.h"
#include "platform/base/Exceptions.h"

namespace qm {
namespace {

TEST(ByteWriter, WritesLittleEndian) {
  ByteWriter w;
  w.u8(0x01);
  w.u16(0x0302);
  w.u32(0x07060504);
  w.i32(-2);
  w.bytes(std::string_view("AB"));
  w.zeros(2);
  w.writeLine("C");
  w.writeLine("");
  // i32(-2) is 0xFFFFFFFE, so its low byte 0xFE comes first; each writeLine ends with CR LF, and
  // an empty line is CR LF alone.
  const std::vector<uint8_t> expected = {1,    2,   3,   4, 5, 6,   7,    0xFE, 0xFF, 0xFF,
                                         0xFF, 'A', 'B', 0, 0, 'C', '\r', '\n', '\r', '\n'};
  EXPECT_EQ(w.data(), expected);
  // patchU32 overwrites the four bytes at offset 1 in place, with the low byte at 1 and the high
  // byte at 4.
  w.patchU32(1, 0xAABBCCDD);
  EXPECT_EQ(w.data()[1], 0xDD);
  EXPECT_EQ(w.data()[4], 0xAA);
}

TEST(ByteReader, ReadsWhatWasWritten) {
  const std::vector<uint8_t> bytes = {1, 2, 3, 4, 5, 6, 7, 0xFE, 0xFF, 0xFF, 0xFF, 'A', 'B'};
  ByteReader r(bytes);
  EXPECT_EQ(r.u8(), 1);
  EXPECT_EQ(r.u16(), 0x0302);
  EXPECT_EQ(r.u32(), 0x07060504u);
  EXPECT_EQ(r.i32(), -2);
  EXPECT_EQ(r.takeString(2), "AB");
  EXPECT_TRUE(r.atEnd());
}

TEST(ByteReader, ShortReadsRaiseStreamReadErrorAndKeepThePosition) {
  const std::vector<uint8_t> bytes = {1, 2, 3};
  // Counts up to SIZE_MAX are tried, so the check must also hold where adding the count to the
  // position would overflow.
  for (size_t want : {size_t(4), size_t(100), size_t(0x7FFFFFF0u), SIZE_MAX}) {
    ByteReader r(bytes);
    r.u8();
    try {
      r.take(want);
      FAIL() << "no error for " << want;
    } catch (const EReadError &e) {
      EXPECT_EQ(e.message(), "Stream read error");
    }
    EXPECT_EQ(r.position(), 1u);
  }
  ByteReader r(bytes);
  EXPECT_THROW(r.u32(), EReadError);
  EXPECT_THROW(r.seek(4), EReadError);
  // Seeking to the end itself is allowed; only a read from there fails.
  EXPECT_NO_THROW(r.seek(3));
  EXPECT_THROW(r.u8(), EReadError);
}

[[noreturn]] void throwFormat() { throw EFormatError(); }

TEST(ByteReader, AFormatMayNameItsOwnShortReadError) {
  const std::vector<uint8_t> bytes = {1};
  ByteReader r(bytes, throwFormat);
  EXPECT_THROW(r.u16(), EFormatError);
}

}  // namespace
}  // namespace qm
