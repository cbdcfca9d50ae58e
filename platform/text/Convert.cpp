/*
 * Parses a 32-bit integer from text. Blanks and a sign are skipped, and a "$" or "0x" prefix
 * selects base 16. Each remaining character then goes through digitValue, and the running value is
 * checked against a limit after every digit. A bad character, no digits, or a value out of range
 * all raise EConvertError through the fail lambda.
 */
#include "platform/text/Convert.h"

#include "platform/base/Exceptions.h"

namespace qm {

namespace {

// Returns -1 for a non-digit and for a digit not below base, so "a" fails in base 10.
int digitValue(QChar c, int base) {
  const char16_t u = c.unicode();
  int v = -1;
  if (u >= '0' && u <= '9') v = u - '0';
  else if (u >= 'a' && u <= 'f') v = u - 'a' + 10;
  else if (u >= 'A' && u <= 'F') v = u - 'A' + 10;
  return v < base ? v : -1;
}

}  // namespace

int32_t strToInt(const QString &text) {
  const auto fail = [&]() -> int32_t {
    throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
  };
  qsizetype i = 0;
  const qsizetype n = text.size();
  while (i < n && text[i] == u' ') ++i;
  bool negative = false;
  if (i < n && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  int base = 10;
  if (i < n && text[i] == u'$') {
    base = 16;
    ++i;
  } else if (i + 1 < n && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
    base = 16;
    i += 2;
  }
  if (i == n) return fail();
  // Hexadecimal digits may fill all 32 bits ("$FFFFFFFF" is -1); decimal
  // values must lie in the signed range.
  const int64_t limit = base == 16 ? int64_t(0xFFFFFFFF) : int64_t(INT32_MAX) + (negative ? 1 : 0);
  int64_t value = 0;
  for (; i < n; ++i) {
    const int d = digitValue(text[i], base);
    if (d < 0) return fail();
    value = value * base + d;
    // Checking after every digit keeps value far inside int64_t: at most 0xFFFFFFFF * 16 + 15 is
    // reached before failing.
    if (value > limit) return fail();
  }
  if (negative) value = -value;
  // "$FFFFFFFF" arrives as 4294967295, and the uint32_t step turns it into -1; "-2147483648"
  // passes through unchanged.
  return static_cast<int32_t>(static_cast<uint32_t>(value));
}

}  // namespace qm
