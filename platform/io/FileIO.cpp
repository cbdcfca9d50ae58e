#include "platform/io/FileIO.h"

#include <QFile>
#include <QSaveFile>

#include "platform/base/Exceptions.h"

namespace qm {

std::vector<uint8_t> readWholeFile(const QString &path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) throw EFOpenError(path);
  const qint64 size = f.size();
  if (size < 0 || size > kMaxFileBytes) throw EReadError();
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  qint64 got = 0;
  while (got < size) {
    const qint64 n = f.read(reinterpret_cast<char *>(bytes.data()) + got, size - got);
    if (n <= 0) throw EReadError();
    got += n;
  }
  return bytes;
}

void saveFileAtomic(const QString &path, std::span<const uint8_t> bytes) {
  QSaveFile f(path);
  // Unbuffered: a write the disk takes only in part must fail here, where it
  // is checked; a buffered tail can be lost while commit() still succeeds.
  if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) throw EFCreateError(path);
  const qint64 size = static_cast<qint64>(bytes.size());
  if (size > 0 && f.write(reinterpret_cast<const char *>(bytes.data()), size) != size) {
    f.cancelWriting();
    throw EWriteError();
  }
  if (!f.commit()) throw EFCreateError(path);
}

}  // namespace qm
