#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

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

TEST(FileIO, MissingFileRaisesCannotOpen) {
  QTemporaryDir dir;
  const QString path = dir.filePath("none.qm1");
  try {
    readWholeFile(path);
    FAIL();
  } catch (const EFOpenError &e) {
    EXPECT_EQ(e.message(), "Cannot open file " + path);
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

TEST(FileSearch, ListsRegularVisibleFilesInByteOrder) {
  QTemporaryDir dir;
  for (const char *n : {"b.qmp", "B.qmp", "a.qmp", ".hidden.qmp", "_x", "~y"})
    writeText(dir.filePath(n), "x");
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
