// The build's program folder holds what ships: the program, its plug-ins and
// its data, and no other program (tests and tools are built elsewhere).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "support/QtPrinters.h"

namespace {

TEST(ProgramFolder, HoldsNoProgramButQuartzMint) {
  const QDir folder(QStringLiteral(QM_PROGRAM_DIR));
  ASSERT_TRUE(QFileInfo(folder.filePath(QStringLiteral("quartzmint"))).isExecutable());
  QStringList programs;
  for (const QFileInfo &entry : folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
    if (entry.isExecutable()) programs << entry.fileName();
  EXPECT_EQ(programs, QStringList{QStringLiteral("quartzmint")});
  EXPECT_NE(QDir(QCoreApplication::applicationDirPath()).canonicalPath(), folder.canonicalPath());
}

}  // namespace
