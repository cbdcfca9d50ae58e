/*
 * Checks the single-byte Ansi conversion. Every byte from 0 to 255 decodes to one character and
 * encodes back unchanged. Bytes 0x80 to 0x9F follow Windows-1252, with its undefined slots kept as
 * the same code point. Characters outside the code page encode as '?'.
 */
#include <gtest/gtest.h>

#include "platform/text/Ansi.h"

namespace qm {
namespace {

TEST(Ansi, EveryByteRoundTrips) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  const QString text = fromAnsi(all);
  ASSERT_EQ(text.size(), 256);
  EXPECT_EQ(toAnsi(text), all);
}

TEST(Ansi, HighControlsMapToWindows1252) {
  struct Case {
    unsigned char byte;
    char16_t unicode;
  };
  const Case cases[] = {{0x80, 0x20AC}, {0x81, 0x0081}, {0x8D, 0x008D}, {0x8F, 0x008F}, {0x90, 0x0090}, {0x92, 0x2019},
                        {0x9D, 0x009D}, {0x9F, 0x0178}, {0xA0, 0x00A0}, {0xE9, 0x00E9}, {0x41, 0x0041}, {0x00, 0x0000}};
  for (const auto &c : cases) {
    EXPECT_EQ(ansiToUnicode(c.byte), c.unicode) << int(c.byte);
    EXPECT_EQ(toAnsi(QString(QChar(c.unicode))), std::string(1, char(c.byte)));
  }
}

TEST(Ansi, UnmappableCharactersBecomeQuestionMarks) { EXPECT_EQ(toAnsi(QString::fromUtf8("a\u4e2d\u0100b")), "a??b"); }

}  // namespace
}  // namespace qm
