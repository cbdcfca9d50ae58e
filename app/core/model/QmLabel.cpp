/*
 * Writes and reads a label record. The base part and bitmap come first. In the full form they are
 * followed by style, colour, reserved text, caption, reserved byte and block; unlike a button,
 * there is no reserved value.
 */
#include "app/core/model/QmLabel.h"

#include "app/core/model/ObjectFields.h"

namespace qm {

void TqmLabel::saveToStream(ByteWriter &out, RecordForm form) const {
  TqmObject::saveToStream(out, form);
  Bitmap.saveToStream(out);
  if (form == RecordForm::Old) return;
  Style.write(out);
  out.u32(Color);
  fields::writeReservedText(out, ReservedText, form);
  writeStreamString(out, Caption, form);
  out.u8(ReservedByte);
  out.bytes(ReservedBlock);
}

void TqmLabel::loadFromStream(ByteReader &in, RecordForm form) {
  TqmObject::loadFromStream(in, form);
  Bitmap.loadFromStream(in);
  // An old-form load stops here, and the later fields keep the values they had.
  if (form == RecordForm::Old) return;
  Style.read(in);
  Color = in.u32();
  ReservedText = fields::readReservedText(in, form);
  Caption = readStreamString(in, form);
  ReservedByte = in.u8();
  fields::readBlock(in, ReservedBlock);
}

void TqmLabel::assign(const TqmObject &source) { *this = dynamic_cast<const TqmLabel &>(source); }

}  // namespace qm
