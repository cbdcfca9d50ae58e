#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <future>
#include <map>
#include <optional>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <thread>
#include <tuple>
#include <unistd.h>

#include "platform/base/Exceptions.h"
#include "platform/io/FileIO.h"
#include "platform/io/PendingFile.h"
#include "platform/io/FileSearch.h"
#include "platform/base/ProgramFolder.h"
#include "support/AccessLists.h"
#include "support/ChildProcess.h"
#include "support/DiskCalls.h"
#include "support/FileLimits.h"
#include "support/FileOpenWatch.h"
#include "support/FileTrees.h"
#include "support/QtPrinters.h"
#include "support/SavedFiles.h"

namespace qm {
namespace {

using test::accessList, test::kUserObj, test::kUser, test::kGroupObj, test::kMask, test::kOther, test::kNoId;

using test::bytesOf, test::entriesOf, test::kWays, test::makeFilesThe, test::Way, test::writeText;

TEST(FileIO, SaveThenReadGivesTheSameBytes) {
  QTemporaryDir dir;
  const QString path = dir.filePath("a.bin");
  const std::vector<uint8_t> bytes = {0, 1, 2, 255};
  saveFileAtomic(path, bytes);
  EXPECT_EQ(readWholeFile(path), bytes);
}

TEST(FileIO, SharedReadGivesTheFilesBytes) {
  QTemporaryDir dir;
  // Empty, small, and larger than one read buffer with an odd tail.
  for (const size_t size : {size_t(0), size_t(4), size_t(3 << 20) + 3}) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = uint8_t(i * 7 + i / 251);
    const QString path = dir.filePath(QString("f%1.bin").arg(size));
    saveFileAtomic(path, bytes);
    const SharedBytes read = readWholeFileShared(path);
    ASSERT_EQ(read.size, size);
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), read.span().begin())) << size;
  }
}

TEST(FileIO, FileBeyondTheLargestReadIsRefusedBeforeReading) {
  QTemporaryDir dir;
  const QString path = dir.filePath("big.bin");
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_TRUE(f.resize(kMaxFileBytes + 1));  // sparse: takes no disk
  }
  EXPECT_THROW(readWholeFile(path), EReadError);
  EXPECT_THROW(readWholeFileShared(path), EReadError);
}

// Both whole-file reads of `path`, each in a child with bounds on its
// time, so that a read that waits or loops fails the test: each must raise
// E with `message`.
template <class E>
void expectBothReadsRaise(const QString &path, const QString &message) {
  for (const auto &read : {std::function<void()>([&] { readWholeFile(path); }),
                           std::function<void()>([&] { readWholeFileShared(path); })}) {
    const int code = test::exitCodeInChild(
        [&] {
          try {
            read();
          } catch (const E &e) {
            return e.message() == message ? 0 : 2;
          }
          return 1;
        },
        {std::chrono::seconds(10), std::chrono::seconds(10)});
    EXPECT_EQ(code, 0) << path.toStdString();
  }
}

TEST(FileIO, OnlyRegularFilesAreRead) {
  // A FIFO would hold an open up until a writer came, and a device such as
  // /dev/zero never ends: neither is read, whatever its size says.
  QTemporaryDir dir;
  const QString fifo = dir.filePath("fifo");
  ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
  for (const QString &path : {fifo, dir.filePath("folder"), QStringLiteral("/dev/zero")})
    expectBothReadsRaise<EFOpenError>(path, "Cannot open file " + path);
}

TEST(FileIO, SharedReadRefusesFilesBeyondItsLimit) {
  QTemporaryDir dir;
  const QString path = dir.filePath("f.bin");
  saveFileAtomic(path, std::vector<uint8_t>(100, 7));
  EXPECT_EQ(readWholeFileShared(path, 100).size, 100u);
  EXPECT_THROW(readWholeFileShared(path, 99), EReadError);
}

TEST(FileIO, MissingFileRaisesCannotOpen) {
  QTemporaryDir dir;
  const QString path = dir.filePath("none.qm1");
  for (const auto &read : {std::function<void()>([&] { readWholeFile(path); }),
                           std::function<void()>([&] { readWholeFileShared(path); })}) {
    try {
      read();
      FAIL();
    } catch (const EFOpenError &e) {
      EXPECT_EQ(e.message(), "Cannot open file " + path);
    }
  }
}

TEST(FileIO, FailedSaveLeavesTheOldFileIntact) {
  struct Case {
    const char *what;
    size_t size;
  };
  // Small data fails when the save is committed, large data while it is written.
  const Case cases[] = {{"fails on commit", 64}, {"fails while writing", 256 * 1024}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir dir;
    const QString path = dir.filePath("p.qm1");
    writeText(path, "old");
    const std::vector<uint8_t> bytes(c.size, 'n');
    {
      test::ScopedFileSizeLimit limit(16);
      ASSERT_TRUE(limit.active());
      EXPECT_THROW(saveFileAtomic(path, bytes), EStreamError);
    }
    EXPECT_EQ(readWholeFile(path), (std::vector<uint8_t>{'o', 'l', 'd'}));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"p.qm1"})
        << "the temporary file is gone";
  }
}

TEST(FileIO, ReadingAsksForNoWriteAccess) {
  // The running program may be read by anyone but written by no one.
  const QString self = QCoreApplication::applicationFilePath();
  ASSERT_FALSE(QFile(self).open(QIODevice::ReadWrite));
  EXPECT_EQ(readWholeFile(self).size(), size_t(QFileInfo(self).size()));
}

TEST(FileIO, SaveIntoAMissingFolderRaisesCannotCreate) {
  QTemporaryDir dir;
  const QString path = dir.filePath("missing/p.qm1");
  try {
    saveFileAtomic(path, std::vector<uint8_t>{1});
    FAIL();
  } catch (const EFCreateError &e) {
    EXPECT_EQ(e.message(), "Cannot create file " + path);
  }
}

TEST(FileIO, SavingBelowAFolderNeverGoesThroughALink) {
  QTemporaryDir dir;
  const QString root = dir.filePath("root"), away = dir.filePath("away");
  ASSERT_TRUE(QDir().mkpath(root + "/sub"));
  ASSERT_TRUE(QDir().mkpath(away));
  writeText(away + "/kept", "kept");
  ASSERT_TRUE(QFile::link(away, root + "/linked"));
  ASSERT_TRUE(QFile::link(away + "/kept", root + "/sub/file"));
  const std::vector<uint8_t> bytes = {'n', 'e', 'w'};
  struct Case {
    QStringList names;
    bool written;
  } cases[] = {
      {{"plain"}, true},
      {{"sub", "plain"}, true},
      {{"sub", "plain"}, true},  // replaces what the case before wrote
      {{"linked", "plain"}, false},
      {{"sub", "file"}, false},
      {{"sub"}, false},  // a folder is not replaced by a file
      {{"missing", "plain"}, false},
      {{}, false},
  };
  for (const Case &c : cases) {
    const QString shown = c.names.join('/');
    try {
      saveFileBelow(root, c.names, bytes, shown);
      EXPECT_TRUE(c.written) << shown.toStdString();
      EXPECT_EQ(readWholeFile(root + "/" + shown), bytes);
    } catch (const EFCreateError &e) {
      EXPECT_FALSE(c.written) << shown.toStdString();
      EXPECT_EQ(e.message(), "Cannot create file " + shown);
    }
  }
  EXPECT_EQ(readWholeFile(away + "/kept"), (std::vector<uint8_t>{'k', 'e', 'p', 't'}));
  EXPECT_EQ(QDir(away).entryList(QDir::Files | QDir::Hidden), QStringList{"kept"});
  // No temporary file is left behind, whatever happened.
  EXPECT_EQ(QDir(root + "/sub").entryList(QDir::Files | QDir::Hidden | QDir::System), (QStringList{"file", "plain"}));
  EXPECT_EQ(QDir(root).entryList(QDir::Files | QDir::Hidden), QStringList{"plain"});
}

