/*
 * Defines the shared record code for images and banners: the base part, the bitmap, the reserved
 * text cut to 50 bytes, then the reserved block.
 */
#include "app/core/model/QmPictureObject.h"

#include "app/core/model/ObjectFields.h"

namespace qm {

template <int32_t Kind>
void TqmPictureObject<Kind>::saveToStream(ByteWriter &out, RecordForm form) const {
  TqmObject::saveToStream(out, form);
  Bitmap.saveToStream(out);
  fields::writeReservedText(out, ReservedText, form);
  out.bytes(ReservedBlock);
}

template <int32_t Kind>
void TqmPictureObject<Kind>::loadFromStream(ByteReader &in, RecordForm form) {
  TqmObject::loadFromStream(in, form);
  Bitmap.loadFromStream(in);
  ReservedText = fields::readReservedText(in, form);
  fields::readBlock(in, ReservedBlock);
}

// These instantiations match the extern template declarations, so other files link against these
// definitions.
template class TqmPictureObject<kind::Image>;
template class TqmPictureObject<kind::Banner>;

}  // namespace qm
