#pragma once
// Writing and syncing through a descriptor, each retried when a signal
// breaks in.
#include <cstdint>
#include <span>

namespace qm {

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