TEST(FileIO, SavingBelowAFolderKeepsAReplacedFilesPermissions) {
  QTemporaryDir dir;
  writeText(dir.filePath("f"), "old");
  const auto mode = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther;
  ASSERT_TRUE(QFile::setPermissions(dir.filePath("f"), mode));
  saveFileBelow(dir.path(), {"f"}, std::vector<uint8_t>{'x'}, "f");
  EXPECT_EQ(QFile::permissions(dir.filePath("f")) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser), mode);
  EXPECT_EQ(readWholeFile(dir.filePath("f")), std::vector<uint8_t>{'x'});
}

mode_t currentUmask() {
  const mode_t mask = umask(0);
  umask(mask);
  return mask;
}

// Once a save returns, a power cut must take none of it: the data is synced
// before the file takes its name (or a cut could leave the name on an empty
// file), and the folder after (or a cut could lose the name). The calls are
// the ones the process made. A file that replaces another is made private
// and stays so until it takes over the old one's permissions.
TEST(FileIO, ASaveSyncsItsDataThenNamesItThenSyncsItsFolder) {
  const std::vector<uint8_t> bytes = bytesOf("new");
  for (const Way &way : kWays) {
    SCOPED_TRACE(way.what);
    QTemporaryDir dir;
    const QString root = dir.path();
    ASSERT_TRUE(QDir(root).mkdir("sub"));
    writeText(root + "/old", "old");
    writeText(root + "/sub/old", "old");
    struct Case {
      const char *what;
      std::function<void()> save;
      QString file, folder;
      bool replaces;
    } cases[] = {
        {"a first save", [&] { saveFileAtomic(root + "/new", bytes); }, root + "/new", root, false},
        {"a save over a file", [&] { saveFileAtomic(root + "/old", bytes); }, root + "/old", root, true},
        {"a first save below a folder",
         [&] {
           saveFileBelow(root, {"sub", "new"}, bytes, "new");
         },
         root + "/sub/new", root + "/sub", false},
        {"a save over a file below a folder",
         [&] {
           saveFileBelow(root, {"sub", "old"}, bytes, "old");
         },
         root + "/sub/old", root + "/sub", true},
    };
    for (const Case &c : cases) {
      SCOPED_TRACE(c.what);
      test::DiskCallWatch watch;
      makeFilesThe(way, watch);
      c.save();
      const QString &f = c.folder;
      QStringList expected = way.hidden ? QStringList{"make unnamed in " + f + " failed", "make " + f + "/.qm-*.tmp"}
                                        : QStringList{"make unnamed in " + f};
      if (c.replaces) expected << "chmod " + c.file;
      expected << "sync " + c.file;
      if (!way.hidden) expected << (c.replaces ? "link " + f + "/.qm-*.tmp" : "link " + c.file);
      if (way.hidden || c.replaces) expected << "rename to " + c.file;
      expected << "sync " + f;
      EXPECT_EQ(watch.steps({c.file}), expected);
      for (const test::DiskCallRecord &call : watch.calls())
        if ((call.call == test::DiskCall::MakeUnnamed || call.call == test::DiskCall::MakeNamed) && !call.error) {
          EXPECT_EQ(call.mode, c.replaces ? mode_t(0600) : 0666 & ~currentUmask()) << "as it was made";
        }
      EXPECT_EQ(readWholeFile(c.file), bytes);
    }
    EXPECT_EQ(entriesOf(root), (QStringList{"new", "old", "sub"}));
  }
}

