/*
 * Saves one object's full-form record into memory and then writes it to the file atomically;
 * reading loads the whole file first and parses the object from it.
 */
#include "app/core/plugin/ExchangeFile.h"

#include "app/core/model/QmObject.h"
#include "platform/io/FileIO.h"

namespace qm {

void writeExchangeFile(const QString &path, const TqmObject &object) {
  ByteWriter out;
  object.saveToStream(out, RecordForm::Full);
  saveFileAtomic(path, out.data());
}

void readExchangeFile(const QString &path, TqmObject &object) {
  const std::vector<uint8_t> bytes = readWholeFile(path);
  ByteReader in(bytes);
  object.loadFromStream(in, RecordForm::Full);
}

}  // namespace qm
