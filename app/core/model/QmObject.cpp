/*
 * Writes and reads the base part of every record. The name is written in both forms; the group and
 * reserved block only in the full form, so an old-form load leaves those two untouched.
 */
#include "app/core/model/QmObject.h"

namespace qm {

void TqmObject::saveToStream(ByteWriter &out, RecordForm form) const {
  writeStreamString(out, Name, form);
  if (form == RecordForm::Old) return;
  writeStreamString(out, Group, form);
  out.bytes(Reserved);
}

void TqmObject::loadFromStream(ByteReader &in, RecordForm form) {
  Name = readStreamString(in, form);
  if (form == RecordForm::Old) return;
  Group = readStreamString(in, form);
  in.read(Reserved.data(), Reserved.size());
}

}  // namespace qm
