/*
 * Implements the descriptor helpers: full reads and writes that resume after partial transfers and
 * signals, and the backoff wait for a file's holder. It also has the file-size-limit check, name
 * checks by device and inode, and syncs that count file systems with nothing to sync as synced.
 */
#include "platform/io/DiskWrites.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace qm {

namespace {

// fsync and syncfs answer EINVAL or ENOTSUP where the file system keeps nothing to sync; these
// count as success.
bool nothingToSync(int error) { return error == EINVAL || error == ENOTSUP; }

// Moves all of `bytes` from or to `offset` through `move(data, size, at)`,
// a pread or pwrite; false on a failure or an end before them.
template <class Byte, class Move>
bool wholeAt(std::span<Byte> bytes, off_t offset, Move move) {
  while (!bytes.empty()) {
    const ssize_t n = move(bytes.data(), bytes.size(), offset);
    if (n < 0 && errno == EINTR) continue;
    // A zero return (pread at the end of the file) ends the loop as a failure instead of spinning.
    if (n <= 0) return false;
    bytes = bytes.subspan(size_t(n));
    offset += off_t(n);
  }
  return true;
}

}  // namespace

bool pauseForHolder(int *waited, int *pause) {
  if (*waited >= kHolderPatienceMs) return false;
  // The last pause is cut to what patience remains: with 4990 ms waited and a pause of 100, it
  // sleeps 10 ms.
  const int ms = std::min(*pause, kHolderPatienceMs - *waited);
  timespec rest{ms / 1000, long(ms % 1000) * 1000000L};
  // nanosleep writes the unslept time back into rest, so an interrupted sleep resumes for only
  // what is left.
  while (::nanosleep(&rest, &rest) != 0 && errno == EINTR) {
  }
  *waited += ms;
  *pause = std::min(*pause * 2, 100);
  return true;
}

bool writeAll(int fd, std::span<const uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes = bytes.subspan(size_t(n));
  }
  return true;
}

bool writeAllAt(int fd, std::span<const uint8_t> bytes, off_t offset) {
  return wholeAt(bytes, offset,
                 [fd](const uint8_t *data, size_t size, off_t at) { return ::pwrite(fd, data, size, at); });
}

bool readAllAt(int fd, std::span<uint8_t> bytes, off_t offset) {
  return wholeAt(bytes, offset, [fd](uint8_t *data, size_t size, off_t at) { return ::pread(fd, data, size, at); });
}

bool withinFileSizeLimit(uint64_t length) {
  rlimit limit{};
  // A limit that cannot be read is treated as no limit.
  return ::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || length <= limit.rlim_cur;
}

bool stillNames(int folder, const char *name, int fd) {
  struct stat named {};
  struct stat open {};
  return ::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(fd, &open) == 0 && sameFile(named, open);
}

void removeIfStillNames(int folder, const char *name, int fd) {
  if (stillNames(folder, name, fd)) ::unlinkat(folder, name, 0);
}

bool syncToDisk(int fd) {
  return retryingOnSignal([fd] { return ::fsync(fd); }) == 0 || nothingToSync(errno);
}

bool syncFileSystem(int fd) {
  return retryingOnSignal([fd] { return ::syncfs(fd); }) == 0 || nothingToSync(errno);
}

}  // namespace qm
