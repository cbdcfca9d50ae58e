#include "platform/io/FileIO.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/base/Exceptions.h"
#include "platform/io/Descriptor.h"

namespace qm {

namespace {

// Reads the file's size in bytes into the memory `buffer(size)` gives; a
// file that ends early is a read error, bytes added meanwhile are not read.
template <class Buffer>
void readWhole(const QString &path, qint64 maxBytes, Buffer &&buffer) {
  // Non-blocking, so that a FIFO in the file's place cannot hold the open up.
  const Descriptor fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  struct stat st {};
  if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) throw EFOpenError(path);
  if (st.st_size < 0 || st.st_size > std::min(maxBytes, kMaxFileBytes)) throw EReadError();
  const size_t size = size_t(st.st_size);
  auto *data = static_cast<uint8_t *>(buffer(size));
  for (size_t got = 0; got < size;) {
    const ssize_t n = ::read(fd.get(), data + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw EReadError();
    got += size_t(n);
  }
}

}  // namespace

std::vector<uint8_t> readWholeFile(const QString &path) {
  std::vector<uint8_t> bytes;
  readWhole(path, kMaxFileBytes, [&](size_t size) {
    bytes.resize(size);
    return bytes.data();
  });
  return bytes;
}

SharedBytes readWholeFileShared(const QString &path, qint64 maxBytes) {
  std::shared_ptr<uint8_t[]> data;
  size_t size = 0;
  readWhole(path, maxBytes, [&](size_t n) {
    data = std::make_shared_for_overwrite<uint8_t[]>(n);
    size = n;
    return data.get();
  });
  return {std::move(data), size};
}

}  // namespace qm
