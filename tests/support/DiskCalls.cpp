// These definitions take the place of the C library's for the whole test
// program; the library's own are reached through dlsym(RTLD_NEXT).
#undef _FORTIFY_SOURCE
// Both the plain and the 64-bit names are defined below.
#undef _FILE_OFFSET_BITS
#include "support/DiskCalls.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <QFile>
#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <mutex>

#include "platform/io/PendingFile.h"

namespace qm::test {

namespace {

// One instruction from a test, matched to calls by kind and by ordinal (nth, or kEvery for each
// call). More than one rule may match the same call. A non-zero `error` means the real call is not
// made at all.
struct Rule {
  DiskCall call;
  int nth;
  int error = 0;
  DiskCallWatch::Action before = {};
  DiskCallWatch::Action after = {};
  size_t cap = 0;  // moves at most this many bytes, where not 0
};

// Wraps an action that takes no arguments so that it drops the record. This lets both before() and
// both after() overloads store the same kind of Rule.
DiskCallWatch::Action ignoringTheCall(std::function<void()> action) {
  return [action = std::move(action)](const DiskCallRecord &) { action(); };
}

// The bytes the call being made may move (a rule's cap), in the thread
// making it.
thread_local size_t t_cap = SIZE_MAX;

// When no cap applies, t_cap is SIZE_MAX and `size` passes through unchanged. Under a cap of 10, a
// 4096-byte write reaches the real call as a 10-byte one. Because t_cap is thread_local, a cap set
// for one thread's call never shortens a write another thread makes at the same time.
size_t capped(size_t size) { return std::min(size, t_cap); }

// The single state shared by every wrapper below and by DiskCallWatch. `lock` guards counts, rules
// and records.
struct Watched {
  std::mutex lock;
  // Read without the lock first: writes of anything pass here.
  std::atomic<bool> active = false;
  // How many calls of each kind have been seen since the watch began. A rule's nth is compared
  // with this count.
  std::array<int, size_t(DiskCall::Count)> counts{};
  std::vector<Rule> rules;
  std::vector<DiskCallRecord> records;
};

// A function-local static is built on first use. Any wrapper reached during start-up therefore
// finds it constructed, whichever gets there first.
Watched &watched() {
  static Watched w;
  return w;
}

// AT_FDCWD is not a real descriptor, so it stands for the current folder. Any other descriptor's
// path is read from its /proc/self/fd link. readlink does not end its result with a null, so
// exactly `n` bytes are taken. An empty string is returned when the lookup fails.
QString pathOfDescriptor(int fd) {
  char target[4096];
  if (fd == AT_FDCWD) return getcwd(target, sizeof target) ? QFile::decodeName(target) : QString();
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = readlink(link, target, sizeof target);
  return n > 0 ? QFile::decodeName(QByteArray(target, qsizetype(n))) : QString();
}

// Device and inode identify the file apart from any name. This lets steps() match it later to
// whichever path holds it by then.
void take(DiskCallRecord &record, const struct stat &st) {
  record.device = st.st_dev;
  record.inode = st.st_ino;
}

// Makes `call` unless a rule fails it, after any action a rule asks;
// records it with what `describe` fills in.
template <class Call, class Describe>
auto watchedCall(DiskCall kind, Call call, Describe describe) -> decltype(call()) {
  Watched &w = watched();
  // Without a watch, no lock is taken and nothing is counted.
  if (!w.active) return call();
  DiskCallWatch::Action before, after;
  int failWith = 0;
  size_t cap = SIZE_MAX;
  {
    const std::lock_guard hold(w.lock);
    // Checked again under the lock, since the watch may have ended after the first check.
    if (!w.active) return call();
    // Counted whether or not a rule matches, so nth counts every call of this kind. For example,
    // with fail(Write, 2, EIO), the first write (n=1) is made and the second (n=2) fails.
    const int n = ++w.counts[size_t(kind)];
    // Rules are applied in the order they were added. For each field, a later matching rule
    // replaces an earlier one; if two fail rules match, the error added last wins.
    for (const Rule &rule : w.rules) {
      if (rule.call != kind || (rule.nth != DiskCallWatch::kEvery && rule.nth != n)) continue;
      if (rule.error) failWith = rule.error;
      if (rule.before) before = rule.before;
      if (rule.after) after = rule.after;
      if (rule.cap) cap = rule.cap;
    }
  }
  // Everything from here runs outside the lock. An action may block, wait, or itself make watched
  // calls, and those calls take the lock again.
  DiskCallRecord record;
  record.call = kind;
  // The first describe runs before the call, while the names and the file's old permissions still
  // exist. The -1 is only a placeholder result.
  describe(record, false, -1);
  if (before) before(record);
  // A failed call keeps -1 and reports `failWith` through errno, just as a real failure would.
  decltype(call()) result = -1;
  if (failWith) {
    errno = failWith;
  } else {
    // The cap is in force for this thread only, and only around the real call.
    t_cap = cap;
    result = call();
    t_cap = SIZE_MAX;
  }
  // errno is taken right after the call. It is restored after describe, the action and push_back
  // have run, since any of them may change it.
  const int error = result < 0 ? errno : 0;
  record.error = error;
  describe(record, true, int(result));
  if (after) after(record);
  {
    const std::lock_guard hold(w.lock);
    // If the watch ended during the call, the record is dropped.
    if (w.active) w.records.push_back(std::move(record));
  }
  errno = error;
  return result;
}

// RTLD_NEXT finds the next definition of `name` after this program's, which is the C library's.
// Each wrapper keeps the result in its own function-local static.
template <class F>
F real(const char *name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

// Clears counts, rules and records so that nth counts from 1 for this watch.
DiskCallWatch::DiskCallWatch() {
  Watched &w = watched();
  const std::lock_guard hold(w.lock);
  w.active = true;
  w.counts.fill(0);
  w.rules.clear();
  w.records.clear();
}

// After this, every wrapper goes straight through again, and rules holding actions are dropped
// under the lock.
DiskCallWatch::~DiskCallWatch() {
  Watched &w = watched();
  const std::lock_guard hold(w.lock);
  w.active = false;
  w.rules.clear();
  w.records.clear();
}

// Rules accumulate. Each call to fail, before, after or cap adds one and replaces none.
void DiskCallWatch::fail(DiskCall call, int nth, int error) {
  Watched &w = watched();
  const std::lock_guard hold(w.lock);
  w.rules.push_back({call, nth, error, {}});
}

void DiskCallWatch::before(DiskCall call, int nth, Action action) {
  Watched &w = watched();
  const std::lock_guard hold(w.lock);
  w.rules.push_back({call, nth, 0, std::move(action)});
}

void DiskCallWatch::before(DiskCall call, int nth, std::function<void()> action) {
  before(call, nth, ignoringTheCall(std::move(action)));
}

void DiskCallWatch::after(DiskCall call, int nth, Action action) {
  Watched &w = watched();
  const std::lock_guard hold(w.lock);
  w.rules.push_back({call, nth, 0, {}, std::move(action)});
}

void DiskCallWatch::after(DiskCall call, int nth, std::function<void()> action) {
  after(call, nth, ignoringTheCall(std::move(action)));
}

// A `bytes` of 0 is treated as no cap, because watchedCall only applies a non-zero rule.cap.
void DiskCallWatch::cap(DiskCall call, int nth, size_t bytes) {
  Watched &w = watched();
  const std::lock_guard hold(w.lock);
  w.rules.push_back({call, nth, 0, {}, {}, bytes});
}

// Returns a copy, made under the lock, so the caller can go through it while other threads keep
// adding records.
std::vector<DiskCallRecord> DiskCallWatch::calls() const {
  Watched &w = watched();
  const std::lock_guard hold(w.lock);
  return w.records;
}

QStringList DiskCallWatch::steps(const QStringList &paths) const {
  // Each path is checked with lstat now, and the first whose device and inode match the recorded
  // ones names the file. lstat makes a link in `paths` match the link itself.
  const auto pathOf = [&](const DiskCallRecord &r) {
    for (const QString &p : paths) {
      struct stat st {};
      if (lstat(QFile::encodeName(p).constData(), &st) == 0 && st.st_dev == r.device && st.st_ino == r.inode) return p;
    }
    return QStringLiteral("?");
  };
  // Temporary save names are collapsed into one pattern so that the lines read the same from run
  // to run.
  const auto named = [](const DiskCallRecord &r) {
    return r.folder + QLatin1Char('/') +
           (isSaveTemporaryName(r.name) ? QStringLiteral(".qm-*.tmp") : QFile::decodeName(r.name));
  };
  QStringList lines;
  for (const DiskCallRecord &r : calls()) {
    QString line;
    switch (r.call) {
      case DiskCall::MakeUnnamed: line = "make unnamed in " + r.folder; break;
      case DiskCall::MakeNamed: line = "make " + named(r); break;
      case DiskCall::SyncFile: line = "sync " + pathOf(r); break;
      case DiskCall::SyncFolder: line = "sync " + r.folder; break;
      case DiskCall::SyncFileSystem: line = "sync file system of " + pathOf(r); break;
      case DiskCall::Chmod: line = "chmod " + pathOf(r); break;
      case DiskCall::Chown: line = "chown " + pathOf(r); break;
      case DiskCall::Allocate: line = "allocate " + pathOf(r); break;
      case DiskCall::Truncate: line = "truncate " + pathOf(r); break;
      case DiskCall::Link: line = "link " + named(r); break;
      case DiskCall::Rename: line = "rename to " + named(r); break;
      case DiskCall::SetAttribute: line = "set " + QString::fromLatin1(r.name) + " on " + pathOf(r); break;
      case DiskCall::RemoveAttribute: line = "remove " + QString::fromLatin1(r.name) + " from " + pathOf(r); break;
      // Kinds that are not steps hit `continue`, which moves the enclosing for loop to the next
      // record without adding a line.
      case DiskCall::GetAttribute:
      case DiskCall::Lock:
      case DiskCall::Write:
      case DiskCall::Read:
      case DiskCall::Follow:
      case DiskCall::Seek:
      case DiskCall::Count: continue;
    }
    lines << (r.error ? line + " failed" : line);
  }
  return lines;
}

// Counts the entries of /proc/self/fd other than "." and "..". Returns -1 when the listing cannot
// be opened.
int openDescriptorCount() {
  DIR *listing = opendir("/proc/self/fd");
  if (!listing) return -1;
  int count = 0;
  while (const dirent *entry = readdir(listing))
    if (entry->d_name[0] != '.') ++count;
  closedir(listing);
  // Opening the listing itself uses one descriptor, which is not counted.
  return count - 1;  // the listing's own
}

}  // namespace qm::test

using qm::test::DiskCall;
using qm::test::DiskCallRecord;

extern "C" int openat(int folder, const char *path, int flags, ...) {
  // A mode argument is only passed with O_CREAT or O_TMPFILE, so only then is it read from the
  // variable arguments.
  mode_t mode = 0;
  // O_TMPFILE includes the O_DIRECTORY bit, so all of its bits must be set; O_DIRECTORY alone must
  // not count as an unnamed file.
  const bool unnamed = (flags & O_TMPFILE) == O_TMPFILE;
  if (unnamed || (flags & O_CREAT)) {
    va_list args;
    va_start(args, flags);
    mode = va_arg(args, mode_t);
    va_end(args);
  }
  using Open = int (*)(int, const char *, int, ...);
  static const Open next = qm::test::real<Open>("openat");
  const auto call = [&] { return next(folder, path, flags, mode); };
  // An O_PATH open that follows a link at the end is recorded as Follow. Its folder and name are
  // captured before the call.
  if ((flags & O_PATH) && !(flags & O_NOFOLLOW))
    return qm::test::watchedCall(DiskCall::Follow, call, [&](DiskCallRecord &r, bool done, int) {
      if (done) return;
      r.folder = qm::test::pathOfDescriptor(folder);
      r.name = path;
    });
  // Plain opens that neither create nor follow go straight through, uncounted.
  if (!unnamed && !(flags & O_CREAT)) return call();
  return qm::test::watchedCall(unnamed ? DiskCall::MakeUnnamed : DiskCall::MakeNamed, call,
                               [&](DiskCallRecord &r, bool done, int fd) {
                                 if (!done) return;
                                 r.folder = qm::test::pathOfDescriptor(folder);
                                 if (!unnamed) r.name = path;
                                 struct stat st {};
                                 if (fd >= 0 && fstat(fd, &st) == 0) {
                                   qm::test::take(r, st);
                                   r.mode = st.st_mode & 07777;
                                 }
                               });
}

extern "C" int fsync(int fd) {
  using Sync = int (*)(int);
  static const Sync next = qm::test::real<Sync>("fsync");
  struct stat st {};
  // fstat runs before the call to choose the kind. If it fails, the call counts as SyncFile and is
  // recorded with no inode.
  const bool known = fstat(fd, &st) == 0;
  const bool folder = known && S_ISDIR(st.st_mode);
  return qm::test::watchedCall(
      folder ? DiskCall::SyncFolder : DiskCall::SyncFile, [&] { return next(fd); },
      [&](DiskCallRecord &r, bool done, int) {
        if (done) return;
        if (known) qm::test::take(r, st);
        if (folder) r.folder = qm::test::pathOfDescriptor(fd);
      });
}

// What the descriptor's file is, recorded before a call changes it.
static auto describedBy(int fd) {
  // Everything is captured before the call. Chmod and Chown therefore record the permissions and
  // owners the file had, not the new ones.
  return [fd](DiskCallRecord &r, bool done, int) {
    struct stat st {};
    if (done || fstat(fd, &st) != 0) return;
    qm::test::take(r, st);
    r.mode = st.st_mode & 07777;
    r.owner = st.st_uid;
    r.group = st.st_gid;
  };
}

extern "C" int fchmod(int fd, mode_t mode) noexcept {
  using Chmod = int (*)(int, mode_t);
  static const Chmod next = qm::test::real<Chmod>("fchmod");
  return qm::test::watchedCall(
      DiskCall::Chmod, [&] { return next(fd, mode); }, describedBy(fd));
}

extern "C" int syncfs(int fd) noexcept {
  using Sync = int (*)(int);
  static const Sync next = qm::test::real<Sync>("syncfs");
  return qm::test::watchedCall(
      DiskCall::SyncFileSystem, [&] { return next(fd); }, describedBy(fd));
}

extern "C" int fchown(int fd, uid_t owner, gid_t group) noexcept {
  using Chown = int (*)(int, uid_t, gid_t);
  static const Chown next = qm::test::real<Chown>("fchown");
  return qm::test::watchedCall(
      DiskCall::Chown, [&] { return next(fd, owner, group); }, describedBy(fd));
}

extern "C" int fallocate(int fd, int how, off_t offset, off_t length) {
  using Allocate = int (*)(int, int, off_t, off_t);
  static const Allocate next = qm::test::real<Allocate>("fallocate");
  return qm::test::watchedCall(
      DiskCall::Allocate, [&] { return next(fd, how, offset, length); }, describedBy(fd));
}

// The 64-bit name counts as the same kind, so nth counts fallocate and fallocate64 together;
// ftruncate64 below works the same way.
extern "C" int fallocate64(int fd, int how, off64_t offset, off64_t length) {
  using Allocate = int (*)(int, int, off64_t, off64_t);
  static const Allocate next = qm::test::real<Allocate>("fallocate64");
  return qm::test::watchedCall(
      DiskCall::Allocate, [&] { return next(fd, how, offset, length); }, describedBy(fd));
}

extern "C" int ftruncate(int fd, off_t length) noexcept {
  using Truncate = int (*)(int, off_t);
  static const Truncate next = qm::test::real<Truncate>("ftruncate");
  return qm::test::watchedCall(
      DiskCall::Truncate, [&] { return next(fd, length); }, describedBy(fd));
}

extern "C" int ftruncate64(int fd, off64_t length) noexcept {
  using Truncate = int (*)(int, off64_t);
  static const Truncate next = qm::test::real<Truncate>("ftruncate64");
  return qm::test::watchedCall(
      DiskCall::Truncate, [&] { return next(fd, length); }, describedBy(fd));
}

// Only the attribute name is recorded, not which file it was read from.
extern "C" ssize_t fgetxattr(int fd, const char *name, void *value, size_t size) noexcept {
  using Get = ssize_t (*)(int, const char *, void *, size_t);
  static const Get next = qm::test::real<Get>("fgetxattr");
  return qm::test::watchedCall(
      DiskCall::GetAttribute, [&] { return next(fd, name, value, size); },
      [&](DiskCallRecord &r, bool done, int) {
        if (!done) r.name = name;
      });
}

// struct flock (fcntl.h) is another thing of that name.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
extern "C" int flock(int fd, int how) noexcept {
  using Lock = int (*)(int, int);
  // Locks are recorded with the file they act on, but steps() lists none of them.
  static const Lock next = qm::test::real<Lock>("flock");
  return qm::test::watchedCall(
      DiskCall::Lock, [&] { return next(fd, how); }, describedBy(fd));
}
#pragma GCC diagnostic pop

extern "C" int linkat(int fromFolder, const char *from, int toFolder, const char *to, int flags) noexcept {
  using Link = int (*)(int, const char *, int, const char *, int);
  static const Link next = qm::test::real<Link>("linkat");
  return qm::test::watchedCall(
      DiskCall::Link, [&] { return next(fromFolder, from, toFolder, to, flags); },
      [&](DiskCallRecord &r, bool done, int) {
        if (done) return;
        struct stat st {};
        // Without AT_SYMLINK_FOLLOW, linkat links a final symbolic link itself, so fstatat must
        // not follow it either. AT_EMPTY_PATH is passed through, so an empty `from` describes the
        // descriptor's own file, such as an unnamed one.
        const int follow = (flags & AT_SYMLINK_FOLLOW) ? 0 : AT_SYMLINK_NOFOLLOW;
        if (fstatat(fromFolder, from, &st, follow | (flags & AT_EMPTY_PATH)) == 0) qm::test::take(r, st);
        r.folder = qm::test::pathOfDescriptor(toFolder);
        r.name = to;
      });
}

// A name given to a file, recorded before the call.
static auto describedRename(int fromFolder, const char *from, int toFolder, const char *to) {
  // The file is described before the call, because afterwards `from` no longer names it. NOFOLLOW
  // is used because a rename moves a link itself.
  return [=](DiskCallRecord &r, bool done, int) {
    if (done) return;
    struct stat st {};
    if (fstatat(fromFolder, from, &st, AT_SYMLINK_NOFOLLOW) == 0) qm::test::take(r, st);
    r.folder = qm::test::pathOfDescriptor(toFolder);
    r.name = to;
  };
}

extern "C" int renameat(int fromFolder, const char *from, int toFolder, const char *to) noexcept {
  using Rename = int (*)(int, const char *, int, const char *);
  static const Rename next = qm::test::real<Rename>("renameat");
  return qm::test::watchedCall(
      DiskCall::Rename, [&] { return next(fromFolder, from, toFolder, to); },
      describedRename(fromFolder, from, toFolder, to));
}

// Counted as Rename alongside renameat, and its flags are not recorded.
extern "C" int renameat2(int fromFolder, const char *from, int toFolder, const char *to, unsigned flags) noexcept {
  using Rename = int (*)(int, const char *, int, const char *, unsigned);
  static const Rename next = qm::test::real<Rename>("renameat2");
  return qm::test::watchedCall(
      DiskCall::Rename, [&] { return next(fromFolder, from, toFolder, to, flags); },
      describedRename(fromFolder, from, toFolder, to));
}

extern "C" int fsetxattr(int fd, const char *name, const void *value, size_t size, int flags) noexcept {
  using Set = int (*)(int, const char *, const void *, size_t, int);
  static const Set next = qm::test::real<Set>("fsetxattr");
  return qm::test::watchedCall(
      DiskCall::SetAttribute, [&] { return next(fd, name, value, size, flags); },
      [&](DiskCallRecord &r, bool done, int result) {
        // Identifies the file the same way fchmod does, then adds the attribute name.
        describedBy(fd)(r, done, result);
        if (!done) r.name = name;
      });
}

extern "C" int fremovexattr(int fd, const char *name) noexcept {
  using Remove = int (*)(int, const char *);
  static const Remove next = qm::test::real<Remove>("fremovexattr");
  return qm::test::watchedCall(
      DiskCall::RemoveAttribute, [&] { return next(fd, name); },
      [&](DiskCallRecord &r, bool done, int result) {
        describedBy(fd)(r, done, result);
        if (!done) r.name = name;
      });
}

// Only writes and reads of regular files are watched: a pipe or a
// terminal is written by the test's own output and by Qt's wake-ups.
static bool movesAFile(int fd) {
  // `active` is tested first, so that with no watch a write costs no extra fstat.
  struct stat st {};
  return qm::test::watched().active && fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

extern "C" ssize_t write(int fd, const void *data, size_t size) {
  using Write = ssize_t (*)(int, const void *, size_t);
  static const Write next = qm::test::real<Write>("write");
  const auto call = [&] { return next(fd, data, qm::test::capped(size)); };
  // Writes to pipes and terminals go straight through uncounted, so nth counts only writes to
  // regular files.
  return movesAFile(fd) ? qm::test::watchedCall(DiskCall::Write, call, describedBy(fd)) : call();
}

// Writes and reads at an offset, by their 32- and 64-bit names.
template <class Offset>
static ssize_t watchedPwrite(const char *name, int fd, const void *data, size_t size, Offset offset) {
  using Write = ssize_t (*)(int, const void *, size_t, Offset);
  static const Write next = qm::test::real<Write>(name);
  const auto call = [&] { return next(fd, data, qm::test::capped(size), offset); };
  return movesAFile(fd) ? qm::test::watchedCall(DiskCall::Write, call, describedBy(fd)) : call();
}

template <class Offset>
static ssize_t watchedPread(const char *name, int fd, void *data, size_t size, Offset offset) {
  using Read = ssize_t (*)(int, void *, size_t, Offset);
  static const Read next = qm::test::real<Read>(name);
  const auto call = [&] { return next(fd, data, qm::test::capped(size), offset); };
  return movesAFile(fd) ? qm::test::watchedCall(DiskCall::Read, call, describedBy(fd)) : call();
}

extern "C" ssize_t pwrite(int fd, const void *data, size_t size, off_t offset) {
  return watchedPwrite("pwrite", fd, data, size, offset);
}

extern "C" ssize_t pwrite64(int fd, const void *data, size_t size, off64_t offset) {
  return watchedPwrite("pwrite64", fd, data, size, offset);
}

extern "C" ssize_t pread(int fd, void *data, size_t size, off_t offset) {
  return watchedPread("pread", fd, data, size, offset);
}

extern "C" ssize_t pread64(int fd, void *data, size_t size, off64_t offset) {
  return watchedPread("pread64", fd, data, size, offset);
}

// Seeks by their 32- and 64-bit names; only those to data or holes ask the
// file system anything, the others move the descriptor's offset alone.
template <class Offset>
static Offset watchedSeek(const char *name, int fd, Offset offset, int whence) {
  using Seek = Offset (*)(int, Offset, int);
  static const Seek next = qm::test::real<Seek>(name);
  const auto call = [&] { return next(fd, offset, whence); };
  // The whence test comes first, so ordinary seeks never pay for the fstat in movesAFile.
  return (whence == SEEK_DATA || whence == SEEK_HOLE) && movesAFile(fd)
             ? qm::test::watchedCall(DiskCall::Seek, call, describedBy(fd))
             : call();
}

// Forwards the 32-bit name to the shared seek wrapper.
extern "C" off_t lseek(int fd, off_t offset, int whence) noexcept { return watchedSeek("lseek", fd, offset, whence); }

// Forwards the 64-bit name to the shared seek wrapper.
extern "C" off64_t lseek64(int fd, off64_t offset, int whence) noexcept {
  return watchedSeek("lseek64", fd, offset, whence);
}
