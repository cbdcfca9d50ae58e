#pragma once
// A file being written before it has its name, and the clean-up of those
// that a stopped save left behind.
//
// A pending file is unnamed where the file system has unnamed files and
// /proc can name one; else it is a hidden temporary ".qm-<13 base-36
// digits>.tmp", a name no person picks by chance.
// While it lives it holds an exclusive lock on its file, so the clean-up,
// which removes only temporaries it can lock, never takes one that a running
// save is writing. Dropped before it is named, it leaves nothing behind;
// a save killed before the end may leave its temporary, unlocked.
#include <QByteArray>
#include <sys/types.h>

#include "platform/io/Descriptor.h"

namespace qm {

class PendingFile {
 public:
  enum class Kind {
    Any,          // unnamed, else a hidden temporary
    UnnamedOnly,  // never a temporary (one that could not be removed again)
  };
  // A new file in the open `folder` (readable or only a place), made with
  // `mode` (less the umask); one that could not be made is not valid().
  PendingFile(int folder, mode_t mode, Kind kind = Kind::Any);
  PendingFile(const PendingFile &) = delete;
  PendingFile &operator=(const PendingFile &) = delete;
  ~PendingFile();

  bool valid() const { return fd_.valid(); }
  // Why it could not be made (an errno value).
  int error() const { return error_; }
  int fd() const { return fd_.get(); }
  // A descriptor of the file that lives as long as this object, also once
  // the file has its name (fd() is closed then).
  int heldFd() const { return lock_.get(); }

  enum class Naming {
    Named,
    Taken,  // a new name that another file took meanwhile
    Busy,   // a name that cannot be replaced (a mount lies on it)
    Failed,
  };
  // Gives the written, synced file its name in the folder: a new name
  // (`replacing` false) only while no file has it, else atomically in place
  // of the file of that name.
  Naming takeName(const QByteArray &name, bool replacing);

 private:
  bool makeUnnamed(mode_t mode);
  bool makeHidden(mode_t mode);
  bool linkUnder(const QByteArray &name) const;
  bool renameTo(const QByteArray &name, bool replacing) const;

  int folder_;
  Descriptor fd_;
  // Another descriptor of the same open file, which keeps the lock until
  // the file has its name although fd_ is closed before.
  Descriptor lock_;
  QByteArray temporary_;
  // The name /proc gives an unnamed file; empty for a hidden temporary.
  QByteArray self_;
  int error_ = 0;
};

// Whether a file name is one a save gives its file while writing it: a
// hidden ".qm-….tmp" with exactly 13 digits, which no user file takes.
bool isSaveTemporaryName(const QByteArray &name);

// Removes from the open `folder` the temporaries of saves that stopped
// before they named their file: regular files of the pattern that no
// running save holds, never through a link. What cannot be removed stays;
// a folder the user may not list is left as it is.
void removeStoppedSaves(int folder);

}  // namespace qm
