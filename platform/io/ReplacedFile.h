#pragma once
// The file a save replaces: whether it may be replaced at all, and what the
// new file takes over from it so that no one gains or loses access by a
// save: owner and group where they may be set, the mode where the file
// system stores one, and the extended attributes, the access list among
// them.
#include <QByteArray>
#include <QString>
#include <optional>
#include <sys/stat.h>

#include "platform/io/Descriptor.h"

namespace qm {

class ReplacedFile {
 public:
  // The file `name` in the open `folder`, or nothing when there is none.
  // Raises EFCreateError for `shownName` when it is no regular file (a link
  // included), is read-only (no one may write it, or this user may not), or
  // cannot be opened to read its attributes.
  static std::optional<ReplacedFile> find(int folder, const QByteArray &name, const QString &shownName);

  // Gives the new file `fd` what this one has. Raises EAccessListError when
  // the access list cannot be carried over (the new file's would be wider),
  // EWriteError when a mode the file system stores cannot be set.
  void handOver(int fd, const QString &shownName) const;

 private:
  ReplacedFile(Descriptor fd, const struct stat &st) : fd_(std::move(fd)), st_(st) {}

  Descriptor fd_;
  struct stat st_;
};

}  // namespace qm
