#pragma once
// Writing and syncing through a descriptor, each retried when a signal
// breaks in, the waits for whoever holds a file a save needs, and the
// removal of a name only while it holds the save's own file.
#include <cerrno>
#include <cstdint>
#include <span>
#include <sys/stat.h>
#include <sys/types.h>

namespace qm {

// The result of `call()`, a call that answers 0 on success, made again
// while a signal breaks in (it answers otherwise with EINTR).
template <class Call>
auto retryingOnSignal(Call call) {
  decltype(call()) result;
  do result = call();
  while (result != 0 && errno == EINTR);
  return result;
}

// How long a save waits for the holder of a lease or of a lock on the file
// it writes to let go before it calls the file in use.
inline constexpr int kHolderPatienceMs = 5000;

// Waits `*pause` milliseconds, doubled for the next time up to a tenth of a
// second, and counts them into `*waited`; false, without waiting, once
// kHolderPatienceMs have been waited.
bool pauseForHolder(int *waited, int *pause);

// The result of `call()`, which answers -1 and EWOULDBLOCK while another
// holds what it asks for (a lease on a file, whose holder opening asks to
// let go, or a lock), asked again until it answers otherwise or
// kHolderPatienceMs have passed. A signal breaking in is asked again at
// once.
template <class Call>
auto waitingForHolder(Call call) {
  int waited = 0, pause = 1;
  for (;;) {
    const auto result = call();
    if (result >= 0) return result;
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK && errno != EAGAIN) return result;
    const int busy = errno;
    if (!pauseForHolder(&waited, &pause)) {
      errno = busy;
      return result;
    }
  }
}

// Writes all of `bytes` at the descriptor's offset; false on a failure.
bool writeAll(int fd, std::span<const uint8_t> bytes);

// Writes all of `bytes` at `offset`, the descriptor's own offset untouched.
bool writeAllAt(int fd, std::span<const uint8_t> bytes, off_t offset);

// Reads `bytes.size()` bytes from `offset`; false on a failure or an end
// before them.
bool readAllAt(int fd, std::span<uint8_t> bytes, off_t offset);

// Whether the process may write a file of `length` bytes (its file-size
// limit, `ulimit -f`, which would stop a write half-way and kill the
// process with SIGXFSZ).
bool withinFileSizeLimit(uint64_t length);

// Whether two statuses are of one file: the same device and inode.
inline bool sameFile(const struct stat &a, const struct stat &b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether `name` in `folder` names the open file `fd` (which, held open,
// no other file can be taken for).
bool stillNames(int folder, const char *name, int fd);

// Removes `name` from `folder` where it names the open file `fd`; a file
// that took the name meanwhile stays.
void removeIfStillNames(int folder, const char *name, int fd);

// Whether the disk has what the descriptor's file or folder holds. A file
// system that keeps nothing to sync (it answers EINVAL) counts as synced.
bool syncToDisk(int fd);

// Whether the disk has everything of the file system that holds the
// descriptor's file: the way to make a folder's entries last where the
// folder cannot be opened to be synced.
bool syncFileSystem(int fd);

}  // namespace qm
