// A save written into the existing file (another user's file, a file
// mounted over another, one in a folder that takes no new file or lets no
// name go) is as safe as one that replaces the file: saves in place of one
// file take turns, a save the file could not take (or whose old file could
// not be put back) is refused before a byte is written over, and what a
// failing write wrote over is put back, costing no more memory than the
// old file holds data.
#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>
#include <atomic>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <future>
#include <linux/fs.h>
#include <map>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <thread>
#include <unistd.h>

#include "platform/base/Exceptions.h"
#include "platform/io/FileIO.h"
#include "support/ChildProcess.h"
#include "support/DiskCalls.h"
#include "support/FileLimits.h"
#include "support/MemoryLimits.h"
#include "support/Patience.h"
#include "support/QtPrinters.h"
#include "support/SavedFiles.h"

namespace qm {
namespace {

using test::bytesOf, test::entriesOf, test::writeText;

std::vector<uint8_t> filled(size_t size, uint8_t byte) { return std::vector<uint8_t>(size, byte); }

// Two saves in place of one file at once: the second waits for the first
// to be cut to its length and synced, so the file ends as one whole save,
// never the first one's length over the second one's bytes.
TEST(SaveInPlace, TwoSavesOfOneFileTakeTurns) {
  QTemporaryDir dir;
  const QString path = dir.filePath("p.qm1");
  writeText(path, "old");
  struct stat file {};
  ASSERT_EQ(stat(QFile::encodeName(path).constData(), &file), 0);
  const std::vector<uint8_t> first = filled(1 << 20, 'a'), second = filled(3 << 20, 'b');
  test::DiskCallWatch watch;
  // The name cannot be replaced (a file mounted over another): both saves
  // write in place. The first is held before its cut to length.
  watch.fail(test::DiskCall::Rename, test::DiskCallWatch::kEvery, EBUSY);
  std::promise<void> held, go;
  std::shared_future<void> going = go.get_future().share();
  watch.before(test::DiskCall::Truncate, 1, [&] {
    held.set_value();
    going.wait();
  });
  QString firstError, secondError;
  std::atomic<bool> secondDone = false;
  std::thread one([&] {
    try {
      saveFileAtomic(path, first);
    } catch (const Exception &e) {
      firstError = e.message();
    }
  });
  held.get_future().wait();
  std::thread two([&] {
    try {
      saveFileAtomic(path, second);
    } catch (const Exception &e) {
      secondError = e.message();
    }
    secondDone = true;
  });
  // Until the second save is seen waiting for the file, or done.
  const auto waitsForTheFile = [&] {
    for (const test::DiskCallRecord &r : watch.calls())
      if (r.call == test::DiskCall::Lock && r.inode == file.st_ino && r.error == EWOULDBLOCK) return true;
    return false;
  };
  test::waitUntil([&] { return secondDone || waitsForTheFile(); });
  EXPECT_FALSE(secondDone) << "the second save wrote while the first was writing";
  go.set_value();
  one.join();
  two.join();
  EXPECT_EQ(firstError, "");
  EXPECT_EQ(secondError, "");
  EXPECT_EQ(readWholeFile(path), second);
  EXPECT_EQ(entriesOf(dir.path()), QStringList{"p.qm1"});
}

// A child that holds a lease on a file, as a file server does on a file a
// client has open, and lets go `afterMs` once asked (by an opening for
// writing), or never (-1).
class LeaseHolder {
 public:
  LeaseHolder(const QString &path, int afterMs) {
    int ends[2];
    if (pipe(ends) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(ends[0]);
      sigset_t asked;
      sigemptyset(&asked);
      sigaddset(&asked, SIGIO);
      sigprocmask(SIG_BLOCK, &asked, nullptr);
      const int fd = open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
      const char held = fd >= 0 && fcntl(fd, F_SETLEASE, F_RDLCK) == 0 ? 'y' : 'n';
      (void)!::write(ends[1], &held, 1);
      int signal = 0;
      if (held == 'y' && sigwait(&asked, &signal) == 0 && afterMs >= 0) {
        usleep(useconds_t(afterMs) * 1000);
        fcntl(fd, F_SETLEASE, F_UNLCK);
      }
      for (;;) pause();
    }
    close(ends[1]);
    char held = 'n';
    holds_ = pid_ > 0 && ::read(ends[0], &held, 1) == 1 && held == 'y';
    close(ends[0]);
  }
  ~LeaseHolder() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  LeaseHolder(const LeaseHolder &) = delete;
  LeaseHolder &operator=(const LeaseHolder &) = delete;