// A step that fails is reported, never taken for success, and leaves the
// old file as it was (but for a folder that cannot be synced once the file
// has its name) with no temporary beside it: a file written in place gets
// its old bytes and its old length back. What only says that the file
// system keeps no such thing (a FAT stick, no locks), that a signal broke
// in or cut a write short (NFS, FUSE), or that no file can be made beside
// the old one (an immutable folder: it is written in place), saves all the
// same.
TEST(FileIO, AFailedStepIsReportedAndKeepsTheOldFile) {
  using test::DiskCall;
  struct Failure {
    DiskCall call;
    int nth;
    int error;
    size_t cap = 0;  // where not 0, the call moves at most this many bytes instead
  };
  // The name cannot be replaced: the file is written in place.
  const Failure mounted{DiskCall::Rename, 1, EBUSY};
  const char *const longer = "a new text, longer than the old one";
  const struct {
    const char *what;
    std::vector<Failure> failures;
    const char *message;  // %1: the file; null: saved all the same
    bool oldKept;
    const char *bytes = "new";
  } cases[] = {
      {"a write on a full disk", {{DiskCall::Write, 1, ENOSPC}}, "Stream write error", true},
      {"the data's sync", {{DiskCall::SyncFile, 1, EIO}}, "Stream write error", true},
      {"the data's sync on a full disk", {{DiskCall::SyncFile, 1, ENOSPC}}, "Stream write error", true},
      {"reading the access list",
       {{DiskCall::GetAttribute, 1, EIO}},
       "Cannot save %1: its access list cannot be kept",
       true},
      {"the permissions", {{DiskCall::Chmod, 1, EIO}}, "Stream write error", true},
      {"the link of an unnamed file", {{DiskCall::Link, 1, EIO}}, "Cannot create file %1", true},
      {"the rename", {{DiskCall::Rename, 1, EIO}}, "Cannot create file %1", true},
      {"the folder's sync", {{DiskCall::SyncFolder, 1, EIO}}, "Stream write error", false},
      {"room in place on a full disk", {mounted, {DiskCall::Allocate, 1, ENOSPC}}, "Stream write error", true},
      {"the length in place", {mounted, {DiskCall::Truncate, 1, EIO}}, "Stream write error", true},
      {"the sync in place", {mounted, {DiskCall::SyncFile, 2, EIO}}, "Stream write error", true},
      {"a write in place", {mounted, {DiskCall::Write, 2, EIO}}, "Stream write error", true},
      {"reading the old file in place", {mounted, {DiskCall::Read, 1, EIO}}, "Stream write error", true},
      {"the sync in place, where the old file's data cannot be told from its holes",
       {mounted, {DiskCall::Seek, 1, EIO}, {DiskCall::SyncFile, 2, EIO}},
       "Stream write error",
       true},
      {"the sync in place, where the end of the old file's data cannot be told",
       {mounted, {DiskCall::Seek, 2, EIO}, {DiskCall::SyncFile, 2, EIO}},
       "Stream write error",
       true},
      {"a write in place on a full disk where no room is made ahead",
       {mounted, {DiskCall::Allocate, 1, EOPNOTSUPP}, {DiskCall::Write, 2, ENOSPC}},
       "Stream write error",
       true},
      {"a write broken by a signal", {{DiskCall::Write, 1, EINTR}}, nullptr, false},
      {"the data's sync broken by a signal", {{DiskCall::SyncFile, 1, EINTR}}, nullptr, false},
      {"a write in place broken by a signal", {mounted, {DiskCall::Write, 2, EINTR}}, nullptr, false},
      {"the sync in place broken by a signal", {mounted, {DiskCall::SyncFile, 2, EINTR}}, nullptr, false},
      {"no access lists (FAT)", {{DiskCall::GetAttribute, test::DiskCallWatch::kEvery, EOPNOTSUPP}}, nullptr, false},
      {"no modes (FAT for every user)", {{DiskCall::Chmod, 1, EPERM}}, nullptr, false},
      {"no modes at all", {{DiskCall::Chmod, 1, ENOTSUP}}, nullptr, false},
      {"a folder that keeps nothing to sync", {{DiskCall::SyncFolder, 1, EINVAL}}, nullptr, false},
      {"a file that keeps nothing to sync", {{DiskCall::SyncFile, 1, EINVAL}}, nullptr, false},
      {"a name that cannot be replaced", {mounted}, nullptr, false},
      {"no room made ahead in place", {mounted, {DiskCall::Allocate, 1, EOPNOTSUPP}}, nullptr, false},
      {"a write cut short", {{DiskCall::Write, 1, 0, 1}}, nullptr, false},
      {"a write in place cut short", {mounted, {DiskCall::Write, 2, 0, 1}}, nullptr, false},
      {"a file system without locks, in place",
       {mounted, {DiskCall::Lock, test::DiskCallWatch::kEvery, ENOLCK}},
       nullptr,
       false},
      {"no file to be made beside it, as in an immutable folder",
       {{DiskCall::MakeUnnamed, test::DiskCallWatch::kEvery, EPERM},
        {DiskCall::MakeNamed, test::DiskCallWatch::kEvery, EPERM}},
       nullptr,
       false},
      {"the length in place, growing the file",
       {mounted, {DiskCall::Truncate, 1, EIO}},
       "Stream write error",
       true,
       longer},
      {"the sync in place, growing the file",
       {mounted, {DiskCall::SyncFile, 2, EIO}},
       "Stream write error",
       true,
       longer},
      {"a write in place that fails half-way, growing the file",
       {mounted, {DiskCall::Write, 2, 0, 25}, {DiskCall::Write, 3, EIO}},
       "Stream write error",
       true,
       longer},
  };
  for (const Way &way : kWays) {
    for (const auto &c : cases) {
      if (way.hidden && c.failures[0].call == DiskCall::Link) continue;
      SCOPED_TRACE(std::string(c.what) + ", " + way.what);
      QTemporaryDir dir;
      const QString path = dir.filePath("p.qm1");
      writeText(path, "an old and longer text");
      test::DiskCallWatch watch;
      makeFilesThe(way, watch);
      for (const Failure &f : c.failures) {
        if (f.cap) watch.cap(f.call, f.nth, f.cap);
        else watch.fail(f.call, f.nth, f.error);
      }
      try {
        saveFileAtomic(path, bytesOf(c.bytes));
        EXPECT_FALSE(c.message) << "reported as saved";
      } catch (const EStreamError &e) {
        EXPECT_EQ(e.message(), QString::fromLatin1(c.message).replace("%1", path));
      }
      if (!c.message) {
        EXPECT_EQ(readWholeFile(path), bytesOf(c.bytes));
      } else if (c.oldKept) {
        EXPECT_EQ(readWholeFile(path), bytesOf("an old and longer text"));
      }
      EXPECT_EQ(entriesOf(dir.path()), QStringList{"p.qm1"});
    }
  }
}

