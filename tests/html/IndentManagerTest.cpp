#include <gtest/gtest.h>

#include "html/doc/IndentManager.h"

namespace qm {
namespace {

TEST(IndentManager, FloatsNarrowTheLineWhileTheyLast) {
  IndentManagerBasic m;
  m.reset(10, 500);
  m.addFloat(0, 100, FloatSide::Left, 50);
  m.addFloat(20, 60, FloatSide::Right, 100);
  m.addFloat(0, 30, FloatSide::None, 10);
  EXPECT_EQ(m.leftIndent(0), 110);
  EXPECT_EQ(m.leftIndent(49), 110);
  EXPECT_EQ(m.leftIndent(50), 10);
  EXPECT_EQ(m.rightSide(19), 500);
  EXPECT_EQ(m.rightSide(20), 440);
  EXPECT_EQ(m.getFloatBottom(), 120);
  EXPECT_EQ(m.getClearLeft(), 51);
  EXPECT_EQ(m.getClearRight(), 121);
  m.addFloat(10, 40, FloatSide::Left, 10);  // beside the first
  EXPECT_EQ(m.leftIndent(15), 150);
}

TEST(IndentManager, ListLevelsIndentAndClose) {
  IndentManagerBasic m;
  m.reset(0, 400);
  m.setLevel(10, 2);
  EXPECT_EQ(m.leftIndent(10), 70);
  EXPECT_EQ(m.getFloatBottom(), 0);
  m.setLevel(100, 1);
  EXPECT_EQ(m.leftIndent(100), 35);
  EXPECT_EQ(m.leftIndent(50), 70);      // the closed level still covers earlier lines
  EXPECT_EQ(m.belowCurrentLevel(), 100);  // closed at 99, + 1
  m.setLevel(200, 0);
  EXPECT_EQ(m.leftIndent(200), 0);
}

}  // namespace
}  // namespace qm
