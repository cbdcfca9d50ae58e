/*
 * Checks the text put before ordered-list items in letter, roman and decimal styles, and the
 * colour of bullets at each nesting level.
 */
#include <gtest/gtest.h>

#include "html/geometry/ListMarkers.h"

namespace qm {
namespace {

TEST(ListMarkers, NumberTexts) {
  // Each case gives a style letter, a number and the marker expected; an unknown style such as 'x'
  // falls back to decimal, and long decimal markers come back cut to seven characters with no dot,
  // as 12345678 gives "1234567".
  const struct {
    char style;
    int64_t number;
    const char *text;
  } cases[] = {
      // clang-format off
      {'A', 1, "A."},   {'A', 27, "Z."},      {'a', 2, "b."},       {'a', 26, "z."},
      {'i', 21, "xx."}, {'I', 4, "IV."},      {'I', 9, "IX."},      {'i', 14, "xiv."},
      {'1', 12345678, "1234567"},             {'1', 42, "42."},     {'x', 3, "3."},
      // clang-format on
      // Numbers below 1 are decimal whatever the style.
      {'I', 0, "0."},
      {'A', -3, "-3."},
      {'a', 0, "0."},
      {'1', 2147483648LL, "2147483"},
  };
  for (const auto &c : cases) EXPECT_EQ(listMarkerText(c.style, c.number), c.text) << c.style << c.number;
}

// Bullet colours cycle with a period of three, so level 3 repeats level 0 and level 7 (7 mod 3 =
// 1) repeats level 1.
TEST(ListMarkers, BulletColoursRepeatByLevel) {
  EXPECT_EQ(bulletColour(0), 0x0000FFu);
  EXPECT_EQ(bulletColour(1), 0x800000u);
  EXPECT_EQ(bulletColour(2), 0x000080u);
  EXPECT_EQ(bulletColour(3), 0x0000FFu);
  EXPECT_EQ(bulletColour(4), 0x800000u);
  EXPECT_EQ(bulletColour(5), 0x000080u);
  EXPECT_EQ(bulletColour(7), 0x800000u);
}

}  // namespace
}  // namespace qm
