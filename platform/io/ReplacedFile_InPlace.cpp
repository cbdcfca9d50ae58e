// A save written into the existing file: it must stay as safe as a save
// that replaces the file, which leaves the old one whole whatever fails.
#include <cerrno>
#include <fcntl.h>
#include <linux/falloc.h>
#include <sys/file.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

#include "platform/base/Exceptions.h"
#include "platform/io/DiskWrites.h"
#include "platform/io/ReplacedFile.h"

namespace qm {

namespace {

// Whether a failure to make room says only that the file system cannot
// make it ahead (ext2, some in user space); any other failure refuses.
bool cannotMakeRoomAhead(int error) {
  return error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP || error == EINVAL || error == ENODEV;
}

// Whether the disk, as it counts room for this user, holds what the file
// `st` needs to grow to `length` bytes, with some to spare for the blocks
// that map the new ones. A file system that cannot tell gets the write.
bool roomToGrow(int fd, const struct stat &st, uint64_t length) {
  struct statvfs fs {};
  if (::fstatvfs(fd, &fs) != 0 || fs.f_frsize == 0) return true;
  const uint64_t block = fs.f_frsize;
  const uint64_t wanted = (length + block - 1) / block * block;
  const uint64_t held = uint64_t(st.st_blocks) * 512;
  if (wanted <= held) return true;
  const uint64_t more = wanted - held;
  return uint64_t(fs.f_bavail) * block >= more + more / 256 + 16 * block;
}

// Whether the file can take `length` bytes, made sure of before a byte of
// it is written over.
bool makeRoom(int fd, const struct stat &st, uint64_t length) {
  if (length == 0) return true;
  if (retryingOnSignal([&] { return ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, off_t(length)); }) == 0) return true;
  return cannotMakeRoomAhead(errno) && roomToGrow(fd, st, length);
}

}  // namespace

void ReplacedFile::writeInPlace(std::span<const uint8_t> bytes, const QString &shownName) const {
  const int fd = fd_.get();
  const uint64_t length = bytes.size();
  if (!withinFileSizeLimit(length)) throw EWriteError();
  // Saves in place of one file take turns, or one's cut to length would
  // land in the other's data. A file system without locks is written
  // unlocked.
  if (waitingForHolder([fd] { return ::flock(fd, LOCK_EX | LOCK_NB); }) != 0 &&
      (errno == EWOULDBLOCK || errno == EAGAIN))
    throw EFileInUseError(shownName);
  // The file as it is now that this save has its turn.
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !makeRoom(fd, st, length)) throw EWriteError();
  // What is written over or cut, to be put back should the save fail after
  // all.
  const bool readable = (::fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDWR;
  std::vector<uint8_t> old(readable ? size_t(st.st_size) : 0);
  if (!readAllAt(fd, old, 0)) throw EWriteError();
  if (writeAllAt(fd, bytes, 0) && retryingOnSignal([&] { return ::ftruncate(fd, off_t(length)); }) == 0 &&
      syncToDisk(fd))
    return;
  if (readable) {
    // What failed may fail again: nothing more can be done then.
    (void)writeAllAt(fd, old, 0);
    (void)retryingOnSignal([&] { return ::ftruncate(fd, st.st_size); });
    (void)syncToDisk(fd);
  }
  throw EWriteError();
}

}  // namespace qm
