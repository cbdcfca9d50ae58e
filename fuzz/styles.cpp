// The styles file reader on arbitrary bytes: it never fails, crashes, hangs
// or allocates beyond the data, and what it reads saves as a valid file.
#include <QBuffer>
#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "app/core/styles/Styles.h"
#include "fuzz/InputBudget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const qm::fuzz::InputBudget budget(size);
  QByteArray raw = QByteArray::fromRawData(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
  QBuffer in(&raw);
  in.open(QIODevice::ReadOnly);
  qm::StyleList styles;
  styles.loadFromDevice(in);
  if (static_cast<size_t>(styles.count()) > size / 444 + 1) std::abort();
  const std::vector<uint8_t> saved = styles.saveToBytes();
  QByteArray back(reinterpret_cast<const char *>(saved.data()), static_cast<qsizetype>(saved.size()));
  QBuffer again(&back);
  again.open(QIODevice::ReadOnly);
  qm::StyleList reread;
  reread.loadFromDevice(again);
  if (reread.saveToBytes() != saved) std::abort();
  return 0;
}
