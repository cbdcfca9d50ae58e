#pragma once
// Stored texts are 8-bit bytes (Windows-1252). They become QString only at the
// user-interface edge, through this one table, which maps all 256 bytes both
// ways (the five undefined bytes to the matching C1 controls).
#include <QString>
#include <string>
#include <string_view>

namespace qm {

QString fromAnsi(std::string_view bytes);
// Characters outside Windows-1252 become '?'.
std::string toAnsi(const QString &text);
char16_t ansiToUnicode(unsigned char byte);

}  // namespace qm
