/*
 * Conversion goes byte for byte through one 32-entry table for bytes 0x80..0x9F. Every other byte
 * is the code point of the same value, so a converted text keeps its length.
 */
#include "platform/text/Ansi.h"

#include <array>

namespace qm {
namespace {

// 0x80..0x9F; the rest of the bytes are their own code points.
constexpr std::array<char16_t, 32> kHighControls = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                                    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char unicodeToAnsi(char16_t c) {
  // Code points equal to their byte pass straight through. The others are found by a linear search
  // of the table, and a character not in it becomes '?'.
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
  for (size_t i = 0; i < kHighControls.size(); ++i)
    if (kHighControls[i] == c) return static_cast<char>(0x80 + i);
  return '?';
}

}  // namespace

char16_t ansiToUnicode(unsigned char byte) {
  // Byte minus 0x80 indexes the table, which has one entry for each byte from 0x80 to 0x9F.
  if (byte >= 0x80 && byte <= 0x9F) return kHighControls[byte - 0x80];
  return byte;
}

QString fromAnsi(std::string_view bytes) {
  QString out;
  // Sizing first and then setting each QChar gives exactly one character per byte.
  out.resize(static_cast<qsizetype>(bytes.size()));
  for (size_t i = 0; i < bytes.size(); ++i)
    out[static_cast<qsizetype>(i)] = QChar(ansiToUnicode(static_cast<unsigned char>(bytes[i])));
  return out;
}

std::string toAnsi(const QString &text) {
  std::string out;
  // One byte for each UTF-16 unit; a surrogate half is not in the table and becomes '?'.
  out.reserve(static_cast<size_t>(text.size()));
  for (QChar c : text) out.push_back(unicodeToAnsi(c.unicode()));
  return out;
}

}  // namespace qm
