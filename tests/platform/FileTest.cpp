#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/base/Exceptions.h"
#include "platform/io/FileIO.h"
#include "platform/io/FileSearch.h"
#include "platform/base/ProgramFolder.h"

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
  QTemporaryDir dir;
  const QString sub = dir.filePath("ro");
  ASSERT_TRUE(QDir().mkdir(sub));
  const QString path = sub + "/p.qm1";
  writeText(path, "old");
  QFile::setPermissions(sub, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  const std::vector<uint8_t> bytes = {'n', 'e', 'w'};
  if (QFileInfo(sub).isWritable()) GTEST_SKIP() << "running with rights that ignore permissions";
  EXPECT_THROW(saveFileAtomic(path, bytes), EFCreateError);
  QFile::setPermissions(sub, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  EXPECT_EQ(readWholeFile(path), (std::vector<uint8_t>{'o', 'l', 'd'}));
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
