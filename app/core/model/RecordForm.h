#pragma once
// The two forms of an object record and the counted string both use: the
// full form (4-byte lengths) and the old form of 1.x projects (1-byte
// lengths, fewer fields).
#include <string>
#include <string_view>

#include "platform/io/ByteStream.h"
#include "platform/base/Exceptions.h"

namespace qm {

enum class RecordForm { Full, Old };

// A text that the old form cannot hold (more than 255 bytes). Raised before
// the text is written, so a save fails instead of writing a corrupt file.
class ETextTooLong : public Exception {
 public:
  ETextTooLong() : Exception(QStringLiteral("Text too long for the 1.x project format.")) {}
};

// Counted string: the length (one byte in the old form, four in the full
// form), then the bytes, no terminator. A length beyond the remaining bytes
// raises "Stream read error" before anything is allocated.
std::string readStreamString(ByteReader &in, RecordForm form);
void writeStreamString(ByteWriter &out, std::string_view text, RecordForm form);

}  // namespace qm
