#include "platform/io/ReplacedFile.h"

#include <QList>
#include <cerrno>
#include <fcntl.h>
#include <linux/falloc.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

#include "platform/base/Exceptions.h"
#include "platform/io/DiskWrites.h"
#include "platform/io/SystemProtections.h"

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

// Whether a failure to make room says only that the file system cannot
// make it ahead; any other failure refuses the save.
bool cannotMakeRoomAhead(int error) { return notKeptHere(error) || error == EINVAL || error == ENODEV; }

}  // namespace

std::optional<ReplacedFile> ReplacedFile::find(int folder, const QByteArray &name, const QString &shownName) {
  struct stat st {};
  if (::fstatat(folder, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return std::nullopt;
    throw EFCreateError(shownName);
  }
  // A device is never opened: opening one may act (a tape rewinds). A file
  // that no one may write was made read-only on purpose.
  if (!S_ISREG(st.st_mode) || (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) throw EFCreateError(shownName);
  struct stat in {};
  if (::fstat(folder, &in) != 0 || !systemLetsOpenToCreate(in, st)) throw EFCreateError(shownName);
  // The system judges the rest as it opens the file: permissions, access
  // list, read-only mounts, running programs.
  Descriptor fd(::openat(folder, name.constData(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat opened {};
  if (!fd.valid() || ::fstat(fd.get(), &opened) != 0 || opened.st_dev != st.st_dev || opened.st_ino != st.st_ino)
    throw EFCreateError(shownName);
  return ReplacedFile(std::move(fd), opened);
}

bool ReplacedFile::handOverOwner(int fd) const {
  struct stat now {};
  if (::fstat(fd, &now) != 0) return false;
  return (now.st_uid == st_.st_uid && now.st_gid == st_.st_gid) || ::fchown(fd, st_.st_uid, st_.st_gid) == 0;
}

void ReplacedFile::handOver(int fd, const QString &shownName) const {
  // 1. The access list first: without it the mode's group bits, which were
  //    the list's mask, would grant the owning group what the list gave
  //    others. One the new file took from its folder's default list goes.
  const std::optional<QByteArray> list = attribute(fd_.get(), kAccessList);
  if (list) {
    if (::fsetxattr(fd, kAccessList, list->constData(), size_t(list->size()), 0) != 0)
      throw EAccessListError(shownName);
  } else if (errno != ENODATA && !notKeptHere(errno)) {
    throw EAccessListError(shownName);
  } else if (::fremovexattr(fd, kAccessList) != 0 && errno != ENODATA && !notKeptHere(errno)) {
    throw EAccessListError(shownName);
  }
  // 2. The mode. A file system without modes (FAT) gives every file the
  //    same, which a refused change leaves.
  if (::fchmod(fd, st_.st_mode & 07777) != 0 && !notKeptHere(errno) && errno != EPERM) throw EWriteError();
  // 3. The other extended attributes, where the file system takes them
  //    (some need privileges).
  for (const QByteArray &name : attributeNames(fd_.get())) {
    if (name == kAccessList) continue;
    if (const std::optional<QByteArray> value = attribute(fd_.get(), name.constData()))
      (void)::fsetxattr(fd, name.constData(), value->constData(), size_t(value->size()), 0);
  }
}

void ReplacedFile::writeInPlace(std::span<const uint8_t> bytes) const {
  const int fd = fd_.get();
  const off_t length = off_t(bytes.size());
  if (length > 0 && retryingOnSignal([&] { return ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, length); }) != 0 &&
      !cannotMakeRoomAhead(errno))
    throw EWriteError();
  // Opened for this save: the offset is still 0.
  if (!writeAll(fd, bytes) || retryingOnSignal([&] { return ::ftruncate(fd, length); }) != 0 || !syncToDisk(fd))
    throw EWriteError();
}

}  // namespace qm