// A file whose name cannot be replaced (a file mounted over another) is
// written in place: the same file, room made first, then cut to the
// length and synced.
TEST(FileIO, AFileWhoseNameCannotBeReplacedIsWrittenInPlace) {
  for (const Way &way : kWays) {
    SCOPED_TRACE(way.what);
    QTemporaryDir dir;
    const QString path = dir.filePath("p.qm1");
    writeText(path, "an older and longer text");
    struct stat before {};
    ASSERT_EQ(stat(QFile::encodeName(path).constData(), &before), 0);
    test::DiskCallWatch watch;
    makeFilesThe(way, watch);
    watch.fail(test::DiskCall::Rename, 1, EBUSY);
    saveFileAtomic(path, bytesOf("new"));
    const QStringList steps = watch.steps({path});
    ASSERT_GE(steps.size(), 4);
    EXPECT_EQ(steps.mid(steps.size() - 4),
              (QStringList{"rename to " + path + " failed", "allocate " + path, "truncate " + path, "sync " + path}));
    struct stat after {};
    ASSERT_EQ(stat(QFile::encodeName(path).constData(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the same file";
    EXPECT_EQ(readWholeFile(path), bytesOf("new"));
    EXPECT_EQ(entriesOf(dir.path()), QStringList{"p.qm1"});
  }
}

// Until the new file has the old one's owner and group, it is private:
// the access list and mode, which grant the owning group what they grant,
// come after, so no one gains access for a moment. Seen on both ways; a
// hidden temporary has a name anyone may look up meanwhile.
TEST(FileIO, ANewFileIsNeverWiderThanTheOneItReplaces) {
  if (geteuid() != 0) GTEST_SKIP() << "giving a file another owner takes root";
  QTemporaryDir dir;
  const QString path = dir.filePath("p.qm1");
  const QByteArray file = QFile::encodeName(path);
  constexpr uid_t owner = 4242;
  constexpr gid_t group = 4343;
  for (const Way &way : kWays) {
    SCOPED_TRACE(way.what);
    writeText(path, "old");
    ASSERT_EQ(chown(file.constData(), owner, group), 0);
    ASSERT_EQ(chmod(file.constData(), 0660), 0);
    const QByteArray list = accessList({{kUserObj, 6, kNoId},
                                        {kUser, 6, test::kListedUser},
                                        {kGroupObj, 6, kNoId},
                                        {kMask, 6, kNoId},
                                        {kOther, 0, kNoId}});
    const bool listed =
        setxattr(file.constData(), "system.posix_acl_access", list.constData(), size_t(list.size()), 0) == 0;
    test::DiskCallWatch watch;
    makeFilesThe(way, watch);
    saveFileAtomic(path, bytesOf("new"));
    int changes = 0;
    for (const test::DiskCallRecord &r : watch.calls()) {
      if (r.call != test::DiskCall::Chown && r.call != test::DiskCall::Chmod && r.call != test::DiskCall::SetAttribute)
        continue;
      ++changes;
      if (r.call == test::DiskCall::Chown) {
        EXPECT_EQ(r.mode & 077, 0u) << "private while its group is the saver's";
      } else {
        EXPECT_EQ(std::make_pair(r.owner, r.group), std::make_pair(owner, group)) << "owned as the old one first";
      }
    }
    EXPECT_EQ(changes, listed ? 3 : 2);
    struct stat now {};
    ASSERT_EQ(stat(file.constData(), &now), 0);
    EXPECT_EQ(std::make_tuple(now.st_uid, now.st_gid, now.st_mode & 07777), std::make_tuple(owner, group, 0660u));
  }
}

// A hidden temporary that another save's clean-up holds the moment it is
// made is not used, and not left behind either.
TEST(FileIO, ATemporaryGivenUpIsNotLeftBehind) {
  QTemporaryDir dir;
  const QString path = dir.filePath("p.qm1");
  test::DiskCallWatch watch;
  makeFilesThe(kWays[1], watch);
  watch.fail(test::DiskCall::Lock, 1, EWOULDBLOCK);
  saveFileAtomic(path, bytesOf("new"));
  EXPECT_EQ(watch.steps().filter(QRegularExpression("^make .*qm-")).size(), 2) << "made again under another name";
  EXPECT_EQ(readWholeFile(path), bytesOf("new"));
  EXPECT_EQ(entriesOf(dir.path()), QStringList{"p.qm1"});
}

// A new name that another file takes while the save writes is never linked
// or renamed over: the save judges the name afresh, as it would have judged
// that file from the start. One made read-only meanwhile is left as it is;
// one the user may write is replaced, keeping its mode. Seen on both ways,
// as a save and as a publish.
TEST(FileIO, ANameTakenMeanwhileIsJudgedAfresh) {
  const struct {
    const char *what;
    std::function<void(const QString &root)> save;
  } saves[] = {
      {"a save", [](const QString &root) { saveFileAtomic(root + "/p.qm1", bytesOf("mine")); }},
      {"a publish", [](const QString &root) { saveFileBelow(root, {"p.qm1"}, bytesOf("mine"), root + "/p.qm1"); }},
  };
  const struct {
    const char *what;
    mode_t mode;
    bool replaced;
  } takers[] = {
      {"a file made read-only", 0444, false},
      {"a file the user may write", 0640, true},
  };
  for (const Way &way : kWays) {
    for (const auto &save : saves) {
      for (const auto &taker : takers) {
        SCOPED_TRACE(std::string(save.what) + ", " + way.what + ", " + taker.what);
        QTemporaryDir dir;
        const QString path = dir.filePath("p.qm1");
        test::DiskCallWatch watch;
        makeFilesThe(way, watch);
        watch.before(way.hidden ? test::DiskCall::Rename : test::DiskCall::Link, 1, [&] {
          writeText(path, "theirs");
          chmod(QFile::encodeName(path).constData(), taker.mode);
        });
        try {
          save.save(dir.path());
          EXPECT_TRUE(taker.replaced) << "saved over the file that took the name";
        } catch (const EFCreateError &e) {
          EXPECT_FALSE(taker.replaced) << "refused";
          EXPECT_EQ(e.message(), "Cannot create file " + path);
        }
        EXPECT_EQ(readWholeFile(path), bytesOf(taker.replaced ? "mine" : "theirs"));
        struct stat st {};
        ASSERT_EQ(stat(QFile::encodeName(path).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, taker.mode);
        EXPECT_EQ(entriesOf(dir.path()), QStringList{"p.qm1"});
      }
    }
  }
}

// A run of saves syncs each folder it wrote into once, when it ends, and
// holds no more than a bounded number of folders open meanwhile.
TEST(FileIO, ARunOfSavesSyncsEachFolderOnceAtItsEnd) {
  QTemporaryDir dir;
  const QString root = dir.path();
  ASSERT_TRUE(QDir(root).mkdir("a"));
  {
    test::DiskCallWatch watch;
    FolderSyncs later;
    for (const QStringList &names : {QStringList{"x"}, {"a", "x"}, {"y"}, {"a", "y"}})
      saveFileBelow(root, names, std::vector<uint8_t>{1}, names.join('/'), &later);
    // A folder taken by its name is the same folder.
    later.add(root + "/a/");
    EXPECT_EQ(watch.steps().filter(QRegularExpression("^sync /.*[^xy]$")), QStringList{});
    later.syncAll();
    const QStringList steps = watch.steps({root + "/x", root + "/y", root + "/a/x", root + "/a/y"});
    EXPECT_EQ(steps.mid(steps.size() - 2), (QStringList{"sync " + root, "sync " + root + "/a"}));
    EXPECT_EQ(steps.filter(QRegularExpression("^sync " + QRegularExpression::escape(root) + "(/a)?$")).size(), 2);
  }
  // More folders than a run holds open, under a descriptor limit that the
  // run would pass if it held them all: every folder synced once all the same.
  const int folders = int(FolderSyncs::kMaxHeld) + 60;
  for (int i = 0; i < folders; ++i) ASSERT_TRUE(QDir(root).mkdir(QString("many%1").arg(i)));
  const int open = test::openDescriptorCount();
  test::DiskCallWatch watch;
  {
    test::ScopedDescriptorLimit limit(open, int(FolderSyncs::kMaxHeld) + 16);
    ASSERT_TRUE(limit.active());
    FolderSyncs later;
    for (int i = 0; i < folders; ++i) {
      const QString name = QString("many%1").arg(i);
      saveFileBelow(root, {name, "f"}, std::vector<uint8_t>{2}, name, &later);
    }
    later.syncAll();
  }
  QSet<QString> synced;
  int syncs = 0;
  for (const test::DiskCallRecord &call : watch.calls())
    if (call.call == test::DiskCall::SyncFolder) {
      synced.insert(call.folder);
      ++syncs;
    }
  EXPECT_EQ(syncs, folders);
  EXPECT_EQ(synced.size(), folders);
  EXPECT_EQ(test::openDescriptorCount(), open) << "every descriptor given back";
}

// Saves give back every descriptor they take, on either way.
TEST(FileIO, SavesGiveBackTheirDescriptors) {
  for (const Way &way : kWays) {
    SCOPED_TRACE(way.what);
    QTemporaryDir dir;
    test::DiskCallWatch watch;
    makeFilesThe(way, watch);
    const int open = test::openDescriptorCount();
    for (int i = 0; i < 50; ++i) saveFileAtomic(dir.filePath(QString("f%1").arg(i % 5)), std::vector<uint8_t>(10, 1));
    EXPECT_EQ(test::openDescriptorCount(), open);
  }
}

// Saving through a link saves the file it names; the link stays a link.
TEST(FileIO, ASaveThroughALinkReplacesTheFileItNames) {
  QTemporaryDir dir;
  ASSERT_TRUE(QDir(dir.path()).mkdir("real"));
  writeText(dir.filePath("real/p.qm1"), "old");
  ASSERT_TRUE(QFile::link(dir.filePath("real/p.qm1"), dir.filePath("p.qm1")));
  ASSERT_TRUE(QFile::link(dir.filePath("p.qm1"), dir.filePath("again.qm1")));
  const std::vector<uint8_t> bytes = {'n', 'e', 'w'};
  saveFileAtomic(dir.filePath("again.qm1"), bytes);
  EXPECT_EQ(readWholeFile(dir.filePath("real/p.qm1")), bytes);
  EXPECT_TRUE(QFileInfo(dir.filePath("p.qm1")).isSymLink());
  EXPECT_TRUE(QFileInfo(dir.filePath("again.qm1")).isSymLink());
  EXPECT_EQ(QDir(dir.filePath("real")).entryList(QDir::Files | QDir::Hidden), QStringList{"p.qm1"});
}

// Saving through links writes the file that opening the path reaches, the
// links followed as the system follows them and names kept as bytes; a
// dangling link makes the file it names; a loop is refused with nothing
// written. The links stay links.
TEST(FileIO, ASaveThroughLinksWritesTheFileTheSystemOpens) {
  QTemporaryDir dir;
  const QByteArray root = QFile::encodeName(dir.path()) + '/';
  const auto at = [&](const char *name) { return root + name; };
  ASSERT_EQ(mkdir(at("real"), 0755), 0);
  ASSERT_EQ(mkdir(at("real/sub"), 0755), 0);
  writeText(QFile::decodeName(at("real/target.qm1")), "NAMED");
  writeText(QFile::decodeName(at("target.qm1")), "UNRELATED");
  {
    const Descriptor fd(::open(at("n\377.qm1"), O_WRONLY | O_CREAT | O_EXCL, 0644));
    ASSERT_TRUE(fd.valid());
    ASSERT_EQ(::write(fd.get(), "ODD", 3), 3);
  }
  const struct {
    const char *link, *target;
  } links[] = {
      {"alias", "real/sub"},
      {"real/sub/link.qm1", "../target.qm1"},  // .. of the folder the link is in
      {"odd.qm1", "n\377.qm1"},
      {"chain.qm1", "alias/link.qm1"},
      {"dangling.qm1", "alias/../made.qm1"},
      {"loop-a", "loop-b"},
      {"loop-b", "loop-a"},
  };
  for (const auto &l : links) ASSERT_EQ(symlink(l.target, at(l.link)), 0) << l.link;
  const QByteArray absolute = at("real/target.qm1");
  ASSERT_EQ(symlink(absolute.constData(), at("absolute.qm1")), 0);
  const struct {
    const char *path;
    const char *written;  // null: refused
  } cases[] = {
      {"alias/link.qm1", "real/target.qm1"},
      {"odd.qm1", "n\377.qm1"},
      {"chain.qm1", "real/target.qm1"},
      {"absolute.qm1", "real/target.qm1"},
      {"dangling.qm1", "real/made.qm1"},
      {"loop-a", nullptr},
      {"real/new.qm1/", nullptr},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.path);
    const QString path = QFile::decodeName(at(c.path));
    // What opening the path reaches, by the kernel, is what the table says.
    struct stat reached {
    }, named{};
    if (c.written && ::stat(at(c.written), &named) == 0) {
      ASSERT_EQ(::stat(at(c.path), &reached), 0);
      ASSERT_EQ(reached.st_ino, named.st_ino);
    }
    std::map<QByteArray, QByteArray> tree = test::treeBytes(root);
    const std::vector<uint8_t> bytes = bytesOf(c.path);
    try {
      saveFileAtomic(path, bytes);
      ASSERT_TRUE(c.written) << "saved";
      tree[c.written] = QByteArray(c.path);
    } catch (const EFCreateError &e) {
      EXPECT_FALSE(c.written);
      EXPECT_EQ(e.message(), "Cannot create file " + path);
    }
    EXPECT_EQ(test::treeBytes(root), tree);
    if (c.written) {
      EXPECT_EQ(readWholeFile(path), bytes) << "opening the path reads what was saved";
    }
  }
  // A name that is not UTF-8 is not one QTemporaryDir can remove.
  ::unlink(at("n\377.qm1"));
}

// A replaced file keeps what the user gave it: a site shared through a
// group stays readable to it.
TEST(FileIO, AReplacedFileKeepsItsOwnerGroupAndPermissions) {
  QTemporaryDir dir;
  uid_t owner = geteuid();
  gid_t group = getegid();
  if (geteuid() == 0) {
    owner = 4242;
    group = 4343;
  } else {
    // A user may give a file only a group the user belongs to.
    std::vector<gid_t> groups(size_t(std::max(getgroups(0, nullptr), 0)));
    groups.resize(size_t(std::max(getgroups(int(groups.size()), groups.data()), 0)));
    const auto other = std::find_if(groups.begin(), groups.end(), [](gid_t g) { return g != getegid(); });
    if (other == groups.end()) GTEST_SKIP() << "no second group to give a file";
    group = *other;
  }
  const mode_t mode = 0640;
  const std::vector<uint8_t> bytes = {'n'};
  for (const bool below : {false, true}) {
    SCOPED_TRACE(below ? "below a folder" : "by path");
    const QString path = dir.filePath("f");
    writeText(path, "old");
    const QByteArray name = QFile::encodeName(path);
    ASSERT_EQ(chown(name.constData(), owner, group), 0);
    ASSERT_EQ(chmod(name.constData(), mode), 0);
    if (below) saveFileBelow(dir.path(), {"f"}, bytes, "f");
    else saveFileAtomic(path, bytes);
    struct stat st {};
    ASSERT_EQ(stat(name.constData(), &st), 0);
    EXPECT_EQ(st.st_uid, owner);
    EXPECT_EQ(st.st_gid, group);
    EXPECT_EQ(st.st_mode & 07777, mode);
    EXPECT_EQ(readWholeFile(path), bytes);
  }
}

// A file the user made read-only, or no regular file at all, is not
// replaced, even by root.
TEST(FileIO, AReadOnlyFileOrOneThatIsNoRegularFileIsNotReplaced) {
  QTemporaryDir dir;
  writeText(dir.filePath("locked"), "old");
  ASSERT_TRUE(QFile::setPermissions(dir.filePath("locked"), QFileDevice::ReadOwner | QFileDevice::ReadOther));
  ASSERT_EQ(mkfifo(QFile::encodeName(dir.filePath("fifo")).constData(), 0600), 0);
  ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
  QStringList names{"fifo", "folder", "locked"};
  // A device is refused before anything opens it (opening one may act: a
  // tape rewinds); making one takes root.
  if (mknod(QFile::encodeName(dir.filePath("device")).constData(), S_IFCHR | 0666, makedev(1, 3)) == 0)
    names.prepend("device");
  test::FileOpenWatch fifo(dir.filePath("fifo"));
  std::optional<test::FileOpenWatch> device;
  if (names.contains("device")) device.emplace(dir.filePath("device"));
  for (const QString &name : names) {
    for (const bool below : {false, true}) {
      SCOPED_TRACE(name.toStdString() + (below ? " below a folder" : " by path"));
      const QString path = dir.filePath(name);
      try {
        if (below) saveFileBelow(dir.path(), {name}, std::vector<uint8_t>{'n'}, path);
        else saveFileAtomic(path, std::vector<uint8_t>{'n'});
        ADD_FAILURE() << "replaced";
      } catch (const EFCreateError &e) {
        EXPECT_EQ(e.message(), "Cannot create file " + path);
      }
    }
  }
  EXPECT_EQ(readWholeFile(dir.filePath("locked")), (std::vector<uint8_t>{'o', 'l', 'd'}));
  struct stat st {};
  ASSERT_EQ(lstat(QFile::encodeName(dir.filePath("fifo")).constData(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_EQ(fifo.seen().opened, 0);
  if (device) {
    EXPECT_EQ(device->seen().opened, 0);
  }
  EXPECT_EQ(entriesOf(dir.path()), names);
}

// A file this user may not write is not replaced, although its mode lets
// someone write it and the folder would let this user replace it.
TEST(FileIO, AFileTheUserMayNotWriteIsNotReplaced) {
  if (geteuid() != 0) GTEST_SKIP() << "making a file of another user takes root";
  QTemporaryDir dir;
  ASSERT_EQ(chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
  const struct {
    const char *name;
    mode_t mode;
    bool replaced;
  } cases[] = {{"owners.qm1", 0644, false}, {"groups.qm1", 0664, false}, {"everyones.qm1", 0666, true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = dir.filePath(QString::fromLatin1(c.name));
    writeText(path, "old");
    ASSERT_EQ(chmod(QFile::encodeName(path).constData(), c.mode), 0);
    const int code = test::exitCodeInChild([&] {
      if (!test::becomeNobody()) return 3;
      try {
        saveFileAtomic(path, bytesOf("new"));
        return 0;
      } catch (const EFCreateError &e) {
        return e.message() == "Cannot create file " + path ? 1 : 2;
      }
    });
    EXPECT_EQ(code, c.replaced ? 0 : 1);
    EXPECT_EQ(readWholeFile(path), bytesOf(c.replaced ? "new" : "old"));
  }
  EXPECT_EQ(entriesOf(dir.path()), (QStringList{"everyones.qm1", "groups.qm1", "owners.qm1"}));
}

// A folder the user may write but not list (0733) cannot be opened to be
// synced: the save makes its name last by syncing the file system.
TEST(FileIO, AFolderTheUserMayNotListIsMadeToLastThroughItsFileSystem) {
  if (geteuid() != 0) GTEST_SKIP() << "a folder the user may not list takes another user";
  QTemporaryDir dir;
  ASSERT_EQ(chmod(QFile::encodeName(dir.path()).constData(), 0733), 0);
  const QString path = dir.filePath("p.qm1");
  const int code = test::exitCodeInChild([&] {
    if (!test::becomeNobody()) return 3;
    test::DiskCallWatch watch;
    saveFileAtomic(path, bytesOf("new"));
    const QStringList steps = watch.steps({path});
    return steps.size() >= 2 &&
                   steps.mid(steps.size() - 2) == QStringList{"link " + path, "sync file system of " + path}
               ? 0
               : 1;
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(readWholeFile(path), bytesOf("new"));
}

// Where /proc is missing (some sandboxes have none), an unnamed file could
// never be named: the save uses a hidden temporary from the start.
TEST(FileIO, ASaveWorksWithoutProc) {
  if (geteuid() != 0) GTEST_SKIP() << "a mount namespace without /proc takes root";
  QTemporaryDir dir;
  const QString path = dir.filePath("p.qm1");
  const int code = test::exitCodeInChild([&] {
    if (!test::ownMountsWithoutProc()) return 3;
    if (access("/proc/self/fd", F_OK) == 0) return 4;
    saveFileAtomic(path, bytesOf("first"));
    saveFileAtomic(path, bytesOf("second"));
    return readWholeFile(path) == bytesOf("second") ? 0 : 5;
  });
  if (code == 3) GTEST_SKIP() << "no mount namespace to be had here";
  EXPECT_EQ(code, 0);
  EXPECT_EQ(readWholeFile(path), bytesOf("second"));
  EXPECT_EQ(entriesOf(dir.path()), QStringList{"p.qm1"});
}

QStringList temporariesIn(const QString &folder) {
  return QDir(folder).entryList({".qm-*.tmp"}, QDir::Files | QDir::Hidden);
}

// A save stopped before its rename leaves its temporary, which the next
// save of the file removes; a save held up there keeps its own whatever
// other saves, and the clean-up a publish runs, do in the folder meanwhile.
TEST(FileIO, AStoppedSavesTemporaryGoesWithTheNextSaveButARunningOnesStays) {
  for (const Way &way : kWays) {
    SCOPED_TRACE(way.what);
    QTemporaryDir dir;
    const QString a = dir.filePath("a.qm1"), b = dir.filePath("b.qm1");
    writeText(a, "old");
    writeText(b, "old");
    // 1. Killed right before the rename.
    const int code = test::exitCodeInChild([&] {
      test::DiskCallWatch watch;
      makeFilesThe(way, watch);
      watch.before(test::DiskCall::Rename, 1, [] { _exit(42); });
      saveFileAtomic(a, bytesOf("killed"));
      return 0;
    });
    ASSERT_EQ(code, 42);
    EXPECT_EQ(temporariesIn(dir.path()).size(), 1);
    EXPECT_EQ(readWholeFile(a), bytesOf("old"));
    saveFileAtomic(a, bytesOf("next"));
    EXPECT_EQ(temporariesIn(dir.path()), QStringList{});
    EXPECT_EQ(readWholeFile(a), bytesOf("next"));
    // 2. Held up at the rename.
    std::promise<void> reached, go;
    std::shared_future<void> going = go.get_future().share();
    test::DiskCallWatch watch;
    makeFilesThe(way, watch);
    watch.before(test::DiskCall::Rename, 1, [&] {
      reached.set_value();
      going.wait();
    });
    QString slowError;
    std::thread slow([&] {
      try {
        saveFileAtomic(a, bytesOf("slow"));
      } catch (const Exception &e) {
        slowError = e.message();
      }
    });
    reached.get_future().wait();
    EXPECT_EQ(temporariesIn(dir.path()).size(), 1);
    saveFileAtomic(b, bytesOf("quick"));
    removeSaveTemporaries(dir.path(), {});
    EXPECT_EQ(temporariesIn(dir.path()).size(), 1) << "the held save's temporary stays";
    go.set_value();
    slow.join();
    EXPECT_EQ(slowError, "");
    EXPECT_EQ(readWholeFile(a), bytesOf("slow"));
    EXPECT_EQ(readWholeFile(b), bytesOf("quick"));
    EXPECT_EQ(entriesOf(dir.path()), (QStringList{"a.qm1", "b.qm1"}));
  }
}

// Where the file system has no locks, the clean-up cannot tell a running
// save's temporary from a stopped one's, so it removes none: a save held up
// at its rename keeps its own through another save into the folder and a
// publish's clean-up of it.
TEST(FileIO, WithoutLocksTheCleanUpRemovesNoTemporary) {
  for (const int lockError : {ENOLCK, EOPNOTSUPP}) {
    for (const Way &way : kWays) {
      SCOPED_TRACE(std::string(strerror(lockError)) + ", " + way.what);
      QTemporaryDir dir;
      const QString a = dir.filePath("a.qm1"), b = dir.filePath("b.qm1");
      writeText(a, "old");
      test::DiskCallWatch watch;
      makeFilesThe(way, watch);
      watch.fail(test::DiskCall::Lock, test::DiskCallWatch::kEvery, lockError);
      QStringList meanwhile;
      watch.before(test::DiskCall::Rename, 1, [&] {
        EXPECT_EQ(temporariesIn(dir.path()).size(), 1);
        saveFileAtomic(b, bytesOf("other"));
        removeSaveTemporaries(dir.path(), {});
        meanwhile = temporariesIn(dir.path());
      });
      QString error;
      try {
        saveFileAtomic(a, bytesOf("held"));
      } catch (const Exception &e) {
        error = e.message();
      }
      EXPECT_EQ(error.toStdString(), "");
      EXPECT_EQ(meanwhile.size(), 1) << "the held save's temporary stays";
      EXPECT_EQ(readWholeFile(a), bytesOf("held"));
      EXPECT_EQ(readWholeFile(b), bytesOf("other"));
      EXPECT_EQ(entriesOf(dir.path()), (QStringList{"a.qm1", "b.qm1"}));
    }
  }
}

std::optional<QByteArray> attributeOf(const QString &path, const char *name) {
  const QByteArray file = QFile::encodeName(path);
  char value[4096];
  const ssize_t n = getxattr(file.constData(), name, value, sizeof value);
  if (n < 0) return std::nullopt;
  return QByteArray(value, qsizetype(n));
}

// getfacl's own reading, where it is installed.
QString getfacl(const QString &path) {
  QProcess p;
  p.start("getfacl", {"-n", path});
  if (!test::finished(p) || p.exitCode() != 0) return {};
  return QString::fromLocal8Bit(p.readAllStandardOutput());
}

// A replaced file keeps who may read and write it: its access list (the
// mode's group bits are the list's mask, so the mode alone would give the
// group what the list gave another user) and its user attributes. A list
// that a file took from its folder's default one is not added where the
// replaced file had none. A file whose list cannot be kept is not replaced.
TEST(FileIO, AReplacedFileKeepsItsAccessListAndAttributes) {
  QTemporaryDir dir;
  const QString path = dir.filePath("shared.qm1");
  const QByteArray file = QFile::encodeName(path);
  writeText(path, "old");
  ASSERT_EQ(chmod(file.constData(), 0640), 0);
  const QByteArray list = accessList({{kUserObj, 6, kNoId},
                                      {kUser, 6, test::kListedUser},
                                      {kGroupObj, 4, kNoId},
                                      {kMask, 6, kNoId},
                                      {kOther, 0, kNoId}});
  if (setxattr(file.constData(), "system.posix_acl_access", list.constData(), size_t(list.size()), 0) != 0)
    GTEST_SKIP() << "the test folder's file system holds no access lists";
  ASSERT_EQ(setxattr(file.constData(), "user.note", "keep", 4, 0), 0);
  struct stat before {};
  ASSERT_EQ(stat(file.constData(), &before), 0);
  const QString shownBefore = getfacl(path);
  for (const Way &way : kWays) {
    SCOPED_TRACE(way.what);
    test::DiskCallWatch watch;
    makeFilesThe(way, watch);
    saveFileAtomic(path, bytesOf(way.what));
    EXPECT_EQ(attributeOf(path, "system.posix_acl_access"), list);
    EXPECT_EQ(attributeOf(path, "user.note"), QByteArray("keep"));
    struct stat after {};
    ASSERT_EQ(stat(file.constData(), &after), 0);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(getfacl(path), shownBefore);
    EXPECT_EQ(readWholeFile(path), bytesOf(way.what));
  }

  // A folder whose default list gives another user everything.
  ASSERT_TRUE(QDir(dir.path()).mkdir("inherits"));
  const QByteArray folderDefault = accessList({{kUserObj, 7, kNoId},
                                               {kUser, 7, test::kListedUser},
                                               {kGroupObj, 5, kNoId},
                                               {kMask, 7, kNoId},
                                               {kOther, 5, kNoId}});
  ASSERT_EQ(setxattr(QFile::encodeName(dir.filePath("inherits")).constData(), "system.posix_acl_default",
                     folderDefault.constData(), size_t(folderDefault.size()), 0),
            0);
  // A list the new file took from there goes, where the replaced file had
  // none; a new file without one has nothing to lose, so a file system
  // that refuses every removal (FAT in user space) stops no save of it,
  // but stops one whose new file would keep the folder's list.
  const struct {
    const char *what;
    const char *name;
    bool removalsRefused;
    bool saved;
  } withoutLists[] = {
      {"in a folder with a default list", "inherits/plain.qm1", false, true},
      {"in a folder with a default list, every removal refused", "inherits/refused.qm1", true, false},
      {"in a plain folder, every removal refused", "plain.qm1", true, true},
  };
  for (const auto &row : withoutLists) {
    SCOPED_TRACE(row.what);
    const QString plain = dir.filePath(row.name);
    writeText(plain, "old");
    ASSERT_TRUE(removexattr(QFile::encodeName(plain).constData(), "system.posix_acl_access") == 0 || errno == ENODATA);
    ASSERT_EQ(chmod(QFile::encodeName(plain).constData(), 0600), 0);
    {
      test::DiskCallWatch watch;
      if (row.removalsRefused) watch.fail(test::DiskCall::RemoveAttribute, test::DiskCallWatch::kEvery, EPERM);
      try {
        saveFileAtomic(plain, bytesOf("new"));
        EXPECT_TRUE(row.saved) << "saved with the folder's list";
      } catch (const EAccessListError &e) {
        EXPECT_FALSE(row.saved) << e.message().toStdString();
      }
    }
    EXPECT_EQ(readWholeFile(plain), bytesOf(row.saved ? "new" : "old"));
    EXPECT_EQ(attributeOf(plain, "system.posix_acl_access"), std::nullopt);
    struct stat plainNow {};
    ASSERT_EQ(stat(QFile::encodeName(plain).constData(), &plainNow), 0);
    EXPECT_EQ(plainNow.st_mode & 07777, 0600u);
    if (geteuid() == 0) {
      EXPECT_EQ(test::readingAs(test::kListedUser, test::kListedUser, {}, QFile::encodeName(plain).constData()),
                test::Reading::Refused)
          << "the user the folder's list names may not read it";
    }
  }

  // Where the new file takes no attributes: the list stops the save, a
  // user attribute alone does not.
  const QString noted = dir.filePath("noted.qm1");
  writeText(noted, "old");
  ASSERT_EQ(setxattr(QFile::encodeName(noted).constData(), "user.note", "drop", 4, 0), 0);
  test::DiskCallWatch watch;
  watch.fail(test::DiskCall::SetAttribute, test::DiskCallWatch::kEvery, EOPNOTSUPP);
  try {
    saveFileAtomic(path, bytesOf("wider"));
    ADD_FAILURE() << "saved without its access list";
  } catch (const EAccessListError &e) {
    EXPECT_EQ(e.message(), "Cannot save " + path + ": its access list cannot be kept");
  }
  EXPECT_EQ(readWholeFile(path), bytesOf(kWays[1].what));
  EXPECT_EQ(attributeOf(path, "system.posix_acl_access"), list);
  saveFileAtomic(noted, bytesOf("new"));
  EXPECT_EQ(readWholeFile(noted), bytesOf("new"));
  EXPECT_EQ(entriesOf(dir.path()), (QStringList{"inherits", "noted.qm1", "plain.qm1", "shared.qm1"}));
}

// A save's temporary has exactly 13 digits, a name no person picks by
// chance; names that only look like one are a user's and stay through a
// save into their folder and a publish's clean-up of it.
TEST(FileIO, OnlyTheSavesOwnTemporariesAreRemoved) {
  const struct {
    const char *name;
    bool temporary;
  } names[] = {
      {".qm-0000000000000.tmp", true},
      {".qm-3w5e11264sgsf.tmp", true},
      {".qm-3w5e11264sgsfx.tmp", false},
      {".qm-w5e11264sgsf.tmp", false},
      {".qm-0.tmp", false},
      {".qm-abc.tmp", false},
      {".qm-todo.tmp", false},
      {".qm-.tmp", false},
      {".qm-ABC0000000000.tmp", false},
      {"qm-abc.tmp", false},
      {".qm-abc.tmp.htm", false},
      {".qm-a-b0000000000.tmp", false},
      {".qm-0000000000000.TMP", false},
      {"Home.gif", false},
  };
  QTemporaryDir dir;
  const QString site = dir.filePath("site");
  ASSERT_TRUE(QDir(dir.path()).mkdir("site"));
  QStringList kept;
  for (const auto &n : names) {
    EXPECT_EQ(isSaveTemporaryName(QByteArray(n.name)), n.temporary) << n.name;
    writeText(site + "/" + QString::fromLatin1(n.name), "x");
    if (!n.temporary) kept << QString::fromLatin1(n.name);
  }
  // Only regular files go, and nothing else is even opened: a folder, a
  // link or a FIFO of that form is no save's.
  ASSERT_TRUE(QDir(site).mkdir(".qm-dir0000000000.tmp"));
  ASSERT_TRUE(QFile::link(site + "/Home.gif", site + "/.qm-link000000000.tmp"));
  ASSERT_EQ(mkfifo(QFile::encodeName(site + "/.qm-fifo000000000.tmp").constData(), 0600), 0);
  kept << ".qm-dir0000000000.tmp"
       << ".qm-link000000000.tmp"
       << ".qm-fifo000000000.tmp"
       << "p.qm1";
  kept.sort();
  test::FileOpenWatch fifo(site + "/.qm-fifo000000000.tmp");
  ASSERT_TRUE(fifo.active());
  // Through a link to the folder, nothing is removed.
  ASSERT_TRUE(QFile::link(site, dir.filePath("linked")));
  removeSaveTemporaries(dir.path(), {"linked"});
  EXPECT_EQ(entriesOf(site).size(), qsizetype(std::size(names)) + 3);
  const auto left = [&] {
    QStringList entries = entriesOf(site);
    entries.sort();
    return entries;
  };
  saveFileAtomic(site + "/p.qm1", bytesOf("saved"));
  EXPECT_EQ(left(), kept) << "after a save";
  removeSaveTemporaries(dir.path(), {"site"});
  EXPECT_EQ(left(), kept) << "after a publish's clean-up";
  EXPECT_EQ(fifo.seen().opened, 0);
}

// A regular file that ends before the size it states (one under /sys says
// 4,096 bytes and holds a few; one shrunk while it is read) is a read
// error, not a read that waits for the rest.
TEST(FileIO, AFileThatEndsBeforeItsStatedSizeIsAReadError) {
  QString shortFile;
  for (const char *candidate : {"/sys/kernel/mm/transparent_hugepage/enabled", "/sys/kernel/uevent_helper",
                                "/sys/devices/system/cpu/online", "/sys/power/state", "/sys/kernel/profiling"}) {
    struct stat st {};
    if (stat(candidate, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 4096 && access(candidate, R_OK) == 0) {
      shortFile = QString::fromLatin1(candidate);
      break;
    }
  }
  if (shortFile.isEmpty()) GTEST_SKIP() << "no file under /sys that states more than it holds";
  expectBothReadsRaise<EReadError>(shortFile, "Stream read error");
}

TEST(FileSearch, ListsRegularVisibleFilesInByteOrder) {
  QTemporaryDir dir;
  for (const char *n : {"b.qmp", "B.qmp", "a.qmp", ".hidden.qmp", "_x", "~y"}) writeText(dir.filePath(n), "x");
  ASSERT_TRUE(QDir(dir.path()).mkdir("dir.qmp"));
  EXPECT_EQ(listFiles(dir.path()), (QStringList{"B.qmp", "_x", "a.qmp", "b.qmp", "~y"}));
  EXPECT_TRUE(listFiles(dir.filePath("missing")).isEmpty());
}

TEST(ProgramFolder, EnvironmentOverridesTheExecutablesFolder) {
  const QByteArray saved = qgetenv("QUARTZMINT_HOME");
  qputenv("QUARTZMINT_HOME", "/tmp/qmhome");
  EXPECT_EQ(programFolder(), "/tmp/qmhome/");
  qunsetenv("QUARTZMINT_HOME");
  EXPECT_EQ(programFolder(), QFileInfo(QFile::symLinkTarget("/proc/self/exe")).absolutePath() + "/");
  if (!saved.isEmpty()) qputenv("QUARTZMINT_HOME", saved);
}

}  // namespace
}  // namespace qm
