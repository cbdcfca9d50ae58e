/*
 * Reads and writes the counted strings whose length width depends on the record form.
 */
#include "app/core/model/RecordForm.h"

namespace qm {

std::string readStreamString(ByteReader &in, RecordForm form) {
  const size_t n = form == RecordForm::Old ? in.u8() : in.u32();
  return in.takeString(n);
}

void writeStreamString(ByteWriter &out, std::string_view text, RecordForm form) {
  if (form == RecordForm::Old) {
    // The check runs before any byte is written, so an overlong text leaves nothing of itself in
    // the stream.
    if (text.size() > 255) throw ETextTooLong();
    out.u8(static_cast<uint8_t>(text.size()));
  } else {
    out.u32(static_cast<uint32_t>(text.size()));
  }
  out.bytes(text);
}

}  // namespace qm
