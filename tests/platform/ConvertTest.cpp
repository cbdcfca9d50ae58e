/*
 * Checks which texts strToInt accepts as 32-bit integers, including leading spaces, a sign, and $
 * or 0x hex. Every rejected text must raise EConvertError naming the text. It also checks
 * EListError's message.
 */
#include <gtest/gtest.h>

#include "platform/text/Convert.h"
#include "platform/base/Exceptions.h"

namespace qm {
namespace {

TEST(StrToInt, AcceptedTexts) {
  const struct {
    const char *text;
    int32_t value;
  } cases[] = {
      // clang-format off
      {"0", 0},           {"10", 10},          {"  72", 72},        {"+5", 5},
      {"-16", -16},       {"$FF", 255},        {"0x1f", 31},        {"$00FF0000", 0xFF0000},
      {"2147483647", INT32_MAX},               {"-2147483648", INT32_MIN},
      {"$FFFFFFFF", -1},  {"-$10", -16},       {"007", 7},
  };
  // Hex may fill all 32 bits, so $FFFFFFFF reads as -1, while decimal 2147483648 is out of range.
  for (const auto &c : cases) EXPECT_EQ(strToInt(QString::fromLatin1(c.text)), c.value) << c.text;
}

TEST(StrToInt, RejectedTextsNameThemselves) {
  // Trailing spaces, a bare prefix, a fraction and a non-breaking space before the digit are all
  // refused, although leading ASCII spaces are accepted.
  const char *cases[] = {"", " ", "abc", "1x", "12 ", "--1", "$", "0x", "$1G",
                         "2147483648", "-2147483649", "$100000000", "1.5", "\xA0" "1"};
  // clang-format on
  for (const char *text : cases) {
    const QString q = QString::fromLatin1(text);
    try {
      strToInt(q);
      ADD_FAILURE() << "accepted " << text;
    } catch (const EConvertError &e) {
      // The message quotes the text exactly as it was given.
      EXPECT_EQ(e.message(), "'" + q + "' is not a valid integer value");
    }
  }
}

TEST(ListError, NamesTheIndex) {
  EXPECT_EQ(EListError(5).message(), "List index out of bounds (5)");
  EXPECT_EQ(EListError(-1).message(), "List index out of bounds (-1)");
}

}  // namespace
}  // namespace qm
