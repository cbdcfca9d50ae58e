#pragma once
// The file a save replaces: whether it may be written at all, and how the
// save keeps what it has, so that no one gains or loses access by a save.
//
// A save normally writes a new file and hands it what this one has: owner
// and group (while the new file is still private), then the access list,
// the mode and the other extended attributes. Where the new file could not
// have this one's owner and group (a save by another user, or into a group
// the user is not in), the name cannot be replaced (a file mounted over
// another, an append-only folder) or no file can be made beside it, the
// save writes into this file in place instead, which keeps all of it, hard
// links and mounts included; see writeInPlace for how that stays whole.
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
  // refused (its permissions, the system's protection of files in sticky
  // folders, a read-only mount), where it is no regular file (a link
  // included; nothing else is opened), or where no one may write it: a file
  // made read-only is refused even to root. A lease on it is waited for as
  // opening waits, up to kHolderPatienceMs; EFileInUseError after that.
  // PathChanged where another file took the name while it was opened (a
  // file that the opening itself made there, where the old one went, is
  // removed again).
  static std::optional<ReplacedFile> find(int folder, const QByteArray &name, const QString &shownName);

  // The file that `reached` holds as a place (one that a link of /proc led
  // to, which may have no name at all), judged as find judges a file by
  // name.
  static ReplacedFile reopen(const Descriptor &reached, const QString &shownName);

  const struct stat &status() const { return st_; }

  // Gives the new, still private file `fd` this one's owner and group;
  // false where the user may not, or where this one's owner, group or
  // access list shows an id that the user's namespace may not map, so that
  // the save must write in place.
  bool handOverOwner(int fd) const;

  // Then gives it the rest: the access list first, so that the new file is
  // never wider than this one, then the mode, then the other extended
  // attributes that the file system takes. Raises EAccessListError when the
  // access list cannot be carried over, EWriteError when a mode the file
  // system stores cannot be set.
  void handOver(int fd, const QString &shownName) const;

  // Writes `bytes` into this very file. Other saves in place of the file
  // wait their turn (an exclusive lock, which anyone who may read the file
  // can hold as well, waited for up to kHolderPatienceMs, else
  // EFileInUseError). Before any byte is written over, the save is refused
  // (EWriteError) where the file could not take them, or could not be put
  // back: beyond the process's file-size limit, with no room on the disk
  // (made ahead where the file system can, checked where it cannot), or
  // where the old file changes while it is read. The old file's data, its
  // holes left out, is read first where the user may read it (else
  // ENoMemoryToKeepError where there is no memory for it), and put back,
  // holes and length included, when a write, the cut to length or the sync
  // fails after all (EWriteError). Only a crash or a kill, or a failing
  // disk under a file the user may not read, can leave it half-written.
  void writeInPlace(std::span<const uint8_t> bytes, const QString &shownName) const;

 private:
  ReplacedFile(Descriptor fd, const struct stat &st);

  // Open for writing, and for reading where the user may; the attributes
  // are read through it too.
  Descriptor fd_;
  struct stat st_;
  // The access list, read once; else why it could not be (ENODATA: none).
  std::optional<QByteArray> accessList_;
  int accessListError_ = 0;
};

}  // namespace qm
