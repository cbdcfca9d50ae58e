/*
 * Checks the 444-byte StyleRecord layout byte by byte. The name and font name are texts with a
 * length byte in fixed rooms, size and colour are little-endian 32-bit values, and bold, italic,
 * underline and unchanged each have one flag byte.
 */
#include <gtest/gtest.h>

#include "app/core/model/StyleRecord.h"

namespace qm {
namespace {

TEST(StyleRecord, NewRecordIsAllZero) {
  StyleRecord r;
  for (uint8_t b : r.bytes()) ASSERT_EQ(b, 0);
  EXPECT_EQ(r.name(), "");
  EXPECT_EQ(r.size(), 0);
  EXPECT_EQ(r.color(), 0u);
  EXPECT_FALSE(r.bold() || r.italic() || r.underline() || r.unchanged());
}

TEST(StyleRecord, WorkedRecordByteForByte) {
  StyleRecord r;
  r.setName("Heading");
  r.setFontName("Arial");
  r.setSize(12);
  r.setColor(0x00123456);
  r.setBold(true);
  r.setUnderline(true);
  r.setUnchanged(true);
  std::array<uint8_t, 444> expected{};
  // Name length sits at 0 with 80 bytes of room from 1, and font name length at 81 with 50 bytes
  // from 82. Size is at 132, colour at 136, and the flags at 140 to 143.
  expected[0] = 7;
  std::copy_n("Heading", 7, expected.begin() + 1);
  expected[81] = 5;
  std::copy_n("Arial", 5, expected.begin() + 82);
  // 12 is 0x0C; the colour 0x00123456 is stored low byte first as 56 34 12 00.
  expected[132] = 0x0C;
  expected[136] = 0x56;
  expected[137] = 0x34;
  expected[138] = 0x12;
  expected[140] = 1;
  expected[142] = 1;
  expected[143] = 1;
  EXPECT_EQ(r.bytes(), expected);
}

TEST(StyleRecord, LongTextsAreCutToTheirRoom) {
  StyleRecord r;
  r.setName(std::string(90, 'n'));
  r.setFontName(std::string(60, 'f'));
  // 90 characters cut to 80 put the last name byte at offset 80, just before the font length at
  // 81.
  EXPECT_EQ(r.bytes()[0], 80);
  EXPECT_EQ(r.bytes()[80], 'n');
  EXPECT_EQ(r.bytes()[81], 50);
  EXPECT_EQ(r.name(), std::string(80, 'n'));
  EXPECT_EQ(r.fontName(), std::string(50, 'f'));
}

TEST(StyleRecord, OversizedLengthBytesReadWithinTheirFieldAndCopyUnchanged) {
  StyleRecord r;
  r.bytes().fill(0xFF);
  // Length bytes of 0xFF read as the full room; writing then reading copies the record byte for
  // byte, oversized lengths included.
  EXPECT_EQ(r.name().size(), 80u);
  EXPECT_EQ(r.fontName().size(), 50u);
  EXPECT_TRUE(r.bold());
  ByteWriter w;
  r.write(w);
  ByteReader in(w.data());
  StyleRecord back;
  back.read(in);
  EXPECT_EQ(back, r);
}

TEST(StyleRecord, SystemColourAndNegativeSizeStayAsStored) {
  StyleRecord r;
  r.setColor(0x80000008);
  r.setSize(-16);
  // Colour 0x80000008 keeps its high byte 0x80 at offset 139, and size -16 reads back negative.
  EXPECT_EQ(r.bytes()[136], 0x08);
  EXPECT_EQ(r.bytes()[139], 0x80);
  EXPECT_EQ(r.color(), 0x80000008u);
  EXPECT_EQ(r.size(), -16);
}

}  // namespace
}  // namespace qm
