#include "platform/io/ReplacedFile.h"

#include <QList>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

#include "platform/base/Exceptions.h"
#include "platform/io/DiskWrites.h"
#include "platform/io/SaveTarget.h"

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

// Whether the file has an access list, or may have one: only "none" and
// "none kept here" say it has not.
bool hasAccessList(int fd) {
  return ::fgetxattr(fd, kAccessList, nullptr, 0) >= 0 || (errno != ENODATA && !notKeptHere(errno));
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

// How a user namespace shows an owner or group that it does not map. A
// namespace may map that very id to someone as well (the user, even), so
// an owner or group that shows it could be anyone.
constexpr uint32_t kOverflowId = 65534;

// Whether an access list (as the kernel shows it: a version, then entries
// of tag, permissions and id, each little-endian) names a user or group
// that the user's namespace may not map: it shows as no id at all, or as
// the overflow id. Carried over, such an entry would name whoever has that
// id in the namespace, or be refused.
bool namesUnmappedId(const QByteArray &list) {
  constexpr qsizetype kHeader = 4, kEntry = 8;
  constexpr uint16_t kUser = 2, kGroup = 8;
  const auto at = [&](qsizetype i, int bytes) {
    uint32_t value = 0;
    for (int b = bytes - 1; b >= 0; --b) value = value << 8 | uint8_t(list[i + b]);
    return value;
  };
  for (qsizetype i = kHeader; i + kEntry <= list.size(); i += kEntry) {
    const uint32_t tag = at(i, 2);
    const uint32_t id = at(i + 4, 4);
    if ((tag == kUser || tag == kGroup) && (id == kOverflowId || id == uint32_t(-1))) return true;
  }
  return false;
}

// A file a save may write at all: a regular one (nothing else is ever
// opened: opening a device may act, a tape rewinds) that someone may write
// (a file no one may write was made read-only on purpose).
bool writableRegular(const struct stat &st) {
  return S_ISREG(st.st_mode) && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}

// Opens the file through `open(access)` to write, and to read as well where
// the user may (a save in place keeps what it writes over). A holder of a
// lease is asked to let go by the opening itself and waited for.
template <class Open>
Descriptor openToWrite(Open open, const QString &shownName) {
  int fd = waitingForHolder([&] { return open(O_RDWR); });
  if (fd < 0 && errno == EACCES) fd = waitingForHolder([&] { return open(O_WRONLY); });
  if (fd >= 0) return Descriptor(fd);
  if (errno == EWOULDBLOCK || errno == EAGAIN) throw EFileInUseError(shownName);
  throw EFCreateError(shownName);
}

// Whether `st`, a file that an opening which may create found in place of
// the one looked at, is one that this opening made: empty, the user's, and
// of the mode the opening gives, none.
bool madeByOpening(const struct stat &st) {
  return (st.st_mode & 07777) == 0 && st.st_size == 0 && st.st_nlink == 1 && st.st_uid == ::geteuid();
}

}  // namespace

std::optional<ReplacedFile> ReplacedFile::find(int folder, const QByteArray &name, const QString &shownName) {
  // Held until the file is opened to write, so that no file made meanwhile
  // can take its inode number and be taken for it.
  const Descriptor place(::openat(folder, name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
  if (!place.valid()) {
    if (errno == ENOENT) return std::nullopt;
    throw EFCreateError(shownName);
  }
  struct stat st {};
  if (::fstat(place.get(), &st) != 0 || !writableRegular(st)) throw EFCreateError(shownName);
  // The system judges the rest as it opens the file: permissions, access
  // list, read-only mounts, running programs, leases; and in a sticky
  // folder its protection of other users' files, which it applies only to
  // an opening that may create, one that changes nothing of a file that is
  // there.
  struct stat in {};
  if (::fstat(folder, &in) != 0) throw EFCreateError(shownName);
  const int create = (in.st_mode & S_ISVTX) ? O_CREAT : 0;
  Descriptor fd = openToWrite(
      [&](int access) {
        return ::openat(folder, name.constData(), access | create | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                        mode_t(0));
      },
      shownName);
  struct stat opened {};
  if (::fstat(fd.get(), &opened) != 0) throw EFCreateError(shownName);
  if (!sameFile(opened, st)) {
    // Another file has the name now. One that this very opening made,
    // because the file went meanwhile, goes again; any other stays.
    if (create && madeByOpening(opened)) removeIfStillNames(folder, name.constData(), fd.get());
    throw PathChanged{};
  }
  return ReplacedFile(std::move(fd), opened);
}

ReplacedFile ReplacedFile::reopen(const Descriptor &reached, const QString &shownName) {
  struct stat st {};
  if (::fstat(reached.get(), &st) != 0 || !writableRegular(st)) throw EFCreateError(shownName);
  // Opening the place's own link in /proc opens that very file, judged as
  // any opening is.
  char self[64];
  std::snprintf(self, sizeof self, "/proc/self/fd/%d", reached.get());
  Descriptor fd =
      openToWrite([&](int access) { return ::open(self, access | O_NONBLOCK | O_NOCTTY | O_CLOEXEC); }, shownName);
  struct stat opened {};
  if (::fstat(fd.get(), &opened) != 0 || !sameFile(opened, st)) throw EFCreateError(shownName);
  return ReplacedFile(std::move(fd), opened);
}

ReplacedFile::ReplacedFile(Descriptor fd, const struct stat &st)
    : fd_(std::move(fd)), st_(st), accessList_(attribute(fd_.get(), kAccessList)) {
  if (!accessList_) accessListError_ = errno;
}

bool ReplacedFile::handOverOwner(int fd) const {
  // Owners that a user namespace does not map all show as one id, which it
  // may give someone too: a file that shows it keeps its owners, and an
  // access list naming it what it names, only where it is written in place.
  if (st_.st_uid == kOverflowId || st_.st_gid == kOverflowId || (accessList_ && namesUnmappedId(*accessList_)))
    return false;
  struct stat now {};
  if (::fstat(fd, &now) != 0) return false;
  return (now.st_uid == st_.st_uid && now.st_gid == st_.st_gid) || ::fchown(fd, st_.st_uid, st_.st_gid) == 0;
}

void ReplacedFile::handOver(int fd, const QString &shownName) const {
  // 1. The access list first: without it the mode's group bits, which were
  //    the list's mask, would grant the owning group what the list gave
  //    others. One the new file took from its folder's default list goes;
  //    a file system that refuses every removal (FAT in user space) is
  //    asked for none where the new file has none.
  if (accessList_) {
    if (::fsetxattr(fd, kAccessList, accessList_->constData(), size_t(accessList_->size()), 0) != 0)
      throw EAccessListError(shownName);
  } else if (accessListError_ != ENODATA && !notKeptHere(accessListError_)) {
    throw EAccessListError(shownName);
  } else if (hasAccessList(fd) && ::fremovexattr(fd, kAccessList) != 0 && errno != ENODATA) {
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

}  // namespace qm
