#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/base/Exceptions.h"
#include "platform/io/DiskWrites.h"
#include "platform/io/FileIO.h"
#include "platform/io/PendingFile.h"
#include "platform/io/ReplacedFile.h"
#include "platform/io/SaveTarget.h"

namespace qm {

namespace {

// A save whose file other files keep taking, or that keeps finding its
// path changed under it, is given up after this many tries.
constexpr int kAttempts = 3;

// Makes the folder's entries last: the folder itself is synced, or where
// the user may not read it (held only as a place), the file system of
// `fileInIt`.
bool syncFolder(int folder, int fileInIt) {
  return isPlaceOnly(folder) ? syncFileSystem(fileInIt) : syncToDisk(folder);
}

// Whether a new file could not be made beside the replaced one for a
// reason that leaves the file itself writable: the user may not write the
// folder, no one may (an immutable folder), or the folder lies on a
// read-only mount that a file was mounted into.
bool mayWriteInPlaceFor(int error) { return error == EACCES || error == EPERM || error == EROFS; }

// Writes `name` in the open `folder`: the data is written, synced and then
// named; the folder is synced at once or handed to `later`. Where the
// replaced file cannot be replaced keeping what it has, or where the user
// may write it but not make a file beside it, it is written in place.
// Each of `verdicts` must agree with the file found. All is decided before
// the file takes its name, so nothing is ever taken back: raises
// PathChanged, with nothing named, where the name or the link changed
// under it.
void saveInFolder(const Descriptor &folder, const QByteArray &name, std::span<const LinkVerdict> verdicts,
                  std::span<const uint8_t> bytes, const QString &shownName, FolderSyncs *later) {
  if (name.isEmpty()) throw EFCreateError(shownName);
  // A write beyond the process's file-size limit would kill it half-way.
  if (!withinFileSizeLimit(bytes.size())) throw EWriteError();
  const std::optional<ReplacedFile> replaced = ReplacedFile::find(folder.get(), name, shownName);
  if (!LinkVerdict::allAgree(verdicts, replaced ? &replaced->status() : nullptr)) throw PathChanged{};
  // A folder that lets no name go could neither take the new file in the
  // old one's place nor give up a temporary.
  const bool appendOnly = isAppendOnly(folder.get());
  if (replaced && appendOnly) return replaced->writeInPlace(bytes, shownName);
  // Private until it takes over the replaced file's permissions.
  PendingFile file(folder.get(), replaced ? 0600 : 0666,
                   appendOnly ? PendingFile::Kind::UnnamedOnly : PendingFile::Kind::Any);
  if (!file.valid()) {
    if (replaced && mayWriteInPlaceFor(file.error())) return replaced->writeInPlace(bytes, shownName);
    throw EFCreateError(shownName);
  }
  if (replaced && !replaced->handOverOwner(file.fd())) return replaced->writeInPlace(bytes, shownName);
  if (!writeAll(file.fd(), bytes)) throw EWriteError();
  if (replaced) replaced->handOver(file.fd(), shownName);
  if (!syncToDisk(file.fd())) throw EWriteError();
  switch (file.takeName(name, replaced.has_value())) {
    case PendingFile::Naming::Named: break;
    case PendingFile::Naming::Taken: throw PathChanged{};  // another file took the name meanwhile
    case PendingFile::Naming::Busy:
      if (replaced) return replaced->writeInPlace(bytes, shownName);
      throw EFCreateError(shownName);
    case PendingFile::Naming::Failed: throw EFCreateError(shownName);
  }
  if (later) later->add(folder.get(), file.heldFd());
  else if (!syncFolder(folder.get(), file.heldFd())) throw EWriteError();
}

// Runs `attempt` until it is not stopped by a changed path, a few times.
template <class Attempt>
void judgingAfreshOnChange(const QString &shownName, Attempt attempt) {
  for (int n = 1; n <= kAttempts; ++n) {
    try {
      return attempt(n);
    } catch (const PathChanged &) {
    }
  }
  throw EFCreateError(shownName);
}

}  // namespace

FolderSyncs::~FolderSyncs() {
  try {
    syncAll();
  } catch (...) {
  }
}

void FolderSyncs::add(int folder, int fileInIt) {
  struct stat st {};
  if (::fstat(folder, &st) != 0) return;
  for (const Pending &p : pending_)
    if (p.device == st.st_dev && p.inode == st.st_ino) return;
  // A run over very many folders must not run out of descriptors.
  if (pending_.size() >= kMaxHeld) syncAll();
  const bool placeOnly = isPlaceOnly(folder);
  Descriptor copy(::fcntl(placeOnly ? fileInIt : folder, F_DUPFD_CLOEXEC, 0));
  if (copy.valid()) pending_.push_back({st.st_dev, st.st_ino, std::move(copy), placeOnly});
}

void FolderSyncs::add(const QString &path) {
  const Descriptor folder(::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.valid()) add(folder.get());
}

void FolderSyncs::syncAll() {
  bool failed = false;
  for (const Pending &p : pending_)
    if (!(p.wholeFileSystem ? syncFileSystem(p.fd.get()) : syncToDisk(p.fd.get()))) failed = true;
  pending_.clear();
  if (failed) throw EWriteError();
}

void saveFileAtomic(const QString &path, std::span<const uint8_t> bytes) {
  judgingAfreshOnChange(path, [&](int attempt) {
    const SaveTarget target = resolveSaveTarget(path);
    // An open file that a link of /proc reached has no folder to be
    // replaced in, maybe no name at all.
    if (target.reached.valid()) {
      const ReplacedFile file = ReplacedFile::reopen(target.reached, path);
      if (!LinkVerdict::allAgree(target.verdicts, &file.status())) throw PathChanged{};
      return file.writeInPlace(bytes, path);
    }
    if (attempt == 1) removeStoppedSaves(target.folder.get());
    saveInFolder(target.folder, target.name, target.verdicts, bytes, path, nullptr);
  });
}

void saveFileBelow(const QString &root, const QStringList &names, std::span<const uint8_t> bytes,
                   const QString &shownName, FolderSyncs *later) {
  if (names.isEmpty()) throw EFCreateError(shownName);
  const Descriptor folder = openFolderBelow(root, names.mid(0, names.size() - 1));
  if (!folder.valid()) throw EFCreateError(shownName);
  const QByteArray name = QFile::encodeName(names.back());
  judgingAfreshOnChange(shownName, [&](int) { saveInFolder(folder, name, {}, bytes, shownName, later); });
}

void removeSaveTemporaries(const QString &root, const QStringList &names) {
  const Descriptor folder = openFolderBelow(root, names);
  if (folder.valid()) removeStoppedSaves(folder.get());
}

}  // namespace qm
