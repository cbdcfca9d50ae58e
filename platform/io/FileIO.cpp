#include "platform/io/FileIO.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSaveFile>
#include <cerrno>
#include <fcntl.h>
#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "platform/base/Exceptions.h"

namespace qm {

namespace {

// A file descriptor closed when it goes.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  Descriptor(const Descriptor &) = delete;
  Descriptor &operator=(const Descriptor &) = delete;
  Descriptor &operator=(Descriptor &&other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Closes now and answers whether the close succeeded.
  bool close() {
    const int fd = std::exchange(fd_, -1);
    return fd < 0 || ::close(fd) == 0;
  }

 private:
  int fd_;
};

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

namespace {

bool writeAll(int fd, std::span<const uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes = bytes.subspan(size_t(n));
  }
  return true;
}

}  // namespace

void saveFileBelow(const QString &root, const QStringList &names, std::span<const uint8_t> bytes,
                   const QString &shownName) {
  if (names.isEmpty()) throw EFCreateError(shownName);
  Descriptor dir(::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir.valid()) throw EFCreateError(shownName);
  for (qsizetype i = 0; i + 1 < names.size(); ++i) {
    Descriptor next(
        ::openat(dir.get(), QFile::encodeName(names[i]).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!next.valid()) throw EFCreateError(shownName);
    dir = std::move(next);
  }
  const QByteArray name = QFile::encodeName(names.back());
  struct stat existing {};
  const bool exists = ::fstatat(dir.get(), name.constData(), &existing, AT_SYMLINK_NOFOLLOW) == 0;
  if (exists && !S_ISREG(existing.st_mode)) throw EFCreateError(shownName);
  QByteArray temp;
  Descriptor file;
  for (int attempt = 0; attempt < 100 && !file.valid(); ++attempt) {
    temp = ".qm-" + QByteArray::number(QRandomGenerator::global()->generate64(), 36) + ".tmp";
    file =
        Descriptor(::openat(dir.get(), temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!file.valid() && errno != EEXIST) break;
  }
  if (!file.valid()) throw EFCreateError(shownName);
  // A replaced file keeps its permissions.
  const bool written = writeAll(file.get(), bytes) && (!exists || ::fchmod(file.get(), existing.st_mode & 07777) == 0);
  if (!file.close() || !written) {
    ::unlinkat(dir.get(), temp.constData(), 0);
    throw EWriteError();
  }
  if (::renameat(dir.get(), temp.constData(), dir.get(), name.constData()) != 0) {
    ::unlinkat(dir.get(), temp.constData(), 0);
    throw EFCreateError(shownName);
  }
}

}  // namespace qm
