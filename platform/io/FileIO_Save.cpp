#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/base/Exceptions.h"
#include "platform/io/DiskSteps.h"
#include "platform/io/FileIO.h"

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

constexpr char kTemporaryPrefix[] = ".qm-";
constexpr char kTemporarySuffix[] = ".tmp";

QByteArray temporaryName() {
  return kTemporaryPrefix + QByteArray::number(QRandomGenerator::global()->generate64(), 36) + kTemporarySuffix;
}

// A file being written before it has its name: unnamed where the file
// system allows it, else under a hidden temporary name. Dropped before it
// is named, it leaves nothing behind.
class PendingFile {
 public:
  PendingFile(int folder, mode_t mode) : folder_(folder) {
    fd_ = Descriptor(::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
    if (fd_.valid()) return;
    for (int attempt = 0; attempt < 100 && !fd_.valid(); ++attempt) {
      temporary_ = temporaryName();
      fd_ = Descriptor(
          ::openat(folder, temporary_.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
      if (!fd_.valid() && errno != EEXIST) break;
    }
    if (!fd_.valid()) temporary_.clear();
  }
  PendingFile(const PendingFile &) = delete;
  PendingFile &operator=(const PendingFile &) = delete;
  ~PendingFile() {
    if (!temporary_.isEmpty()) ::unlinkat(folder_, temporary_.constData(), 0);
  }

  bool valid() const { return fd_.valid(); }
  int fd() const { return fd_.get(); }

  // Gives the written, synced file its name in the folder, replacing a file
  // of that name atomically; false when it cannot.
  bool takeName(const QByteArray &name) {
    if (temporary_.isEmpty()) {
      // Unnamed: a new name is linked at once; an existing one is replaced
      // through a temporary name, which lives only until the rename.
      char self[64];
      std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd_.get());
      if (::linkat(AT_FDCWD, self, folder_, name.constData(), AT_SYMLINK_FOLLOW) == 0) {
        // Named and synced: a failing close can take nothing away.
        fd_.close();
        return true;
      }
      if (errno != EEXIST) return false;
      for (int attempt = 0; attempt < 100 && temporary_.isEmpty(); ++attempt) {
        const QByteArray temporary = temporaryName();
        if (::linkat(AT_FDCWD, self, folder_, temporary.constData(), AT_SYMLINK_FOLLOW) == 0) temporary_ = temporary;
        else if (errno != EEXIST) return false;
      }
      if (temporary_.isEmpty()) return false;
    }
    if (!fd_.close()) return false;
    if (::renameat(folder_, temporary_.constData(), folder_, name.constData()) != 0) return false;
    temporary_.clear();
    return true;
  }

 private:
  int folder_;
  Descriptor fd_;
  QByteArray temporary_;
};

// Whether the user has made the file read-only: no one may write it, or
// the user may not (root may write anything, but not a file marked so).
bool readOnly(int folder, const QByteArray &name, const struct stat &st) {
  return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ||
         ::faccessat(folder, name.constData(), W_OK, AT_EACCESS) != 0;
}

// The new file takes over the replaced one's owner and group where the user
// may set them (a group the user belongs to; any owner for root), and its
// permissions, after them since a change of owner clears set-id bits.
bool keepOwnerAndMode(int fd, const struct stat &replaced) {
  if (::fchown(fd, replaced.st_uid, replaced.st_gid) != 0) (void)::fchown(fd, uid_t(-1), replaced.st_gid);
  return ::fchmod(fd, replaced.st_mode & 07777) == 0;
}

// Writes `name` in the open `folder` (`path` names it for the steps): the
// data is written, synced and then named; the folder is synced at once or
// handed to `later`.
void saveInFolder(const Descriptor &folder, const QString &path, const QByteArray &name, std::span<const uint8_t> bytes,
                  const QString &shownName, FolderSyncs *later) {
  if (name.isEmpty()) throw EFCreateError(shownName);
  struct stat existing {};
  const bool exists = ::fstatat(folder.get(), name.constData(), &existing, AT_SYMLINK_NOFOLLOW) == 0;
  if (exists && (!S_ISREG(existing.st_mode) || readOnly(folder.get(), name, existing))) throw EFCreateError(shownName);
  // Private until it takes over the replaced file's permissions.
  PendingFile file(folder.get(), exists ? 0600 : 0666);
  if (!file.valid()) throw EFCreateError(shownName);
  const QString filePath = QDir(path).filePath(QFile::decodeName(name));
  if (!writeAll(file.fd(), bytes) || (exists && !keepOwnerAndMode(file.fd(), existing)) || !syncToDisk(file.fd()))
    throw EWriteError();
  reportDiskStep(DiskStep::SyncFile, filePath);
  if (!file.takeName(name)) throw EFCreateError(shownName);
  reportDiskStep(DiskStep::NameFile, filePath);
  if (later) {
    later->add(folder.get(), path);
  } else {
    if (!syncToDisk(folder.get())) throw EWriteError();
    reportDiskStep(DiskStep::SyncFolder, path);
  }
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

}  // namespace

FolderSyncs::~FolderSyncs() {
  try {
    syncAll();
  } catch (...) {
  }
}

void FolderSyncs::add(int folder, const QString &path) {
  struct stat st {};
  if (::fstat(folder, &st) != 0) return;
  for (const Pending &p : pending_)
    if (p.device == st.st_dev && p.inode == st.st_ino) return;
  // A run over very many folders must not run out of descriptors.
  if (pending_.size() >= 256) syncAll();
  Descriptor copy(::fcntl(folder, F_DUPFD_CLOEXEC, 0));
  if (copy.valid()) pending_.push_back({st.st_dev, st.st_ino, std::move(copy), path});
}

void FolderSyncs::add(const QString &path) {
  const Descriptor folder(::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.valid()) add(folder.get(), path);
}

void FolderSyncs::syncAll() {
  bool failed = false;
  for (const Pending &p : pending_) {
    if (syncToDisk(p.folder.get())) reportDiskStep(DiskStep::SyncFolder, p.path);
    else failed = true;
  }
  pending_.clear();
  if (failed) throw EWriteError();
}

void saveFileAtomic(const QString &path, std::span<const uint8_t> bytes) {
  // A link is saved through, to the file it names.
  QString target = path;
  for (int depth = 0; depth < 40 && QFileInfo(target).isSymLink(); ++depth) target = QFileInfo(target).symLinkTarget();
  const qsizetype slash = target.lastIndexOf(QLatin1Char('/'));
  const QString folderPath = slash < 0 ? QStringLiteral(".") : slash == 0 ? QStringLiteral("/") : target.left(slash);
  const Descriptor folder(::open(QFile::encodeName(folderPath).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder.valid()) throw EFCreateError(path);
  saveInFolder(folder, folderPath, QFile::encodeName(target.mid(slash + 1)), bytes, path, nullptr);
}

void saveFileBelow(const QString &root, const QStringList &names, std::span<const uint8_t> bytes,
                   const QString &shownName, FolderSyncs *later) {
  if (names.isEmpty()) throw EFCreateError(shownName);
  const QStringList folders = names.mid(0, names.size() - 1);
  const Descriptor dir = openBelow(root, folders);
  if (!dir.valid()) throw EFCreateError(shownName);
  const QString path = QDir::cleanPath(folders.isEmpty() ? root : root + QLatin1Char('/') + folders.join(u'/'));
  saveInFolder(dir, path, QFile::encodeName(names.back()), bytes, shownName, later);
}

bool isSaveTemporaryName(const QByteArray &name) {
  const QByteArray prefix(kTemporaryPrefix), suffix(kTemporarySuffix);
  if (!name.startsWith(prefix) || !name.endsWith(suffix)) return false;
  const QByteArray middle = name.mid(prefix.size(), name.size() - prefix.size() - suffix.size());
  // Base 36 of a 64-bit number: at most 13 digits.
  if (middle.isEmpty() || middle.size() > 13) return false;
  for (const char c : middle)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'))) return false;
  return true;
}

void removeSaveTemporaries(const QString &root, const QStringList &names) {
  const Descriptor folder = openBelow(root, names);
  if (!folder.valid()) return;
  // The listing gets a descriptor of its own, which closedir closes once
  // the listing has it.
  Descriptor own(::fcntl(folder.get(), F_DUPFD_CLOEXEC, 0));
  DIR *listing = own.valid() ? ::fdopendir(own.get()) : nullptr;
  if (!listing) return;
  own.release();
  std::vector<QByteArray> found;
  while (const dirent *entry = ::readdir(listing))
    if (isSaveTemporaryName(QByteArray(entry->d_name))) found.emplace_back(entry->d_name);
  ::closedir(listing);
  for (const QByteArray &name : found) {
    struct stat st {};
    if (::fstatat(folder.get(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
      ::unlinkat(folder.get(), name.constData(), 0);
  }
}

}  // namespace qm
