/*
 * Files and byte vectors pass through the subclass's stream methods: a file is read whole before
 * parsing, and saved bytes are built in memory first.
 */
#include "platform/picture/Graphic.h"

#include "platform/io/FileIO.h"

namespace qm {

void TGraphic::loadFromFile(const QString &fileName) {
  const SharedBytes bytes = readWholeFileShared(fileName);
  ByteReader in(bytes.span());
  loadFromStream(in);
}

std::vector<uint8_t> TGraphic::saveToBytes() const {
  ByteWriter out;
  saveToStream(out);
  return out.take();
}

void TGraphic::saveToFile(const QString &fileName) const {
  ByteWriter out;
  saveToStream(out);
  saveFileAtomic(fileName, out.data());
}

}  // namespace qm
