/*
 * Writes and reads a page record, which has no bitmap. It holds the base part, the reserved text,
 * the HTML as a counted string and the reserved block, in both forms. An old-form save raises
 * ETextTooLong for HTML over 255 bytes.
 */
#include "app/core/model/QmPage.h"

#include "app/core/model/ObjectFields.h"

namespace qm {

void TqmPage::saveToStream(ByteWriter &out, RecordForm form) const {
  TqmObject::saveToStream(out, form);
  fields::writeReservedText(out, ReservedText, form);
  writeStreamString(out, HTML, form);
  out.bytes(ReservedBlock);
}

void TqmPage::loadFromStream(ByteReader &in, RecordForm form) {
  TqmObject::loadFromStream(in, form);
  ReservedText = fields::readReservedText(in, form);
  HTML = readStreamString(in, form);
  fields::readBlock(in, ReservedBlock);
}

void TqmPage::assign(const TqmObject &source) { *this = dynamic_cast<const TqmPage &>(source); }

}  // namespace qm
