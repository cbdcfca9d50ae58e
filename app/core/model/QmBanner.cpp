/*
 * Writes and reads a banner record in this order: the base part, the bitmap, the reserved text cut
 * to 50 bytes, then the reserved block. The fields are the same in both forms; only the string
 * lengths change.
 */
#include "app/core/model/QmBanner.h"

#include "app/core/model/ObjectFields.h"

namespace qm {

void TqmBanner::saveToStream(ByteWriter &out, RecordForm form) const {
  TqmObject::saveToStream(out, form);
  Bitmap.saveToStream(out);
  fields::writeReservedText(out, ReservedText, form);
  out.bytes(ReservedBlock);
}

void TqmBanner::loadFromStream(ByteReader &in, RecordForm form) {
  TqmObject::loadFromStream(in, form);
  Bitmap.loadFromStream(in);
  ReservedText = fields::readReservedText(in, form);
  fields::readBlock(in, ReservedBlock);
}

void TqmBanner::assign(const TqmObject &source) { *this = dynamic_cast<const TqmBanner &>(source); }

}  // namespace qm
