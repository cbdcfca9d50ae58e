#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/base/Exceptions.h"
#include "platform/io/FileIO.h"
#include "platform/io/PendingFile.h"
#include "platform/io/ReplacedFile.h"

namespace qm {

namespace {

// Whether the disk has what the descriptor's file or folder holds. A file
// system that keeps nothing to sync (it answers EINVAL) counts as synced.
bool syncToDisk(int fd) {
  int result;
  do result = ::fsync(fd);
  while (result != 0 && errno == EINTR);
  return result == 0 || errno == EINVAL || errno == ENOTSUP;
}

bool writeAll(int fd, std::span<const uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes = bytes.subspan(size_t(n));
  }
  return true;
}

// Writes `name` in the open `folder`: the data is written, synced and then
// named; the folder is synced at once or handed to `later`.
void saveInFolder(const Descriptor &folder, const QByteArray &name, std::span<const uint8_t> bytes,
                  const QString &shownName, FolderSyncs *later) {
  if (name.isEmpty()) throw EFCreateError(shownName);
  const std::optional<ReplacedFile> replaced = ReplacedFile::find(folder.get(), name, shownName);
  // Private until it takes over the replaced file's permissions.
  PendingFile file(folder.get(), replaced ? 0600 : 0666);
  if (!file.valid()) throw EFCreateError(shownName);
  if (!writeAll(file.fd(), bytes)) throw EWriteError();
  if (replaced) replaced->handOver(file.fd(), shownName);
  if (!syncToDisk(file.fd())) throw EWriteError();
  if (!file.takeName(name, replaced.has_value())) throw EFCreateError(shownName);
  if (later) later->add(folder.get());
  else if (!syncToDisk(folder.get())) throw EWriteError();
}

// The folder `names` lead to below `root`, none of them a link.
Descriptor openBelow(const QString &root, const QStringList &names) {
  Descriptor dir(::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  for (const QString &name : names) {
    if (!dir.valid()) break;
    dir = Descriptor(
        ::openat(dir.get(), QFile::encodeName(name).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  }
  return dir;
}

// What `name` in `folder` links to, as bytes; null when it is no link
// (or nothing yet: a new file). Raises EFCreateError for `shownName` when
// it cannot be told.
QByteArray linkTarget(int folder, const QByteArray &name, const QString &shownName) {
  QByteArray target(256, Qt::Uninitialized);
  for (;;) {
    const ssize_t n = ::readlinkat(folder, name.constData(), target.data(), size_t(target.size()));
    if (n < 0) {
      if (errno == EINVAL || errno == ENOENT) return {};
      throw EFCreateError(shownName);
    }
    if (n < target.size()) return target.left(qsizetype(n));
    // The kernel keeps link texts short; this only guards the loop.
    if (target.size() >= (qsizetype(1) << 16)) throw EFCreateError(shownName);
    target.resize(target.size() * 2);
  }
}

// Where a save of `path` writes: the folder and name that opening the path
// reaches, links followed as the kernel follows them (each link's text
// read relative to the folder that holds it; a dangling link names the file
// to make), names kept as bytes. A loop of links, or a path that names no
// file, raises EFCreateError.
struct SaveTarget {
  Descriptor folder;
  QByteArray name;
};

SaveTarget resolveSaveTarget(const QString &path) {
  // As many links as the kernel follows in one path.
  constexpr int kMaxLinks = 40;
  QByteArray rest = QFile::encodeName(path);
  Descriptor base;
  for (int links = 0; links <= kMaxLinks; ++links) {
    const qsizetype slash = rest.lastIndexOf('/');
    const QByteArray folderPart = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : rest.left(slash);
    const QByteArray name = rest.mid(slash + 1);
    Descriptor folder(
        ::openat(base.valid() ? base.get() : AT_FDCWD, folderPart.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid() || name.isEmpty()) throw EFCreateError(path);
    QByteArray target = linkTarget(folder.get(), name, path);
    if (target.isNull()) return {std::move(folder), name};
    base = std::move(folder);
    rest = std::move(target);
  }
  throw EFCreateError(path);
}

}  // namespace

FolderSyncs::~FolderSyncs() {
  try {
    syncAll();
  } catch (...) {
  }
}

void FolderSyncs::add(int folder) {
  struct stat st {};
  if (::fstat(folder, &st) != 0) return;
  for (const Pending &p : pending_)
    if (p.device == st.st_dev && p.inode == st.st_ino) return;
  // A run over very many folders must not run out of descriptors.
  if (pending_.size() >= kMaxHeld) syncAll();
  Descriptor copy(::fcntl(folder, F_DUPFD_CLOEXEC, 0));
  if (copy.valid()) pending_.push_back({st.st_dev, st.st_ino, std::move(copy)});
}

void FolderSyncs::add(const QString &path) {
  const Descriptor folder(::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.valid()) add(folder.get());
}

void FolderSyncs::syncAll() {
  bool failed = false;
  for (const Pending &p : pending_)
    if (!syncToDisk(p.folder.get())) failed = true;
  pending_.clear();
  if (failed) throw EWriteError();
}

void saveFileAtomic(const QString &path, std::span<const uint8_t> bytes) {
  const SaveTarget target = resolveSaveTarget(path);
  removeStoppedSaves(target.folder.get());
  saveInFolder(target.folder, target.name, bytes, path, nullptr);
}

void saveFileBelow(const QString &root, const QStringList &names, std::span<const uint8_t> bytes,
                   const QString &shownName, FolderSyncs *later) {
  if (names.isEmpty()) throw EFCreateError(shownName);
  const Descriptor dir = openBelow(root, names.mid(0, names.size() - 1));
  if (!dir.valid()) throw EFCreateError(shownName);
  saveInFolder(dir, QFile::encodeName(names.back()), bytes, shownName, later);
}

void removeSaveTemporaries(const QString &root, const QStringList &names) {
  const Descriptor folder = openBelow(root, names);
  if (folder.valid()) removeStoppedSaves(folder.get());
}

}  // namespace qm
