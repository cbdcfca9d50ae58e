#pragma once
// Text to number conversions with the class library's rules and messages.
#include <QString>
#include <cstdint>

namespace qm {

// Leading blanks, an optional sign, then decimal digits or hexadecimal digits
// after "$" or "0x"; nothing may follow, and the value must fit 32 bits.
// Anything else raises EConvertError "'<text>' is not a valid integer value".
int32_t strToInt(const QString &text);

}  // namespace qm