  bool holds() const { return holds_; }

 private:
  pid_t pid_ = -1;
  bool holds_ = false;
};

// A file that another holds is waited for as opening waits, for a few
// seconds: saved once the holder lets go, else refused as in use with the
// file as it was.
TEST(SaveInPlace, AFileSomeoneHoldsIsSavedOnceTheyLetGo) {
  const struct {
    const char *what;
    bool lease;        // else another save in place's lock
    int letGoAfterMs;  // -1: never
    bool inPlace;
  } cases[] = {
      {"a lease let go within a second", true, 300, false},
      {"a lease let go within a second, in place", true, 300, true},
      {"a lease never let go", true, -1, false},
      {"another save in place that does not end", false, -1, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir dir;
    const QString path = dir.filePath("p.qm1");
    writeText(path, "old");
    std::optional<LeaseHolder> lease;
    const Descriptor locked(open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
    if (c.lease) {
      lease.emplace(path, c.letGoAfterMs);
      if (!lease->holds()) GTEST_SKIP() << "no leases on the test folder's file system";
    } else {
      ASSERT_EQ(flock(locked.get(), LOCK_EX), 0);
    }
    test::DiskCallWatch watch;
    if (c.inPlace) test::makeNoFileBeside(watch);
    try {
      saveFileAtomic(path, bytesOf("new"));
      EXPECT_GE(c.letGoAfterMs, 0) << "saved under its holder";
    } catch (const EStreamError &e) {
      EXPECT_LT(c.letGoAfterMs, 0);
      EXPECT_EQ(e.message(), "Cannot save " + path + ": the file is in use");
    }
    EXPECT_EQ(readWholeFile(path), bytesOf(c.letGoAfterMs >= 0 ? "new" : "old"));
    EXPECT_EQ(entriesOf(dir.path()), QStringList{"p.qm1"});
  }
}

enum Ending { kSaved = 0, kRefused = 1, kOtherMessage = 2, kOldLost = 3, kNoDisk = 4, kWrittenOver = 5 };

// The small disks a save in place may find full: memory (tmpfs), which
// makes room ahead, and an ext2 image, which cannot.
enum class Disk { Own, Memory, Ext2 };

// An image of an ext2 disk of 2 MB, `reserve` percent of it kept for root;
// mkfs.ext2 lies in /sbin, which a user's PATH may lack.
bool madeExt2(const QString &image, const char *reserve) {
  for (const char *mkfs : {"mkfs.ext2", "/sbin/mkfs.ext2"}) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QString::fromLatin1(mkfs), {"-q", "-F", "-m", QString::fromLatin1(reserve), image, "2048"});
    if (test::finished(p) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0) return true;
  }
  return false;
}

// In a child run as root, with a mount namespace of its own: `folder` on a
// disk of 1 or 2 MB of that kind; false where none can be had.
bool mountSmallDisk(Disk disk, const QString &folder, const QString &image) {
  const QByteArray f = QFile::encodeName(folder);
  if (disk == Disk::Own) return true;
  if (!test::ownMounts()) return false;
  if (disk == Disk::Memory) return mount("qm", f.constData(), "tmpfs", 0, "size=1m,mode=755") == 0;
  const QByteArray command = "mount -t ext2 -o loop '" + QFile::encodeName(image) + "' '" + f + "' 2>/dev/null";
  return std::system(command.constData()) == 0 && chmod(f.constData(), 0755) == 0;
}

// The new length for a disk's room (as a user counts it) and the old file.
using LengthFor = std::function<uint64_t(const struct statvfs &, const struct stat &)>;

// A save in place that the file could not take, or whose old file could
// not be put back, is refused before a byte is written over: beyond the
// process's file-size limit (whose signal would kill the program half-way
// through, also while it puts back an old file longer than the limit) and
// on a full disk, whether the file system makes room ahead or, as ext2,
// cannot; there the room is counted as the file's blocks and as the user
// may have it, root's reserve left out. Each runs in a child, which is not
// to be killed; the same holds for a save that replaces the file.
TEST(SaveInPlace, ASaveTheFileCouldNotTakeIsRefusedBeforeAByteIsWrittenOver) {
  enum How { kReplacing, kInPlace, kThroughProc, kInPlaceAsAUser };
  const LengthFor justBeyondTheRoom = [](const struct statvfs &fs, const struct stat &old) {
    return uint64_t(old.st_blocks) * 512 + uint64_t(fs.f_bavail) * fs.f_frsize;
  };
  const LengthFor intoRootsReserve = [](const struct statvfs &fs, const struct stat &) {
    return (uint64_t(fs.f_bavail) + (fs.f_bfree - fs.f_bavail) / 2) * fs.f_frsize;
  };
  const struct {
    const char *what;
    How how;
    rlim_t limit;  // a file-size limit, where not 0
    Disk disk;
    bool noRoomAhead = false;                        // the file system is told to make no room ahead
    LengthFor length = {};                           // of the new bytes, 4 MB where not given; the old file has 256 KB
    test::DiskCall failing = test::DiskCall::Count;  // fails with EIO, should the save come to it
    const char *reserve = "5";                       // of an ext2 disk, for root
  } cases[] = {
      {"a file-size limit below the new length", kInPlace, 1 << 20, Disk::Own},
      {"a file-size limit, replacing the file", kReplacing, 1 << 20, Disk::Own},
      {"a file-size limit, an open file reached through /proc", kThroughProc, 1 << 20, Disk::Own},
      {"a file-size limit below the old length, the sync failing", kInPlace, 128 << 10, Disk::Own, false,
       [](const struct statvfs &, const struct stat &) { return uint64_t(4 << 10); }, test::DiskCall::SyncFile},
      {"a file-size limit below the old length, a write failing", kInPlace, 128 << 10, Disk::Own, false,
       [](const struct statvfs &, const struct stat &) { return uint64_t(4 << 10); }, test::DiskCall::Write},
      {"a file-size limit below the old length, the cut failing", kInPlace, 128 << 10, Disk::Own, false,
       [](const struct statvfs &, const struct stat &) { return uint64_t(4 << 10); }, test::DiskCall::Truncate},
      {"a full disk that makes room ahead", kInPlace, 0, Disk::Memory},
      {"a full disk that cannot make room ahead", kInPlace, 0, Disk::Memory, true},
      {"a full ext2 disk", kInPlace, 0, Disk::Ext2},
      {"an ext2 disk a little short, the file's blocks counted as it holds them", kInPlace, 0, Disk::Ext2, false,
       justBeyondTheRoom, test::DiskCall::Count, "0"},
      {"an ext2 disk with room only in root's reserve, for a user", kInPlaceAsAUser, 0, Disk::Ext2, false,
       intoRootsReserve, test::DiskCall::Count, "50"},
  };
  const std::vector<uint8_t> old = filled(256 << 10, 'o');
  std::vector<std::string> skipped;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir dir;
    const QString folder = dir.filePath("disk"), image = dir.filePath("ext2.img");
    ASSERT_TRUE(QDir(dir.path()).mkdir("disk"));
    if (c.disk == Disk::Ext2 && !madeExt2(image, c.reserve)) {
      skipped.push_back(std::string(c.what) + ": no mkfs.ext2");
      continue;
    }
    const QString path = folder + "/p.qm1";
    const int ending = test::exitCodeInChild([&] {
      if (!mountSmallDisk(c.disk, folder, image)) return int(kNoDisk);
      saveFileAtomic(path, old);
      // Another user's file, in a folder the user may not write.
      if (c.how == kInPlaceAsAUser &&
          (chmod(QFile::encodeName(dir.path()).constData(), 0755) != 0 ||
           chmod(QFile::encodeName(path).constData(), 0666) != 0 || !test::becomeUser(61001, 61001)))
        return int(kNoDisk);
      const Descriptor open(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
      struct stat file {};
      struct statvfs disk {};
      if (fstat(open.get(), &file) != 0 || fstatvfs(open.get(), &disk) != 0) return int(kOldLost);
      const std::vector<uint8_t> bytes = filled(c.length ? size_t(c.length(disk, file)) : size_t(4 << 20), 'n');
      const QString target = c.how == kThroughProc ? QString("/proc/self/fd/%1").arg(open.get()) : path;
      test::DiskCallWatch watch;
      if (c.how == kInPlace) test::makeNoFileBeside(watch);
      if (c.noRoomAhead) watch.fail(test::DiskCall::Allocate, test::DiskCallWatch::kEvery, EOPNOTSUPP);
      if (c.failing != test::DiskCall::Count) watch.fail(c.failing, 1, EIO);
      // The limit's signal keeps its default: it would end the child.
      std::optional<test::ScopedLimit> limit;
      if (c.limit) limit.emplace(RLIMIT_FSIZE, c.limit);
      try {
        saveFileAtomic(target, bytes);
        return int(kSaved);
      } catch (const EWriteError &) {
      } catch (...) {
        return int(kOtherMessage);
      }
      limit.reset();
      for (const test::DiskCallRecord &r : watch.calls())
        if (r.call == test::DiskCall::Write && r.inode == file.st_ino) return int(kWrittenOver);
      return readWholeFile(path) == old && entriesOf(folder).filter("p.qm1") == QStringList{"p.qm1"} ? int(kRefused)
                                                                                                     : int(kOldLost);
    });
    if (ending == kNoDisk) {
      skipped.push_back(std::string(c.what) + ": no small disk of its own to be had here (it takes root)");
      continue;
    }
    EXPECT_EQ(ending, kRefused);
  }
  if (!skipped.empty()) GTEST_SKIP() << skipped.front() << (skipped.size() > 1 ? ", and more" : "");
}

// Sets or clears a folder's `flag` (FS_APPEND_FL: chattr +a,
// FS_IMMUTABLE_FL: chattr +i); false where the file system or the user
// cannot.
bool setFolderFlag(const QString &folder, int flag, bool on) {
  const Descriptor fd(open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  int flags = 0;
  if (!fd.valid() || ioctl(fd.get(), FS_IOC_GETFLAGS, &flags) != 0) return false;
  flags = on ? flags | flag : flags & ~flag;
  return ioctl(fd.get(), FS_IOC_SETFLAGS, &flags) == 0;
}

// A folder that lets no name go (append-only) takes new names: its files
// are written in place, a new one is made unnamed and named, and where it
// could only be made under a temporary name, which could never be removed
// again, it is refused with nothing made. A folder that takes no change at
// all (immutable) keeps its files writable: they are written in place, and
// a new one is refused.
TEST(SaveInPlace, AFolderThatLetsNoNameGoKeepsNoTemporary) {
  const struct {
    const char *what;
    int flag;
    QStringList names;  // once saved
  } folders[] = {{"append-only", FS_APPEND_FL, {"new.qm1", "p.qm1"}}, {"immutable", FS_IMMUTABLE_FL, {"p.qm1"}}};
  const struct {
    const char *name;
    bool hidden;
    bool saved[2];  // in each folder
  } cases[] = {{"p.qm1", false, {true, true}},
               {"p.qm1", true, {true, true}},
               {"new.qm1", false, {true, false}},
               {"other.qm1", true, {false, false}}};
  for (size_t f = 0; f < std::size(folders); ++f) {
    QTemporaryDir dir;
    const QString folder = dir.filePath("f");
    ASSERT_TRUE(QDir(dir.path()).mkdir("f"));
    writeText(folder + "/p.qm1", "old");
    struct stat before {};
    ASSERT_EQ(stat(QFile::encodeName(folder + "/p.qm1").constData(), &before), 0);
    if (!setFolderFlag(folder, folders[f].flag, true))
      GTEST_SKIP() << "no " << folders[f].what << " folders here (they take root and ext4 or tmpfs)";
    for (const auto &c : cases) {
      SCOPED_TRACE(std::string(folders[f].what) + ", " + c.name + (c.hidden ? ", under a hidden name" : ", unnamed"));
      const QString path = folder + "/" + c.name;
      test::DiskCallWatch watch;
      makeFilesThe(test::kWays[c.hidden ? 1 : 0], watch);
      try {
        saveFileAtomic(path, bytesOf(c.name));
        EXPECT_TRUE(c.saved[f]);
        EXPECT_EQ(readWholeFile(path), bytesOf(c.name));
      } catch (const EFCreateError &e) {
        EXPECT_FALSE(c.saved[f]);
        EXPECT_EQ(e.message(), "Cannot create file " + path);
      }
    }
    EXPECT_TRUE(setFolderFlag(folder, folders[f].flag, false));
    EXPECT_EQ(entriesOf(folder), folders[f].names);
    struct stat after {};
    ASSERT_EQ(stat(QFile::encodeName(folder + "/p.qm1").constData(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "written in place";
  }
}

// A file's contents as runs of data (offset: bytes), read without its
// holes, however long it says it is.
std::map<off_t, QByteArray> dataRunsOf(const QString &path) {
  std::map<off_t, QByteArray> runs;
  const Descriptor fd(open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
  struct stat st {};
  if (!fd.valid() || fstat(fd.get(), &st) != 0) return runs;
  for (off_t at = 0; at < st.st_size;) {
    const off_t start = lseek(fd.get(), at, SEEK_DATA);
    if (start < 0) break;
    const off_t end = std::min(lseek(fd.get(), start, SEEK_HOLE), st.st_size);
    QByteArray bytes(qsizetype(end - start), '\0');
    if (pread(fd.get(), bytes.data(), size_t(bytes.size()), start) != bytes.size()) break;
    runs[start] = bytes;
    at = end;
  }
  return runs;
}

// Where a file holds data, as [first, second) runs: its holes are the rest.
std::map<off_t, off_t> dataMapOf(const QString &path) {
  std::map<off_t, off_t> map;
  for (const auto &[start, bytes] : dataRunsOf(path)) map[start] = start + off_t(bytes.size());
  return map;
}

// Whether two sparse files read the same: each run of data of either is
// what the other holds there, zeros where it has a hole.
bool sameContents(const std::map<off_t, QByteArray> &a, const std::map<off_t, QByteArray> &b) {
  const auto readsIn = [](const std::map<off_t, QByteArray> &runs, off_t at, qsizetype size) {
    QByteArray bytes(size, '\0');
    for (const auto &[start, data] : runs) {
      const off_t from = std::max(start, at), to = std::min(start + off_t(data.size()), at + off_t(size));
      if (from < to)
        bytes.replace(qsizetype(from - at), qsizetype(to - from),
                      data.mid(qsizetype(from - start), qsizetype(to - from)));
    }
    return bytes;
  };
  for (const auto &[start, data] : a)
    if (readsIn(b, start, data.size()) != data) return false;
  for (const auto &[start, data] : b)
    if (readsIn(a, start, data.size()) != data) return false;
  return true;
}

// A save in place keeps the old file's data to put it back should it fail,
// but not its holes: over a sparse file of 2 GB or 10 TB it costs what the
// file holds (within 256 MB), and when the sync fails the old file is back
// as it was, length, data and holes.
TEST(SaveInPlace, ASparseFileCostsWhatItHolds) {
  constexpr off_t kGB = off_t(1) << 30;
  const struct {
    const char *what;
    off_t size;
    std::vector<off_t> data;  // 4 KB of it at each
  } cases[] = {
      {"2 GB, data at its start, middle and end", 2 * kGB, {0, kGB, 2 * kGB - 4096}},
      {"2 GB, a hole where the new bytes go", 2 * kGB, {1 << 20}},
      {"10 TB", 10240 * kGB, {5120 * kGB}},
  };
  const std::vector<uint8_t> bytes = filled(1000, 'n');
  std::vector<std::string> skipped;
  for (const auto &c : cases) {
    for (const bool syncFails : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (syncFails ? ", the sync failing" : ""));
      QTemporaryDir dir;
      const QString path = dir.filePath("p.qm1");
      {
        const Descriptor fd(open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
        ASSERT_TRUE(fd.valid());
        if (ftruncate(fd.get(), c.size) != 0) {
          skipped.push_back(std::string(c.what) + ": no such file on the test folder's file system");
          break;
        }
        for (const off_t at : c.data) {
          const QByteArray block(4096, char('a' + (at >> 30) % 26));
          ASSERT_EQ(pwrite(fd.get(), block.constData(), 4096, at), 4096);
        }
      }
      const std::map<off_t, QByteArray> old = dataRunsOf(path);
      struct stat before {};
      ASSERT_EQ(stat(QFile::encodeName(path).constData(), &before), 0);
      const int code = test::exitCodeInChild([&] {
        if (test::kAddressSpaceBounds && !test::boundAddressSpaceGrowth(size_t(256) << 20)) return 3;
        test::DiskCallWatch watch;
        test::makeNoFileBeside(watch);
        if (syncFails) watch.fail(test::DiskCall::SyncFile, 1, EIO);
        try {
          saveFileAtomic(path, bytes);
          return 0;
        } catch (const EWriteError &) {
          return 1;
        } catch (...) {
          return 2;
        }
      });
      ASSERT_NE(code, 3) << "no bound on memory to be had";
      EXPECT_EQ(code, syncFails ? 1 : 0);
      struct stat after {};
      ASSERT_EQ(stat(QFile::encodeName(path).constData(), &after), 0);
      if (syncFails) {
        EXPECT_EQ(after.st_size, c.size);
        EXPECT_TRUE(sameContents(dataRunsOf(path), old)) << "the old file as it was";
        EXPECT_LE(after.st_blocks, before.st_blocks + 64) << "its holes holes again";
      } else {
        EXPECT_EQ(after.st_size, off_t(bytes.size()));
        EXPECT_TRUE(
            sameContents(dataRunsOf(path), {{0, QByteArray(reinterpret_cast<const char *>(bytes.data()), 1000)}}));
      }
    }
  }
  if (!skipped.empty()) GTEST_SKIP() << skipped.front();
}

// A save in place that fails over a sparse file leaves the old file byte
// for byte, and its holes where the new bytes went into them: punched
// again, to the last block (the one that holds the old length, or where
// the new bytes end) as the old file had them, or on a file system that
// cannot punch holes (ext2) zeros written where the save wrote, neither
// over the old data put back nor past the old length nor into a hole the
// save never reached.
TEST(SaveInPlace, AFailedSaveLeavesTheOldFileItsHoles) {
  constexpr off_t kKB = 1024;
  const struct {
    const char *what;
    off_t size;
    std::vector<std::pair<off_t, off_t>> data;  // the old file's runs of data, [first, second)
    size_t written;                             // the new length
  } cases[] = {
      {"a hole before its data", 24 * kKB, {{16 * kKB, 24 * kKB}}, 32 << 10},
      {"holes between its data, shorter than 64 KB",
       44 * kKB,
       {{0, 4 * kKB}, {12 * kKB, 16 * kKB}, {40 * kKB, 44 * kKB}},
       48 << 10},
      {"a hole at its end, under longer new bytes", 100000, {{0, 4 * kKB}}, 120000},
      {"a hole at its end, where shorter new bytes end", 100000, {{0, 4 * kKB}}, 99000},
      {"a hole in its middle, where the new bytes end", 68 * kKB, {{0, 4 * kKB}, {64 * kKB, 68 * kKB}}, 10000},
  };
  for (const auto &c : cases) {
    for (const bool punches : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (punches ? "" : ", no holes punched"));
      QTemporaryDir dir;
      const QString path = dir.filePath("p.qm1");
      {
        const Descriptor fd(open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
        ASSERT_TRUE(fd.valid());
        for (size_t i = 0; i < c.data.size(); ++i) {
          const auto [from, to] = c.data[i];
          const QByteArray run(qsizetype(to - from), char('a' + i));
          ASSERT_EQ(pwrite(fd.get(), run.constData(), size_t(run.size()), from), run.size());
        }
        ASSERT_EQ(ftruncate(fd.get(), c.size), 0);
      }
      const std::vector<uint8_t> bytes = readWholeFile(path);
      const std::map<off_t, off_t> map = dataMapOf(path);
      if (map.size() != c.data.size()) GTEST_SKIP() << "no holes on the test folder's file system";
      struct stat before {};
      ASSERT_EQ(stat(QFile::encodeName(path).constData(), &before), 0);
      {
        test::DiskCallWatch watch;
        test::makeNoFileBeside(watch);
        if (!punches) watch.fail(test::DiskCall::Allocate, test::DiskCallWatch::kEvery, EOPNOTSUPP);
        watch.fail(test::DiskCall::SyncFile, 1, EIO);
        EXPECT_THROW(saveFileAtomic(path, filled(c.written, 'n')), EWriteError);
      }
      EXPECT_EQ(readWholeFile(path), bytes);
      struct stat after {};
      ASSERT_EQ(stat(QFile::encodeName(path).constData(), &after), 0);
      if (punches) {
        EXPECT_EQ(dataMapOf(path), map) << "the same holes";
        EXPECT_EQ(after.st_blocks, before.st_blocks);
      } else {
        // Zeros in the blocks the new bytes went to, and nowhere else.
        const off_t block = after.st_blksize, reached = std::min(off_t(c.written), c.size);
        EXPECT_LE(after.st_blocks, before.st_blocks + (reached + block - 1) / block * block / 512);
      }
    }
  }
}

// Where the old file's data cannot be kept in the memory there is, the
// save in place is refused, saying so, before a byte is written over.
TEST(SaveInPlace, AFileWhoseDataThereIsNoMemoryToKeepIsNotWrittenOver) {
  if (!test::kAddressSpaceBounds) GTEST_SKIP() << "no address-space bound under the sanitizer";
  QTemporaryDir dir;
  const QString path = dir.filePath("p.qm1");
  const std::vector<uint8_t> old = filled(64 << 20, 'o');
  saveFileAtomic(path, old);
  const int code = test::exitCodeInChild([&] {
    if (!test::boundAddressSpaceGrowth(size_t(16) << 20)) return 3;
    test::DiskCallWatch watch;
    test::makeNoFileBeside(watch);
    try {
      saveFileAtomic(path, filled(1000, 'n'));
      return 2;
    } catch (const ENoMemoryToKeepError &e) {
      return e.message() == "Cannot save " + path +
                                ": there is not enough memory to keep the old file while it is written over"
                 ? 0
                 : 1;
    }
  });
  ASSERT_NE(code, 3) << "no bound on memory to be had";
  EXPECT_EQ(code, 0);
  EXPECT_EQ(readWholeFile(path), old);
}

// Another program cuts or grows the file while a save in place reads what
// it will write over: the read meets the end early, or the length is no
// longer the one read up to, and the save is refused in time, with nothing
// written over.
TEST(SaveInPlace, AFileCutOrGrownWhileItIsReadIsNotWrittenOver) {
  const std::vector<uint8_t> old = filled(64 << 10, 'o');
  std::vector<uint8_t> grown = old;
  grown.resize(grown.size() + (4 << 10));
  const struct {
    const char *what;
    bool beforeTheRead;
    std::vector<uint8_t> left;  // by the other program
  } cases[] = {
      {"cut before it is read", true, filled(1 << 10, 'o')},
      {"cut once it is read", false, filled(1 << 10, 'o')},
      {"grown once it is read", false, grown},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir dir;
    const QString path = dir.filePath("p.qm1");
    saveFileAtomic(path, old);
    struct stat file {};
    ASSERT_EQ(stat(QFile::encodeName(path).constData(), &file), 0);
    const int code = test::exitCodeInChild([&] {
      test::DiskCallWatch watch;
      test::makeNoFileBeside(watch);
      const auto otherProgram = [&] { truncate(QFile::encodeName(path).constData(), off_t(c.left.size())); };
      if (c.beforeTheRead) watch.before(test::DiskCall::Read, 1, otherProgram);
      else watch.after(test::DiskCall::Read, 1, otherProgram);
      try {
        saveFileAtomic(path, filled(4 << 10, 'n'));
        return 2;
      } catch (const EWriteError &) {
      }
      for (const test::DiskCallRecord &r : watch.calls())
        if (r.call == test::DiskCall::Write && r.inode == file.st_ino && r.device == file.st_dev) return 3;
      return 0;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(readWholeFile(path), c.left) << "as the other program left it";
  }
}

// A file mounted into a folder on a read-only mount (as containers mount a
// settings file): no file can be made beside it, but the file itself may be
// written, and is, in place.
TEST(SaveInPlace, AFileMountedIntoAReadOnlyFolderIsWritten) {
  QTemporaryDir dir;
  const QString folder = dir.filePath("etc"), source = dir.filePath("settings.ini");
  ASSERT_TRUE(QDir(dir.path()).mkdir("etc"));
  writeText(folder + "/app.ini", "image's");
  writeText(source, "old");
  const QByteArray f = QFile::encodeName(folder);
  const int code = test::exitCodeInChild([&] {
    if (!test::ownMounts() || mount(f.constData(), f.constData(), nullptr, MS_BIND, nullptr) != 0 ||
        mount(nullptr, f.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0 ||
        mount(QFile::encodeName(source).constData(), (f + "/app.ini").constData(), nullptr, MS_BIND, nullptr) != 0)
      return 3;
    try {
      saveFileAtomic(folder + "/app.ini", bytesOf("new"));
    } catch (...) {
      return 1;
    }
    return 0;
  });
  if (code == 3) GTEST_SKIP() << "no mount namespace to be had here (it takes root)";
  EXPECT_EQ(code, 0);
  EXPECT_EQ(readWholeFile(source), bytesOf("new"));
  EXPECT_EQ(entriesOf(folder), QStringList{"app.ini"});
}

}  // namespace
}  // namespace qm
