#include "platform/io/SaveTarget.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <linux/fs.h>
#include <linux/magic.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>
#include <vector>

#include "platform/base/Exceptions.h"
#include "platform/io/DiskWrites.h"

namespace qm {

namespace {

// As many links as the kernel follows in one path.
constexpr int kMaxLinks = 40;

Descriptor openPlace(int folder, const char *name) {
  return Descriptor(::openat(folder, name, O_PATH | O_NOFOLLOW | O_CLOEXEC));
}

// A link's text, read through the link itself so that it is the text of
// the link whose owner was looked at. Null where it cannot be read.
QByteArray linkText(int link, qsizetype sizeHint) {
  QByteArray text(std::max<qsizetype>(sizeHint + 1, 64), Qt::Uninitialized);
  for (;;) {
    const ssize_t n = ::readlinkat(link, "", text.data(), size_t(text.size()));
    if (n < 0) return {};
    if (n < text.size()) return text.left(qsizetype(n));
    // The link changed since it was looked at; the kernel keeps texts short.
    if (text.size() > PATH_MAX) return {};
    text.resize(text.size() * 2);
  }
}

// The names still to walk, the next one last.
class Names {
 public:
  // Puts `text` in front of what is left; false for a text the system
  // refuses to walk (empty).
  bool push(const QByteArray &text) {
    if (text.isEmpty()) return false;
    const size_t before = stack_.size();
    for (const QByteArray &name : text.split('/'))
      if (!name.isEmpty()) stack_.push_back(name);
    std::reverse(stack_.begin() + std::ptrdiff_t(before), stack_.end());
    // Where this text gives the path its last name: one that ends in '/'
    // (or is "/") names a folder, which no save writes as a file.
    if (before == 0) endsInFolder_ = text.endsWith('/');
    return true;
  }
  bool empty() const { return stack_.empty(); }
  QByteArray take() {
    QByteArray name = std::move(stack_.back());
    stack_.pop_back();
    return name;
  }
  bool lastEndsInFolder() const { return endsInFolder_; }

