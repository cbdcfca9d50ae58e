#pragma once
// The file a save replaces: whether it may be written at all, and how the
// save keeps what it has, so that no one gains or loses access by a save.
//
// A save normally writes a new file and hands it what this one has: owner
// and group (while the new file is still private), then the access list,
// the mode and the other extended attributes. Where the new file could not
// have this one's owner and group (a save by another user, or into a group
// the user is not in) or the name cannot be replaced (a file mounted over
// another), the save writes into this file in place instead, which keeps
// all of it, hard links and mounts included, but can be left half-written
// by a crash.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>
#include <span>
#include <sys/stat.h>

#include "platform/io/Descriptor.h"

namespace qm {

class ReplacedFile {
 public:
  // The file `name` in the open `folder`, or nothing when there is none.
  // Raises EFCreateError for `shownName` where opening it to write would be
  // refused (its permissions, the system's protection of sticky folders, a
  // read-only mount), where it is no regular file (a link included), or
  // where no one may write it: a file made read-only is refused even to
  // root.
  static std::optional<ReplacedFile> find(int folder, const QByteArray &name, const QString &shownName);

  // Gives the new, still private file `fd` this one's owner and group;
  // false where the user may not, so that the save must write in place.
  bool handOverOwner(int fd) const;

  // Then gives it the rest: the access list first, so that the new file is
  // never wider than this one, then the mode, then the other extended
  // attributes that the file system takes. Raises EAccessListError when the
  // access list cannot be carried over, EWriteError when a mode the file
  // system stores cannot be set.
  void handOver(int fd, const QString &shownName) const;

  // Writes `bytes` into this very file: room is made first where the file
  // system can, so that a full disk refuses before any byte is written over;
  // then the bytes, the length, and a sync. Raises EWriteError when a step
  // fails.
  void writeInPlace(std::span<const uint8_t> bytes) const;

 private:
  ReplacedFile(Descriptor fd, const struct stat &st) : fd_(std::move(fd)), st_(st) {}

  // Open for writing; the attributes are read through it too.
  Descriptor fd_;
  struct stat st_;
};

}  // namespace qm
