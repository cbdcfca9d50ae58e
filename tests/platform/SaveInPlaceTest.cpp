// A save written into the existing file (another user's file, a file
// mounted over another, one in a folder that takes no new file or lets no
// name go) is as safe as one that replaces the file: saves in place of one
// file take turns, a save the file could not take is refused before a byte
// is written over, and what a failing write wrote over is put back.
#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <future>
#include <linux/fs.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "platform/base/Exceptions.h"
#include "platform/io/FileIO.h"
#include "support/ChildProcess.h"
#include "support/DiskCalls.h"
#include "support/FileLimits.h"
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
  for (int i = 0; i < 2000 && !secondDone && !waitsForTheFile(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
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

// An image of an ext2 disk of 2 MB; mkfs.ext2 lies in /sbin, which a
// user's PATH may lack.
bool madeExt2(const QString &image) {
  for (const char *mkfs : {"mkfs.ext2", "/sbin/mkfs.ext2"}) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QString::fromLatin1(mkfs), {"-q", "-F", image, "2048"});
    if (p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0) return true;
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

// A save in place that the file could not take is refused before a byte is
// written over: beyond the process's file-size limit (whose signal would
// kill the program half-way through) and on a full disk, whether the file
// system makes room ahead or, as ext2, cannot. Each runs in a child, which
// is not to be killed; the same holds for a save that replaces the file.
TEST(SaveInPlace, ASaveTheFileCouldNotTakeIsRefusedBeforeAByteIsWrittenOver) {
  enum How { kReplacing, kInPlace, kThroughProc };
  const struct {
    const char *what;
    How how;
    bool limited;  // a file-size limit below the new length
    Disk disk;
    bool noRoomAhead;  // the file system is told to make no room ahead
  } cases[] = {
      {"a file-size limit below the new length", kInPlace, true, Disk::Own, false},
      {"a file-size limit, replacing the file", kReplacing, true, Disk::Own, false},
      {"a file-size limit, an open file reached through /proc", kThroughProc, true, Disk::Own, false},
      {"a full disk that makes room ahead", kInPlace, false, Disk::Memory, false},
      {"a full disk that cannot make room ahead", kInPlace, false, Disk::Memory, true},
      {"a full ext2 disk", kInPlace, false, Disk::Ext2, false},
  };
  const std::vector<uint8_t> old = filled(256 << 10, 'o'), bytes = filled(4 << 20, 'n');
  std::vector<std::string> skipped;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir dir;
    const QString folder = dir.filePath("disk"), image = dir.filePath("ext2.img");
    ASSERT_TRUE(QDir(dir.path()).mkdir("disk"));
    if (c.disk == Disk::Ext2 && !madeExt2(image)) {
      skipped.push_back(std::string(c.what) + ": no mkfs.ext2");
      continue;
    }
    const QString path = folder + "/p.qm1";
    const int ending = test::exitCodeInChild([&] {
      if (!mountSmallDisk(c.disk, folder, image)) return int(kNoDisk);
      saveFileAtomic(path, old);
      const Descriptor open(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
      struct stat file {};
      if (fstat(open.get(), &file) != 0) return int(kOldLost);
      const QString target = c.how == kThroughProc ? QString("/proc/self/fd/%1").arg(open.get()) : path;
      test::DiskCallWatch watch;
      if (c.how == kInPlace) test::makeNoFileBeside(watch);
      if (c.noRoomAhead) watch.fail(test::DiskCall::Allocate, test::DiskCallWatch::kEvery, EOPNOTSUPP);
      // The limit's signal keeps its default: it would end the child.
      std::optional<test::ScopedLimit> limit;
      if (c.limited) limit.emplace(RLIMIT_FSIZE, 1 << 20);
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

// Sets or clears a folder's append-only flag (chattr +a); false where the
// file system or the user cannot.
bool makeAppendOnly(const QString &folder, bool on) {
  const Descriptor fd(open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  int flags = 0;
  if (!fd.valid() || ioctl(fd.get(), FS_IOC_GETFLAGS, &flags) != 0) return false;
  flags = on ? flags | FS_APPEND_FL : flags & ~FS_APPEND_FL;
  return ioctl(fd.get(), FS_IOC_SETFLAGS, &flags) == 0;
}

// A folder that lets no name go (append-only) takes new names: its files
// are written in place, a new one is made unnamed and named, and where it
// could only be made under a temporary name, which could never be removed
// again, it is refused with nothing made.
TEST(SaveInPlace, AFolderThatLetsNoNameGoKeepsNoTemporary) {
  QTemporaryDir dir;
  const QString folder = dir.filePath("log");
  ASSERT_TRUE(QDir(dir.path()).mkdir("log"));
  writeText(folder + "/p.qm1", "old");
  struct stat before {};
  ASSERT_EQ(stat(QFile::encodeName(folder + "/p.qm1").constData(), &before), 0);
  if (!makeAppendOnly(folder, true)) GTEST_SKIP() << "no append-only folders here (they take root and ext4 or tmpfs)";
  const struct {
    const char *name;
    bool hidden;
    bool saved;
  } cases[] = {{"p.qm1", false, true}, {"p.qm1", true, true}, {"new.qm1", false, true}, {"other.qm1", true, false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.hidden ? ", under a hidden name" : ", unnamed"));
    const QString path = folder + "/" + c.name;
    test::DiskCallWatch watch;
    makeFilesThe(test::kWays[c.hidden ? 1 : 0], watch);
    try {
      saveFileAtomic(path, bytesOf(c.name));
      EXPECT_TRUE(c.saved);
      EXPECT_EQ(readWholeFile(path), bytesOf(c.name));
    } catch (const EFCreateError &e) {
      EXPECT_FALSE(c.saved);
      EXPECT_EQ(e.message(), "Cannot create file " + path);
    }
  }
  EXPECT_TRUE(makeAppendOnly(folder, false));
  EXPECT_EQ(entriesOf(folder), (QStringList{"new.qm1", "p.qm1"}));
  struct stat after {};
  ASSERT_EQ(stat(QFile::encodeName(folder + "/p.qm1").constData(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino) << "written in place";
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
