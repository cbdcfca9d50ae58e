/*
 * Checks that styleFont turns a style record's font name, size, colour and flag bytes into a
 * FontSpec, and what an all-zero record gives.
 */
#include <gtest/gtest.h>

#include "app/core/model/StyleFont.h"

namespace qm {
namespace {

TEST(StyleFont, TakesTheRecordsFields) {
  StyleRecord r;
  r.setName("Heading");
  r.setFontName("Times New Roman");
  r.setSize(-14);
  r.setColor(0x80000008);
  r.setUnderline(true);
  const FontSpec f = styleFont(r);
  EXPECT_EQ(f, (FontSpec{"Times New Roman", -14, 0x80000008, false, false, true}));
}

TEST(StyleFont, AnyNonzeroFlagByteCounts) {
  StyleRecord r;
  // Bytes 140 to 142 are the bold, italic and underline flags; 2 and 0xFF both count as set.
  r.bytes()[140] = 2;
  r.bytes()[141] = 0xFF;
  r.bytes()[142] = 0;
  const FontSpec f = styleFont(r);
  EXPECT_TRUE(f.bold);
  EXPECT_TRUE(f.italic);
  EXPECT_FALSE(f.underline);
}

TEST(StyleFont, AnEmptyRecordGivesTheDialogFontInBlack) {
  const FontSpec f = styleFont(StyleRecord{});
  EXPECT_EQ(f, FontSpec{});
  // The default FontSpec measures 11 pixels and uses the dialog font family.
  EXPECT_EQ(fontPixelSize(f), 11);
  EXPECT_EQ(pictureFont(f).family(), QString::fromLatin1(kDialogFontName));
}

}  // namespace
}  // namespace qm
