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

TEST(FileIO, OnlyRegularFilesAreRead) {
  // A FIFO would hold an open up until a writer came, and a device such as
  // /dev/zero never ends: neither is read, whatever its size says.
  QTemporaryDir dir;
  const QString fifo = dir.filePath("fifo");
  ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
  for (const QString &path : {fifo, dir.filePath("folder"), QStringLiteral("/dev/zero")}) {
    for (const auto &read : {std::function<void()>([&] { readWholeFile(path); }),
                             std::function<void()>([&] { readWholeFileShared(path); })}) {
      // In a child with an alarm, so that a read that waits fails the test.
      GTEST_FLAG_SET(death_test_style, "threadsafe");
      EXPECT_EXIT(
          {
            alarm(10);
            try {
              read();
            } catch (const EFOpenError &e) {
              std::_Exit(e.message() == "Cannot open file " + path ? 0 : 2);
            }
            std::_Exit(1);
          },
          ::testing::ExitedWithCode(0), "")
          << path.toStdString();
    }
  }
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
