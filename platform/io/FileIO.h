#pragma once
// Whole-file reads and atomic saves. A read copies the file into memory
// once, so what a caller holds stays as it was read whatever another program
// does to the file afterwards. A save is written to a file without a name
// (or a hidden temporary one), synced, and only then given the file's name,
// so a failed or stopped save leaves the older file as it was; only a file
// that cannot be replaced keeping what it has is written in place.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <span>
#include <sys/types.h>
#include <vector>

#include "platform/io/Descriptor.h"

namespace qm {

// Largest file read into memory; larger ones are refused as unreadable.
inline constexpr qint64 kMaxFileBytes = qint64(1) << 30;

// Raises EFOpenError when the file cannot be opened for reading or is no
// regular file (a folder, a device, a FIFO), EReadError when it is larger
// than kMaxFileBytes or ends before its size is read.
std::vector<uint8_t> readWholeFile(const QString &path);

// A whole file's bytes in one buffer, which readers that keep parts of it
// may share instead of copying them.
struct SharedBytes {
  std::shared_ptr<const uint8_t[]> data;
  size_t size = 0;
  std::span<const uint8_t> span() const { return {data.get(), size}; }
};

// As readWholeFile, shared, into a buffer the read fills without clearing it
// first, and refused (EReadError) beyond `maxBytes`.
SharedBytes readWholeFileShared(const QString &path, qint64 maxBytes = kMaxFileBytes);

// Folders whose entries a run of saves changed, each synced once when the
// run ends instead of once a file. Folders are told apart by their device
// and inode, so one taken twice is synced once; at most kMaxHeld are held
// open, and taking one more syncs those first.
class FolderSyncs {
 public:
  static constexpr size_t kMaxHeld = 256;

  FolderSyncs() = default;
  // Syncs what is still pending; a failure here goes unreported: call
  // syncAll() to see it.
  ~FolderSyncs();
  FolderSyncs(const FolderSyncs &) = delete;
  FolderSyncs &operator=(const FolderSyncs &) = delete;

  // Takes an open folder (a copy of its descriptor is kept) or a folder by
  // name; one that cannot be opened cannot be synced and is passed over. A
  // folder held only as a place, which cannot be synced itself, is made to
  // last by syncing the file system of `fileInIt`, a file written there.
  void add(int folder, int fileInIt = -1);
  void add(const QString &path);
  // Syncs every folder taken; EWriteError when one fails (after trying all).
  void syncAll();

 private:
  struct Pending {
    dev_t device;
    ino_t inode;
    Descriptor fd;  // the folder, or a file in it
    bool wholeFileSystem;
  };
  std::vector<Pending> pending_;
};

// Saves `bytes` as the file `path` so that the file holds either what it
// held or all of `bytes`, whenever the program or the machine stops, and all
// of `bytes` on the disk once the call returns. The file written is the one
// that opening `path` to write reaches, and a save is refused wherever that
// opening would be: links are followed as the system follows them (a link
// of /proc to where the kernel follows it, and the system's protections of
// sticky folders judged by the kernel itself), and a dangling link makes
// the file it names. A file it replaces keeps its owner, group,
// permissions, access list and other extended attributes. Where the new
// file could not have its owner and group (another user's file), no file
// can be made beside it (a folder the user may not write, a read-only one
// with the file mounted into it), or the name cannot be replaced (a file
// mounted over another, an append-only folder), and for an open file that
// a link of /proc reached, the file is written in place (see
// ReplacedFile::writeInPlace): only a crash or a kill, or a failing disk, can leave such a
// save half-written. On a file system without permissions the new file has
// what that gives every file. Temporaries that stopped saves left in the
// folder are removed first. Where a link or the file moves under the save,
// it does what the opening did when the save asked the system, judging the
// path afresh where what it looked at changed before that; everything is
// decided before the file takes its name, which is never taken back.
// Raises EFCreateError when the file cannot be created or committed, is
// there but no regular file, or is read-only (no one may write it, or the
// user may not), or when the path keeps changing under the save;
// EAccessListError when the replaced file's access list cannot be kept;
// EFileInUseError when a lease on it or another save in place is not let
// go in time; ENoMemoryToKeepError when a save in place has no memory to
// keep the old file's data; EWriteError when writing or syncing fails, or
// before anything is written where the file could not take `bytes` or the
// old file could not be put back (the file-size limit, no room). Nothing is
// left behind on failure, and the old file stays as it was (a save in
// place puts it back).
void saveFileAtomic(const QString &path, std::span<const uint8_t> bytes);

// The same below a folder, without leaving it: `names` are the folders below
// `root` and last the file's own name, each one level. A name that is a
// symbolic link (a folder or the file itself) is refused, and the file is
// made and named inside the folder already opened, so nothing is written
// through a link. `root` itself may be a link. With `later`, the folder is
// handed to it to be synced at the end of a run; without, it is synced at
// once. Raises EFCreateError for `shownName` when the file cannot be written
// there, EAccessListError, EFileInUseError and EWriteError as
// saveFileAtomic. Unlike saveFileAtomic it leaves stopped saves'
// temporaries to removeSaveTemporaries, which a run calls once a folder.
void saveFileBelow(const QString &root, const QStringList &names, std::span<const uint8_t> bytes,
                   const QString &shownName, FolderSyncs *later = nullptr);

// Removes from the folder below `root` (`names` as saveFileBelow's folders,
// never through a link) the temporary files of saves stopped before they
// named their file, but none that a running save is still writing. What
// cannot be removed stays.
void removeSaveTemporaries(const QString &root, const QStringList &names);

}  // namespace qm
