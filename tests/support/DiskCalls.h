#pragma once
// The system calls by which a save reaches the disk, as the process really
// makes them. DiskCalls.cpp defines openat (to make a file, or to follow a
// path as a place), fsync, syncfs, fchmod, fchown, fallocate, ftruncate,
// linkat, renameat, renameat2, fsetxattr, fremovexattr, fgetxattr, flock,
// the writes and reads at an offset of regular files (write, pwrite,
// pread) and their seeks to data or holes (lseek with SEEK_DATA or
// SEEK_HOLE; other seeks go straight through) over the C library's own, so
// that a test sees each call the code under test makes (not what it says
// it made), and can make one fail or move fewer bytes, or run something
// just before or after it is made: stop the process there, wait, or play
// another user's move at that very moment. Without a watch every call goes
// straight through.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <sys/types.h>
#include <vector>

namespace qm::test {

enum class DiskCall {
  MakeUnnamed,      // openat with O_TMPFILE
  MakeNamed,        // openat with O_CREAT
  SyncFile,         // fsync of a file
  SyncFolder,       // fsync of a folder
  SyncFileSystem,   // syncfs
  Chmod,            // fchmod
  Chown,            // fchown
  Allocate,         // fallocate
  Truncate,         // ftruncate
  Link,             // linkat
  Rename,           // renameat, renameat2
  SetAttribute,     // fsetxattr
  RemoveAttribute,  // fremovexattr
  // Not steps: they change nothing on the disk, or (writes) too much of it
  // to list; they are recorded and may be failed.
  GetAttribute,  // fgetxattr
  Lock,          // flock
  Write,         // write, pwrite of a regular file
  Read,          // pread of a regular file
  Follow,        // openat with O_PATH that follows a link at the end
  Seek,          // lseek of a regular file with SEEK_DATA or SEEK_HOLE
  Count
};

struct DiskCallRecord {
  DiskCall call = DiskCall::MakeUnnamed;
  // The file or folder made, synced, changed, linked or renamed.
  dev_t device = 0;
  ino_t inode = 0;
  QString folder;   // the folder synced, or where a name is made
  QByteArray name;  // the name made, or the attribute set
  mode_t mode = 0;  // a made file's permissions as made; Chmod, Chown: those it had
  uid_t owner = 0;  // Chown: the owner it had
  gid_t group = 0;  // Chown: the group it had
  int error = 0;    // what the call failed with, or 0
};

// Records every such call, from any thread, while it lives; one at a time.
class DiskCallWatch {
 public:
  static constexpr int kEvery = 0;

  DiskCallWatch();
  ~DiskCallWatch();
  DiskCallWatch(const DiskCallWatch &) = delete;
  DiskCallWatch &operator=(const DiskCallWatch &) = delete;

  // The n-th call of that kind since the watch began (from 1; kEvery: each)
  // fails with `error` and is not made.
  void fail(DiskCall call, int nth, int error);
  // `action` runs, in the thread making it, just before the n-th call of
  // that kind is made; it may be given the call, as far as it is known
  // then (the folder and name a file is made, followed, linked or renamed
  // at; the file a call acts on).
  using Action = std::function<void(const DiskCallRecord &)>;
  void before(DiskCall call, int nth, Action action);
  void before(DiskCall call, int nth, std::function<void()> action);
  // ... or just after it was made (or failed), given the call as made.
  void after(DiskCall call, int nth, Action action);
  void after(DiskCall call, int nth, std::function<void()> action);
  // The n-th write or read of that kind moves at most `bytes`, as a disk
  // or a signal may cut one short.
  void cap(DiskCall call, int nth, size_t bytes);

  std::vector<DiskCallRecord> calls() const;
  // The steps as lines: "make unnamed in F", "make F/N", "sync P", "sync
  // file system of P", "chmod P", "chown P", "allocate P", "truncate P",
  // "link F/N", "rename to F/N", "set N on P", "remove N from P", each with
  // " failed" when it failed. A file is shown by the one of `paths` that
  // holds it now ("?" for none), a save's temporary name as ".qm-*.tmp".
  QStringList steps(const QStringList &paths = {}) const;
};

// The descriptors the process has open.
int openDescriptorCount();

}  // namespace qm::test