 private:
  std::vector<QByteArray> stack_;
  bool endsInFolder_ = false;
};

// Whether a link lies where the kernel protects links that end a path: a
// sticky folder anyone may write.
bool protectsLinks(int folder) {
  struct stat st {};
  return ::fstat(folder, &st) != 0 || (st.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH);
}

// Links of /proc are handles to a process's root, folder or open files
// (their text only describes them), or plain ones that the kernel follows
// the same: the kernel follows them all.
bool isOnProc(int entry) {
  struct statfs fs {};
  return ::fstatfs(entry, &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC;
}

// Whether `name` in `folder` still holds `link`, unchanged since it was
// `seen`: a file's status time changes whenever it is linked, renamed or
// removed, and no other file takes the inode number of one held open.
bool stillHolds(int folder, const QByteArray &name, const Descriptor &link, const struct stat &seen) {
  struct stat named {};
  struct stat now {};
  return ::fstatat(folder, name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(link.get(), &now) == 0 &&
         sameFile(named, seen) && sameFile(now, seen) && now.st_ctim.tv_sec == seen.st_ctim.tv_sec &&
         now.st_ctim.tv_nsec == seen.st_ctim.tv_nsec;
}

// A folder that the user may read is held readable: it can then be synced
// and listed.
Descriptor readableIfAllowed(Descriptor place) {
  Descriptor readable(::openat(place.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  return readable.valid() ? std::move(readable) : std::move(place);
}

// The folder `name` in `at`, held as readableIfAllowed holds it.
Descriptor openFolder(int at, const char *name, int flags) {
  Descriptor readable(::openat(at, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | flags));
  if (readable.valid() || errno != EACCES) return readable;
  return Descriptor(::openat(at, name, O_PATH | O_DIRECTORY | O_CLOEXEC | flags));
}

}  // namespace

LinkVerdict LinkVerdict::ask(int folder, const QByteArray &name, const Descriptor &link, const struct stat &seen,
                             const QString &shownName) {
  LinkVerdict verdict;
  verdict.reached_ = Descriptor(::openat(folder, name.constData(), O_PATH | O_CLOEXEC));
  const int error = errno;
  if (!stillHolds(folder, name, link, seen)) throw PathChanged{};
  if (verdict.reached_.valid() ? ::fstat(verdict.reached_.get(), &verdict.status_) != 0 : error != ENOENT)
    throw EFCreateError(shownName);
  return verdict;
}

bool LinkVerdict::agrees(const struct stat *found) const {
  return found ? reached_.valid() && sameFile(status_, *found) : !reached_.valid();
}

bool LinkVerdict::allAgree(std::span<const LinkVerdict> verdicts, const struct stat *found) {
  return std::all_of(verdicts.begin(), verdicts.end(), [found](const LinkVerdict &v) { return v.agrees(found); });
}

SaveTarget resolveSaveTarget(const QString &path) {
  const QByteArray bytes = QFile::encodeName(path);
  Names names;
  if (bytes.size() >= PATH_MAX || bytes.contains('\0') || !names.push(bytes)) throw EFCreateError(path);
  Descriptor folder(::open(bytes.startsWith('/') ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  std::vector<LinkVerdict> verdicts;
  int links = 0;
  while (folder.valid()) {
    if (names.empty()) break;  // "/", or a link to it: a folder
    const QByteArray name = names.take();
    const bool last = names.empty();
    if (last && names.lastEndsInFolder()) break;
    if (name == "." && !last) continue;
    Descriptor entry = openPlace(folder.get(), name.constData());
    struct stat st {};
    if (!entry.valid()) {
      // Nothing of that name: the file to make, if it is the last one.
      if (last && errno == ENOENT)
        return {readableIfAllowed(std::move(folder)), name, Descriptor(), std::move(verdicts)};
      break;
    }
    if (::fstat(entry.get(), &st) != 0) break;
    if (S_ISLNK(st.st_mode)) {
      if (++links > kMaxLinks) break;
      if (isOnProc(entry.get())) {
        Descriptor through(::openat(folder.get(), name.constData(), O_PATH | O_CLOEXEC));
        if (!through.valid() || ::fstat(through.get(), &st) != 0) break;
        if (last) return {Descriptor(), name, std::move(through), std::move(verdicts)};
        if (!S_ISDIR(st.st_mode)) break;
        folder = std::move(through);
        continue;
      }
      // Each one that ends the path is judged as the walk follows it: where
      // an earlier one dangled, another user may have made this one since.
      if (last && protectsLinks(folder.get()))
        verdicts.push_back(LinkVerdict::ask(folder.get(), name, entry, st, path));
      const QByteArray text = linkText(entry.get(), qsizetype(st.st_size));
      if (text.isNull() || !names.push(text)) break;
      if (text.startsWith('/')) folder = Descriptor(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
      continue;
    }
    if (last) return {readableIfAllowed(std::move(folder)), name, Descriptor(), std::move(verdicts)};
    if (!S_ISDIR(st.st_mode)) break;
    folder = std::move(entry);
  }
  throw EFCreateError(path);
}

Descriptor openFolderBelow(const QString &root, const QStringList &names) {
  Descriptor folder = openFolder(AT_FDCWD, QFile::encodeName(root).constData(), 0);
  for (const QString &name : names) {
    if (!folder.valid()) break;
    folder = openFolder(folder.get(), QFile::encodeName(name).constData(), O_NOFOLLOW);
  }
  return folder;
}

bool isPlaceOnly(int folder) {
  const int flags = ::fcntl(folder, F_GETFL);
  return flags != -1 && (flags & O_PATH) != 0;
}

bool isAppendOnly(int folder) {
  struct statx st {};
  if (::statx(folder, "", AT_EMPTY_PATH | AT_STATX_SYNC_AS_STAT, 0, &st) == 0 &&
      (st.stx_attributes_mask & STATX_ATTR_APPEND))
    return (st.stx_attributes & STATX_ATTR_APPEND) != 0;
  // A file system that reports no such attribute there may still answer
  // the older way, through the folder opened to read.
  const Descriptor readable(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  int flags = 0;
  return readable.valid() && ::ioctl(readable.get(), FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_APPEND_FL) != 0;
}

}  // namespace qm
