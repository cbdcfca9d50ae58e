/*
 * Record helpers shared by the kinds. The reserved text is cut to 50 bytes both on writing and on
 * reading, and a reserved block is read as exactly its own size.
 */
#pragma once
// Record fields that several kinds share.
#include <string>

#include "app/core/model/QmObject.h"

namespace qm::fields {

inline void writeReservedText(ByteWriter &out, const std::string &text, RecordForm form) {
  writeStreamString(out, std::string_view(text).substr(0, kReservedTextMax), form);
}

inline std::string readReservedText(ByteReader &in, RecordForm form) {
  std::string text = readStreamString(in, form);
  if (text.size() > kReservedTextMax) text.resize(kReservedTextMax);
  return text;
}

inline void readBlock(ByteReader &in, ReservedBytes &block) { in.read(block.data(), block.size()); }

}  // namespace qm::fields
