/*
 * Saves one hand-built project under a .qm1 name and a .tqm name and expects the Full and Old byte
 * layouts respectively, so the extension picks the record form.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "model/FiveKindsProject.h"
#include "platform/io/FileIO.h"

namespace qm {
namespace {

using namespace qm::test;

TEST(FiveKindsProject, FileHoldsEveryKindWithItsGroupInEachForm) {
  QTemporaryDir dir;
  TProject p;
  fillFiveKinds(p);
  const QString full = dir.filePath("five.qm1");
  const QString old = dir.filePath("five.tqm");
  p.saveToFile(full);
  EXPECT_EQ(readWholeFile(full), fiveKindsFull());
  p.saveToFile(old);
  EXPECT_EQ(readWholeFile(old), fiveKindsOld());
}

}  // namespace
}  // namespace qm
