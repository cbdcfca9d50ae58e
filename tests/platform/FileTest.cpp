#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/base/Exceptions.h"
#include "platform/io/DiskSteps.h"
#include "platform/io/FileIO.h"
#include "platform/io/FileSearch.h"
#include "platform/base/ProgramFolder.h"
#include "support/FileLimits.h"
#include "support/QtPrinters.h"

namespace qm {
namespace {

void writeText(const QString &path, const QByteArray &text) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(text);
}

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

// Both whole-file reads of `path`, each in a child with an alarm, so that
// a read that waits or loops fails the test: each must raise E with
// `message`.
template <class E>
void expectBothReadsRaise(const QString &path, const QString &message) {
  for (const auto &read : {std::function<void()>([&] { readWholeFile(path); }),
                           std::function<void()>([&] { readWholeFileShared(path); })}) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
          alarm(10);
          try {
            read();
          } catch (const E &e) {
            std::_Exit(e.message() == message ? 0 : 2);
          }
          std::_Exit(1);
        },
        ::testing::ExitedWithCode(0), "")
        << path.toStdString();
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

// What the disk is asked, in order, while the steps are watched.
class StepRecorder {
 public:
  StepRecorder()
      : watch_([this](DiskStep step, const QString &path) {
          static const char *const kNames[] = {"sync file", "name file", "sync folder"};
          steps.push_back(QString::fromLatin1(kNames[int(step)]) + " " + path);
        }) {}
  QStringList steps;

 private:
  DiskStepWatch watch_;
};

// Once a save returns, a power cut must take none of it: the data is synced
// before the file takes its name (or a cut could leave the name on an empty
// file), and the folder after (or a cut could lose the name).
TEST(FileIO, ASaveSyncsItsDataThenNamesItThenSyncsItsFolder) {
  QTemporaryDir dir;
  const QString root = dir.path();
  ASSERT_TRUE(QDir(root).mkdir("sub"));
  writeText(root + "/old", "old");
  writeText(root + "/sub/old", "old");
  const std::vector<uint8_t> bytes = {'n', 'e', 'w'};
  struct Case {
    const char *what;
    std::function<void()> save;
    QString file, folder;
  } cases[] = {
      {"a first save", [&] { saveFileAtomic(root + "/new", bytes); }, root + "/new", root},
      {"a save over a file", [&] { saveFileAtomic(root + "/old", bytes); }, root + "/old", root},
      {"a first save below a folder",
       [&] {
         saveFileBelow(root, {"sub", "new"}, bytes, "new");
       },
       root + "/sub/new", root + "/sub"},
      {"a save over a file below a folder",
       [&] {
         saveFileBelow(root, {"sub", "old"}, bytes, "old");
       },
       root + "/sub/old", root + "/sub"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    StepRecorder recorder;
    c.save();
    EXPECT_EQ(recorder.steps, (QStringList{"sync file " + c.file, "name file " + c.file, "sync folder " + c.folder}));
    EXPECT_EQ(readWholeFile(c.file), bytes);
  }
  EXPECT_EQ(QDir(root).entryList(QDir::Files | QDir::Hidden), (QStringList{"new", "old"}));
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

// A run of saves syncs each folder it wrote into once, when it ends.
TEST(FileIO, ARunOfSavesSyncsEachFolderOnceAtItsEnd) {
  QTemporaryDir dir;
  const QString root = dir.path();
  ASSERT_TRUE(QDir(root).mkdir("a"));
  StepRecorder recorder;
  {
    FolderSyncs later;
    for (const QStringList &names : {QStringList{"x"}, {"a", "x"}, {"y"}, {"a", "y"}})
      saveFileBelow(root, names, std::vector<uint8_t>{1}, names.join('/'), &later);
    // A folder taken by its name is the same folder.
    later.add(root + "/a/");
    EXPECT_EQ(recorder.steps.filter("sync folder").size(), 0);
    later.syncAll();
  }
  const QStringList folders = recorder.steps.filter("sync folder");
  EXPECT_EQ(folders, (QStringList{"sync folder " + root, "sync folder " + root + "/a"}));
  EXPECT_EQ(recorder.steps.indexOf("sync folder " + root), recorder.steps.size() - 2) << "after every file";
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
  for (const char *name : {"locked", "fifo", "folder"}) {
    for (const bool below : {false, true}) {
      SCOPED_TRACE(std::string(name) + (below ? " below a folder" : " by path"));
      const QString path = dir.filePath(QString::fromLatin1(name));
      try {
        if (below) saveFileBelow(dir.path(), {QString::fromLatin1(name)}, std::vector<uint8_t>{'n'}, path);
        else saveFileAtomic(path, std::vector<uint8_t>{'n'});
        ADD_FAILURE() << "replaced";
      } catch (const EFCreateError &e) {
        EXPECT_EQ(e.message(), "Cannot create file " + path);
      }
    }
  }
  EXPECT_EQ(readWholeFile(dir.filePath("locked")), (std::vector<uint8_t>{'o', 'l', 'd'}));
  struct stat fifo {};
  ASSERT_EQ(lstat(QFile::encodeName(dir.filePath("fifo")).constData(), &fifo), 0);
  EXPECT_TRUE(S_ISFIFO(fifo.st_mode));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
            (QStringList{"fifo", "folder", "locked"}));
}

TEST(FileIO, OnlyTheSavesOwnTemporariesAreRemoved) {
  const struct {
    const char *name;
    bool temporary;
  } names[] = {
      {".qm-0.tmp", true},        {".qm-3w5e11264sgsf.tmp", true}, {".qm-3w5e11264sgsfx.tmp", false},
      {".qm-.tmp", false},        {".qm-ABC.tmp", false},          {"qm-abc.tmp", false},
      {".qm-abc.tmp.htm", false}, {".qm-a-b.tmp", false},          {".qm-abc.TMP", false},
      {"Home.gif", false},
  };
  QTemporaryDir dir;
  ASSERT_TRUE(QDir(dir.path()).mkdir("site"));
  QStringList kept;
  for (const auto &n : names) {
    EXPECT_EQ(isSaveTemporaryName(QByteArray(n.name)), n.temporary) << n.name;
    writeText(dir.filePath(QStringLiteral("site/") + QString::fromLatin1(n.name)), "x");
    if (!n.temporary) kept << QString::fromLatin1(n.name);
  }
  // Only files go: a folder or a link of that pattern is no save's.
  ASSERT_TRUE(QDir(dir.path()).mkdir("site/.qm-dir.tmp"));
  ASSERT_TRUE(QFile::link(dir.filePath("site/Home.gif"), dir.filePath("site/.qm-link.tmp")));
  kept << ".qm-dir.tmp"
       << ".qm-link.tmp";
  // Through a link to the folder, nothing is removed.
  ASSERT_TRUE(QFile::link(dir.filePath("site"), dir.filePath("linked")));
  removeSaveTemporaries(dir.path(), {"linked"});
  EXPECT_EQ(QDir(dir.filePath("site")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(),
            qsizetype(std::size(names)) + 2);
  removeSaveTemporaries(dir.path(), {"site"});
  kept.sort();
  QStringList left = QDir(dir.filePath("site")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
  left.sort();
  EXPECT_EQ(left, kept);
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
