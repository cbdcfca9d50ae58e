#pragma once
// Writing and syncing through a descriptor, each retried when a signal
// breaks in.
#include <cerrno>
#include <cstdint>
#include <span>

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

// Writes all of `bytes` at the descriptor's offset; false on a failure.
bool writeAll(int fd, std::span<const uint8_t> bytes);

// Whether the disk has what the descriptor's file or folder holds. A file
// system that keeps nothing to sync (it answers EINVAL) counts as synced.
bool syncToDisk(int fd);

// Whether the disk has everything of the file system that holds the
// descriptor's file: the way to make a folder's entries last where the
// folder cannot be opened to be synced.
bool syncFileSystem(int fd);

}  // namespace qm
