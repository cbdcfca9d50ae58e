#include "platform/io/PendingFile.h"

#include <QRandomGenerator>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/io/DiskWrites.h"

namespace qm {

namespace {

constexpr char kTemporaryPrefix[] = ".qm-";
constexpr char kTemporarySuffix[] = ".tmp";
// Base 36 of a 64-bit number, zero-padded: always this many digits.
constexpr qsizetype kTemporaryDigits = 13;
constexpr int kAttempts = 100;

QByteArray temporaryName() {
  return kTemporaryPrefix +
         QByteArray::number(QRandomGenerator::global()->generate64(), 36).rightJustified(kTemporaryDigits, '0') +
         kTemporarySuffix;
}

enum class Lock { Held, Busy, None };

// sync: the clean-up below removes only temporaries it holds the lock of,
// so where the file system has no locks it removes nothing.
Lock lockAlone(int fd) {
  const int result = retryingOnSignal([fd] { return ::flock(fd, LOCK_EX | LOCK_NB); });
  return result == 0 ? Lock::Held : errno == EWOULDBLOCK ? Lock::Busy : Lock::None;
}

}  // namespace

PendingFile::PendingFile(int folder, mode_t mode, Kind kind) : folder_(folder) {
  if (!makeUnnamed(mode) && (kind == Kind::UnnamedOnly || !makeHidden(mode))) error_ = errno;
}

PendingFile::~PendingFile() {
  // Removed while the lock still keeps the clean-up of other saves away.
  if (!temporary_.isEmpty()) removeIfStillNames(folder_, temporary_.constData(), lock_.get());
}

// Decided before anything is written: an unnamed file that /proc cannot
// name (no /proc in a sandbox) could never take its name.
bool PendingFile::makeUnnamed(mode_t mode) {
  Descriptor fd(::openat(folder_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
  if (!fd.valid()) return false;
  char self[64];
  std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd.get());
  struct stat throughProc {};
  struct stat open {};
  if (::stat(self, &throughProc) != 0 || ::fstat(fd.get(), &open) != 0 || !sameFile(throughProc, open)) return false;
  Descriptor lock(::fcntl(fd.get(), F_DUPFD_CLOEXEC, 0));
  if (!lock.valid() || lockAlone(lock.get()) == Lock::Busy) return false;
  fd_ = std::move(fd);
  lock_ = std::move(lock);
  self_ = self;
  return true;
}

// A clean-up may take the new name in the moment before it is locked;
// then it is made again under another.
bool PendingFile::makeHidden(mode_t mode) {
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    const QByteArray name = temporaryName();
    Descriptor fd(::openat(folder_, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (!fd.valid()) {
      if (errno == EEXIST) continue;
      return false;
    }
    Descriptor lock(::fcntl(fd.get(), F_DUPFD_CLOEXEC, 0));
    if (!lock.valid()) {
      const int error = errno;
      removeIfStillNames(folder_, name.constData(), fd.get());
      errno = error;
      return false;
    }
    if (lockAlone(lock.get()) == Lock::Busy || !stillNames(folder_, name.constData(), fd.get())) {
      // Not used, so not left behind either, where the name is still ours.
      removeIfStillNames(folder_, name.constData(), fd.get());
      continue;
    }
    fd_ = std::move(fd);
    lock_ = std::move(lock);
    temporary_ = name;
    return true;
  }
  errno = EEXIST;
  return false;
}

bool PendingFile::linkUnder(const QByteArray &name) const {
  return ::linkat(AT_FDCWD, self_.constData(), folder_, name.constData(), AT_SYMLINK_FOLLOW) == 0;
}

// A new name is taken only while it is free, so that a file that came
// meanwhile is judged before it is replaced. File systems without that
// kind of rename (FAT in user space) take the plain one.
bool PendingFile::renameTo(const QByteArray &name, bool replacing) const {
  if (!replacing) {
    if (::renameat2(folder_, temporary_.constData(), folder_, name.constData(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP && errno != EOPNOTSUPP) return false;
  }
  return ::renameat(folder_, temporary_.constData(), folder_, name.constData()) == 0;
}

PendingFile::Naming PendingFile::takeName(const QByteArray &name, bool replacing) {
  const auto failure = [] { return errno == EEXIST ? Naming::Taken : errno == EBUSY ? Naming::Busy : Naming::Failed; };
  if (temporary_.isEmpty()) {
    // Unnamed: a new name is linked at once; an existing one is replaced
    // through a temporary name, which lives only until the rename.
    if (!replacing) {
      if (!linkUnder(name)) return failure();
      // Named and synced: a failing close can take nothing away.
      fd_.close();
      return Naming::Named;
    }
    for (int attempt = 0; attempt < kAttempts && temporary_.isEmpty(); ++attempt) {
      const QByteArray temporary = temporaryName();
      if (linkUnder(temporary)) temporary_ = temporary;
      else if (errno != EEXIST) return Naming::Failed;
    }
    if (temporary_.isEmpty()) return Naming::Failed;
  }
  if (!fd_.close()) return Naming::Failed;
  if (!renameTo(name, replacing)) return failure();
  temporary_.clear();
  return Naming::Named;
}

bool isSaveTemporaryName(const QByteArray &name) {
  const QByteArray prefix(kTemporaryPrefix), suffix(kTemporarySuffix);
  if (name.size() != prefix.size() + kTemporaryDigits + suffix.size()) return false;
  if (!name.startsWith(prefix) || !name.endsWith(suffix)) return false;
  for (const char c : name.mid(prefix.size(), kTemporaryDigits))
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'))) return false;
  return true;
}

void removeStoppedSaves(int folder) {
  // The listing opens the folder anew, readable (a folder held only as a
  // place cannot be listed); closedir closes it.
  Descriptor own(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  DIR *listing = own.valid() ? ::fdopendir(own.get()) : nullptr;
  if (!listing) return;
  own.release();
  std::vector<QByteArray> found;
  while (const dirent *entry = ::readdir(listing))
    if (isSaveTemporaryName(QByteArray(entry->d_name))) found.emplace_back(entry->d_name);
  ::closedir(listing);
  for (const QByteArray &name : found) {
    // Only a regular file is opened (a device never is); it is locked, and
    // checked to be the file the name still holds, so that neither a running
    // save's temporary nor another file of that name goes.
    struct stat named {};
    if (::fstatat(folder, name.constData(), &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode)) continue;
    const Descriptor fd(::openat(folder, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat st {};
    if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || !sameFile(st, named)) continue;
    if (lockAlone(fd.get()) == Lock::Held) removeIfStillNames(folder, name.constData(), fd.get());
  }
}

}  // namespace qm
