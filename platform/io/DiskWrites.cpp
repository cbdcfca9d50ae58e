#include "platform/io/DiskWrites.h"

#include <algorithm>
#include <cerrno>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

namespace qm {

namespace {

bool nothingToSync(int error) { return error == EINVAL || error == ENOTSUP; }

}  // namespace

bool pauseForHolder(int *waited, int *pause) {
  if (*waited >= kHolderPatienceMs) return false;
  const int ms = std::min(*pause, kHolderPatienceMs - *waited);
  timespec rest{ms / 1000, long(ms % 1000) * 1000000L};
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
  while (!bytes.empty()) {
    const ssize_t n = ::pwrite(fd, bytes.data(), bytes.size(), offset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes = bytes.subspan(size_t(n));
    offset += off_t(n);
  }
  return true;
}

bool readAllAt(int fd, std::span<uint8_t> bytes, off_t offset) {
  while (!bytes.empty()) {
    const ssize_t n = ::pread(fd, bytes.data(), bytes.size(), offset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes = bytes.subspan(size_t(n));
    offset += off_t(n);
  }
  return true;
}

bool withinFileSizeLimit(uint64_t length) {
  rlimit limit{};
  return ::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || length <= limit.rlim_cur;
}

bool syncToDisk(int fd) {
  return retryingOnSignal([fd] { return ::fsync(fd); }) == 0 || nothingToSync(errno);
}

bool syncFileSystem(int fd) {
  return retryingOnSignal([fd] { return ::syncfs(fd); }) == 0 || nothingToSync(errno);
}

}  // namespace qm
