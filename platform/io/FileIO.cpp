#include "platform/io/FileIO.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSaveFile>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "platform/base/Exceptions.h"
#include "platform/io/FileMapping.h"

namespace qm {

namespace {

// Reads the file's size in bytes into the memory `buffer(size)` gives; a
// file that ends early is a read error, bytes added meanwhile are not read.
template <class Buffer>
void readWhole(const QString &path, Buffer &&buffer) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) throw EFOpenError(path);
  const qint64 size = f.size();
  if (size < 0 || size > kMaxFileBytes) throw EReadError();
  char *data = reinterpret_cast<char *>(buffer(static_cast<size_t>(size)));
  qint64 got = 0;
  while (got < size) {
    const qint64 n = f.read(data + got, size - got);
    if (n <= 0) throw EReadError();
    got += n;
  }
}

}  // namespace

std::vector<uint8_t> readWholeFile(const QString &path) {
  std::vector<uint8_t> bytes;
  readWhole(path, [&](size_t size) {
    bytes.resize(size);
    return bytes.data();
  });
  return bytes;
}

SharedBytes readWholeFileShared(const QString &path) {
  if (std::optional<SharedBytes> mapped = mapWholeFile(path)) return *std::move(mapped);
  std::shared_ptr<uint8_t[]> data;
  size_t size = 0;
  readWhole(path, [&](size_t n) {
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
