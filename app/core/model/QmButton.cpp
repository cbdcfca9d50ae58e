/*
 * Writes and reads a button record. The base part and bitmap come first. In the full form they are
 * followed by style, colour, reserved value, reserved text, caption, reserved byte and block,
 * which is not the member order.
 */
#include "app/core/model/QmButton.h"

#include "app/core/model/ObjectFields.h"

namespace qm {

void TqmButton::saveToStream(ByteWriter &out, RecordForm form) const {
  TqmObject::saveToStream(out, form);
  Bitmap.saveToStream(out);
  if (form == RecordForm::Old) return;
  Style.write(out);
  out.u32(Color);
  out.i32(ReservedValue);
  fields::writeReservedText(out, ReservedText, form);
  writeStreamString(out, Caption, form);
  out.u8(ReservedByte);
  out.bytes(ReservedBlock);
}

void TqmButton::loadFromStream(ByteReader &in, RecordForm form) {
  TqmObject::loadFromStream(in, form);
  Bitmap.loadFromStream(in);
  // An old-form load stops here, and the later fields keep whatever values they had.
  if (form == RecordForm::Old) return;
  Style.read(in);
  Color = in.u32();
  ReservedValue = in.i32();
  ReservedText = fields::readReservedText(in, form);
  Caption = readStreamString(in, form);
  ReservedByte = in.u8();
  fields::readBlock(in, ReservedBlock);
}

void TqmButton::assign(const TqmObject &source) { *this = dynamic_cast<const TqmButton &>(source); }

}  // namespace qm
