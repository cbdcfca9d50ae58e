#include "platform/io/DiskWrites.h"

#include <cerrno>
#include <unistd.h>

namespace qm {

namespace {

bool nothingToSync(int error) { return error == EINVAL || error == ENOTSUP; }

}  // namespace

bool writeAll(int fd, std::span<const uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes = bytes.subspan(size_t(n));
  }
  return true;
}

bool syncToDisk(int fd) {
  return retryingOnSignal([fd] { return ::fsync(fd); }) == 0 || nothingToSync(errno);
}

bool syncFileSystem(int fd) {
  return retryingOnSignal([fd] { return ::syncfs(fd); }) == 0 || nothingToSync(errno);
}

}  // namespace qm
