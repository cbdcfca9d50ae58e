#include "platform/io/ReplacedFile.h"

#include <QList>
#include <cerrno>
#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

#include "platform/base/Exceptions.h"

namespace qm {

namespace {

constexpr char kAccessList[] = "system.posix_acl_access";

// Whether a failure says the file system keeps no such thing (FAT keeps no
// modes; some keep no extended attributes).
bool notKeptHere(int error) { return error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP; }

// A buffer the kernel fills with `fill(data, size)`, asked for its size
// first; the size may grow in between, so that is tried a few times.
template <class Fill>
std::optional<QByteArray> kernelBytes(Fill fill) {
  for (int attempt = 0; attempt < 4; ++attempt) {
    const ssize_t size = fill(nullptr, 0);
    if (size < 0) return std::nullopt;
    QByteArray bytes(qsizetype(size), Qt::Uninitialized);
    const ssize_t got = fill(bytes.data(), size_t(size));
    if (got >= 0) {
      bytes.truncate(qsizetype(got));
      return bytes;
    }
    if (errno != ERANGE) return std::nullopt;
  }
  return std::nullopt;
}

std::vector<QByteArray> attributeNames(int fd) {
  const std::optional<QByteArray> list =
      kernelBytes([fd](char *data, size_t size) { return ::flistxattr(fd, data, size); });
  std::vector<QByteArray> names;
  if (!list) return names;
  for (const QByteArray &name : list->split('\0'))
    if (!name.isEmpty()) names.push_back(name);
  return names;
}

std::optional<QByteArray> attribute(int fd, const char *name) {
  return kernelBytes([fd, name](char *data, size_t size) { return ::fgetxattr(fd, name, data, size); });
}

bool isReadOnly(int folder, const QByteArray &name, const struct stat &st) {
  // Root may write anything, but not a file that no one may write.
  return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ||
         ::faccessat(folder, name.constData(), W_OK, AT_EACCESS) != 0;
}

}  // namespace

std::optional<ReplacedFile> ReplacedFile::find(int folder, const QByteArray &name, const QString &shownName) {
  struct stat st {};
  if (::fstatat(folder, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return std::nullopt;
    throw EFCreateError(shownName);
  }
  // A device is never opened: opening one may act (a tape rewinds).
  if (!S_ISREG(st.st_mode) || isReadOnly(folder, name, st)) throw EFCreateError(shownName);
  // Its attributes are read through a descriptor; one the user may only
  // write is opened for writing, which changes nothing.
  constexpr int kHow = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  Descriptor fd(::openat(folder, name.constData(), O_RDONLY | kHow));
  if (!fd.valid() && errno == EACCES) fd = Descriptor(::openat(folder, name.constData(), O_WRONLY | kHow));
  struct stat opened {};
  if (!fd.valid() || ::fstat(fd.get(), &opened) != 0 || opened.st_dev != st.st_dev || opened.st_ino != st.st_ino)
    throw EFCreateError(shownName);
  return ReplacedFile(std::move(fd), opened);
}

void ReplacedFile::handOver(int fd, const QString &shownName) const {
  // 1. The access list first, so the new file is never wider than the old
  //    one: without it the mode's group bits, which were the list's mask,
  //    would grant the group what the list gave others. One the new file
  //    took from its folder's default list goes.
  const std::optional<QByteArray> list = attribute(fd_.get(), kAccessList);
  if (list) {
    if (::fsetxattr(fd, kAccessList, list->constData(), size_t(list->size()), 0) != 0)
      throw EAccessListError(shownName);
  } else if (errno != ENODATA && !notKeptHere(errno)) {
    throw EAccessListError(shownName);
  } else if (::fremovexattr(fd, kAccessList) != 0 && errno != ENODATA && !notKeptHere(errno)) {
    throw EAccessListError(shownName);
  }
  // 2. Owner and group where the user may set them (a group the user
  //    belongs to; any owner for root), then the mode, since a change of
  //    owner clears set-id bits. A file system without modes gives every
  //    file the same, which a refused change leaves.
  if (::fchown(fd, st_.st_uid, st_.st_gid) != 0) (void)::fchown(fd, uid_t(-1), st_.st_gid);
  if (::fchmod(fd, st_.st_mode & 07777) != 0 && !notKeptHere(errno) && errno != EPERM) throw EWriteError();
  // 3. The other extended attributes, where the file system takes them
  //    (some need privileges).
  for (const QByteArray &name : attributeNames(fd_.get())) {
    if (name == kAccessList) continue;
    if (const std::optional<QByteArray> value = attribute(fd_.get(), name.constData()))
      (void)::fsetxattr(fd, name.constData(), value->constData(), size_t(value->size()), 0);
  }
}

}  // namespace qm
