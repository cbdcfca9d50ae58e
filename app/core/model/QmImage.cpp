/*
 * Writes and reads an image record in this order: the base part, the bitmap, the reserved text cut
 * to 50 bytes, then the reserved block. The fields are the same in both forms; only the string
 * lengths change.
 */
#include "app/core/model/QmImage.h"

#include "app/core/model/ObjectFields.h"

namespace qm {

void TqmImage::saveToStream(ByteWriter &out, RecordForm form) const {
  TqmObject::saveToStream(out, form);
  Bitmap.saveToStream(out);
  fields::writeReservedText(out, ReservedText, form);
  out.bytes(ReservedBlock);
}

void TqmImage::loadFromStream(ByteReader &in, RecordForm form) {
  TqmObject::loadFromStream(in, form);
  Bitmap.loadFromStream(in);
  ReservedText = fields::readReservedText(in, form);
  fields::readBlock(in, ReservedBlock);
}

void TqmImage::assign(const TqmObject &source) { *this = dynamic_cast<const TqmImage &>(source); }

}  // namespace qm
