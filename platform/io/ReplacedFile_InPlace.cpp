// A save written into the existing file: it must stay as safe as a save
// that replaces the file, which leaves the old one whole whatever fails.
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <linux/falloc.h>
#include <memory>
#include <new>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

#include "platform/base/Exceptions.h"
#include "platform/io/DiskWrites.h"
#include "platform/io/ReplacedFile.h"

namespace qm {

namespace {

// Whether a failure to make room or a hole says only that the file system
// cannot (ext2, some in user space); any other failure stands.
bool cannotHere(int error) {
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
  return cannotHere(errno) && roomToGrow(fd, st, length);
}

// Makes the old file's hole [from, to) one again after the save wrote
// into it, up to `written`: punched whole where the file system can, else
// zeros written where the save wrote and nowhere else.
bool clear(int fd, off_t from, off_t to, off_t written) {
  if (retryingOnSignal([&] { return ::fallocate(fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, from, to - from); }) ==
      0)
    return true;
  if (!cannotHere(errno)) return false;
  static constexpr uint8_t kZeros[64 * 1024] = {};
  const off_t end = std::min(to, written);
  for (off_t at = from; at < end; at += off_t(sizeof kZeros))
    if (!writeAllAt(fd, std::span(kZeros, size_t(std::min<off_t>(end - at, sizeof kZeros))), at)) return false;
  return true;
}

// The next run of data at or after `at` in the first `size` bytes of the
// file, as [first, second); empty where none is left. A file system that
// cannot tell its holes gives all the rest as data.
std::pair<off_t, off_t> nextData(int fd, off_t at, off_t size) {
  const off_t start = ::lseek(fd, at, SEEK_DATA);
  if (start < 0) return errno == ENXIO ? std::pair(size, size) : std::pair(at, size);
  if (start >= size) return {size, size};
  const off_t end = ::lseek(fd, start, SEEK_HOLE);
  return {start, end < start ? size : std::min(end, size)};
}

// The old file's data, kept to be put back should the save fail. Holes are
// neither read nor kept, so this costs what the file holds, not what its
// length says.
class KeptData {
 public:
  // Reads the data of the file's first `size` bytes; false where a read
  // failed or met the end early, or the file's length changed meanwhile
  // (another program cut or grew it). Raises ENoMemoryToKeepError for
  // `shownName` where the memory cannot be had.
  bool read(int fd, off_t size, const QString &shownName) {
    try {
      for (off_t at = 0; at < size;) {
        const auto [start, end] = nextData(fd, at, size);
        if (start >= end) break;
        Span span{start, size_t(end - start), std::make_unique_for_overwrite<uint8_t[]>(size_t(end - start))};
        if (!readAllAt(fd, {span.bytes.get(), span.size}, start)) return false;
        spans_.push_back(std::move(span));
        at = end;
      }
    } catch (const std::bad_alloc &) {
      throw ENoMemoryToKeepError(shownName);
    }
    struct stat now {};
    read_ = ::fstat(fd, &now) == 0 && now.st_size == size;
    return read_;
  }

  // Puts the old file `was` back over what the save wrote into its first
  // `written` bytes: its data, its holes and its length, or where nothing
  // was read (a file the user may only write), its length alone; then
  // syncs. Where what failed fails again, nothing more can be done.
  bool putBack(int fd, const struct stat &was, off_t written) const {
    const off_t size = was.st_size;
    bool whole = true;
    for (const Span &span : spans_) whole = writeAllAt(fd, {span.bytes.get(), span.size}, span.at) && whole;
    whole = retryingOnSignal([&] { return ::ftruncate(fd, size); }) == 0 && whole;
    // Each hole the save wrote into, up to the next data; the last one on
    // to the end of the block that holds the length, which a hole that
    // stops at the length would leave allocated.
    const off_t end = read_ ? std::min(size, written) : 0;
    off_t at = 0;
    for (const Span &span : spans_) {
      if (at >= end) break;
      if (span.at > at) whole = clear(fd, at, span.at, end) && whole;
      at = span.at + off_t(span.size);
    }
    const off_t block = std::max<off_t>(was.st_blksize, 1);
    if (at < end) whole = clear(fd, at, (size + block - 1) / block * block, end) && whole;
    return syncToDisk(fd) && whole;
  }

 private:
  struct Span {
    off_t at;
    size_t size;
    std::unique_ptr<uint8_t[]> bytes;
  };
  std::vector<Span> spans_;
  bool read_ = false;
};

}  // namespace

void ReplacedFile::writeInPlace(std::span<const uint8_t> bytes, const QString &shownName) const {
  const int fd = fd_.get();
  const off_t length = off_t(bytes.size());
  if (!withinFileSizeLimit(uint64_t(length))) throw EWriteError();
  // Saves in place of one file take turns, or one's cut to length would
  // land in the other's data. A file system without locks is written
  // unlocked.
  if (waitingForHolder([fd] { return ::flock(fd, LOCK_EX | LOCK_NB); }) != 0 &&
      (errno == EWOULDBLOCK || errno == EAGAIN))
    throw EFileInUseError(shownName);
  // The file as it is now that this save has its turn. Putting it back
  // must stay within the file-size limit too: the limit's signal would stop
  // the program half-way through.
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !withinFileSizeLimit(uint64_t(std::max(length, st.st_size)))) throw EWriteError();
  // Kept where the user may read it.
  const bool readable = (::fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDWR;
  KeptData old;
  if ((readable && !old.read(fd, st.st_size, shownName)) || !makeRoom(fd, st, uint64_t(length))) throw EWriteError();
  if (writeAllAt(fd, bytes, 0) && retryingOnSignal([&] { return ::ftruncate(fd, length); }) == 0 && syncToDisk(fd))
    return;
  (void)old.putBack(fd, st, length);
  throw EWriteError();
}

}  // namespace qm
