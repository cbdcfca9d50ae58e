/*
 * Checks IndentManagerBasic, which tracks the left and right indents that floats and list levels
 * impose at each y. Its answers are compared with PlainIndents, a model that scans every record on
 * each query, across seeded random runs. A load test bounds the manager's work counter, so queries
 * stay cheap with thousands of records. Two hand-worked cases pin exact values.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "html/geometry/Extent.h"
#include "html/geometry/IndentManager.h"

namespace qm {
namespace {

// The manager as its records define it: every query walks every record.
struct PlainIndents {
  // Left records keep the offset from leftEdge that reaches furthest in, right records the most
  // negative offset from rightEdge. A record covers Top <= y < Bottom.
  std::vector<IndentRec> left, right;
  int leftEdge = 0, rightEdge = 0, level = 0;

  int leftIndent(int y) const {
    int x = 0;
    for (const IndentRec &r : left)
      if (r.Top <= y && y < r.Bottom) x = std::max(x, r.X);
    return leftEdge + x;
  }
  int rightSide(int y) const {
    int x = 0;
    for (const IndentRec &r : right)
      if (r.Top <= y && y < r.Bottom) x = std::min(x, r.X);
    return rightEdge + x;
  }
  void addFloat(int y, int width, FloatSide side, int height) {
    // A new float stacks against whatever indent already holds at y: with left edge 10, indent 110
    // and width 40, X is 140, so the indent becomes 150. FloatSide::None adds no record.
    if (side == FloatSide::Left) left.push_back({leftIndent(y) + width - leftEdge, y, y + height, 0});
    if (side == FloatSide::Right) right.push_back({rightSide(y) - rightEdge - width, y, y + height, 0});
  }
  int floatBottom() const {
    int v = 0;
    for (const auto *list : {&left, &right})
      for (const IndentRec &r : *list)
        if (r.Level == 0) v = std::max(v, r.Bottom);
    return v;
  }
  // Clearing moves one pixel past the lowest float bottom. Open list levels (Level > 0) do not
  // count.
  static int clearOf(const std::vector<IndentRec> &list) {
    int v = 0;
    for (const IndentRec &r : list)
      if (r.Level == 0) v = std::max(v, r.Bottom + 1);
    return v;
  }
  // Opening a level pushes one record per new level, each 35 further in and open to kMaxExtent +
  // 1. Closing turns the deeper records into level-0 records ending at y - 1, so they still indent
  // earlier lines and count as floats for floatBottom and clearing.
  void setLevel(int y, int to) {
    if (to > level)
      for (int id = level + 1; id <= to; ++id) left.push_back({leftIndent(y) - leftEdge + 35, y, kMaxExtent + 1, id});
    else if (to < level)
      for (IndentRec &r : left)
        if (r.Level > to) r = {r.X, r.Top, y - 1, 0};
    level = to;
  }
  // Takes the X of the current level's record (0 at level 0), then returns one past the bottom of
  // any record that reaches further in.
  int belowCurrentLevel() const {
    int x = 0;
    for (const IndentRec &r : left)
      if (r.Level == level && level > 0) x = r.X;
    int v = 0;
    for (const IndentRec &r : left)
      if (r.X > x) v = std::max(v, r.Bottom + 1);
    return v;
  }
};

// Random floats, list levels and queries, every answer compared with the
// plain model. In layout order the tops never decrease; otherwise they
// jump about and widths may be negative.
void compareWithPlainModel(bool layoutOrder, unsigned seed) {
  std::mt19937 rng(seed);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  IndentManagerBasic m;
  PlainIndents plain;
  m.reset(7, 400);
  plain.leftEdge = 7;
  plain.rightEdge = 400;
  int y = 0;
  for (int step = 0; step < 400; ++step) {
    // Multiplying two picks makes 0 likely, so repeated tops, zero widths and zero heights turn up
    // often.
    y = layoutOrder ? y + pick(0, 3) * pick(0, 12) : pick(0, 500);
    const std::string at = "seed " + std::to_string(seed) + " step " + std::to_string(step);
    // Cases 1 and 2 both add a float, and case 3 changes nothing, so some queries run on an
    // unchanged state.
    switch (pick(0, 3)) {
      case 0: {
        const int level = pick(0, 4);
        m.setLevel(y, level);
        plain.setLevel(y, level);
        break;
      }
      case 1:
      case 2: {
        const int width = layoutOrder ? pick(0, 3) * pick(0, 40) : pick(-20, 60);
        const int height = pick(0, 2) * pick(0, 120);
        const FloatSide side = pick(0, 1) ? FloatSide::Left : FloatSide::Right;
        m.addFloat(y, width, side, height);
        plain.addFloat(y, width, side, height);
        break;
      }
      default: break;
    }
    for (const int q : {y, y + 1, pick(0, y + 50), pick(0, y + 50)}) {
      ASSERT_EQ(m.leftIndent(q), plain.leftIndent(q)) << at << " y " << q;
      ASSERT_EQ(m.rightSide(q), plain.rightSide(q)) << at << " y " << q;
    }
    ASSERT_EQ(m.getFloatBottom(), plain.floatBottom()) << at;
    ASSERT_EQ(m.getClearLeft(), PlainIndents::clearOf(plain.left)) << at;
    ASSERT_EQ(m.getClearRight(), PlainIndents::clearOf(plain.right)) << at;
    ASSERT_EQ(m.belowCurrentLevel(), plain.belowCurrentLevel()) << at;
  }
}

TEST(IndentManager, AnswersAsEveryRecordDefinesIt) {
  for (unsigned seed = 1; seed <= 40; ++seed) {
    compareWithPlainModel(true, seed);
    compareWithPlainModel(false, seed);
  }
}

// Thousands of lists, one after the other, and thousands of floats on one
// row: each query looks at a few records, not at all of them.
TEST(IndentManager, QueriesStayCheapWithManyRecords) {
  constexpr int n = 20000;
  IndentManagerBasic lists;
  lists.reset(0, 600);
  for (int i = 0; i < n; ++i) {
    // Each of the 20000 lists opens and closes further down. Holding work() under 100 units a list
    // keeps the cost from growing with the closed records left behind.
    lists.setLevel(20 * i, 1);
    ASSERT_EQ(lists.leftIndent(20 * i), 35);
    lists.belowCurrentLevel();
    lists.setLevel(20 * i + 10, 0);
    ASSERT_EQ(lists.leftIndent(20 * i + 10), 0);
  }
  EXPECT_LT(lists.work(), uint64_t(100) * n);
  IndentManagerBasic floats;
  floats.reset(0, 600);
  // 20000 floats 100000 wide, stacked at y 0, would add up far beyond any width. The indent
  // returns to 0 at y 100000, their shared bottom.
  for (int i = 0; i < n; ++i) floats.addFloat(0, 100000, FloatSide::Left, 100000);
  EXPECT_EQ(floats.leftIndent(0), kMaxExtent) << "the indent stops at the layout's extent";
  EXPECT_EQ(floats.leftIndent(99999), kMaxExtent);
  EXPECT_EQ(floats.leftIndent(100000), 0);
  EXPECT_LT(floats.work(), uint64_t(100) * n);
}

TEST(IndentManager, FloatsNarrowTheLineWhileTheyLast) {
  IndentManagerBasic m;
  m.reset(10, 500);
  m.addFloat(0, 100, FloatSide::Left, 50);
  m.addFloat(20, 60, FloatSide::Right, 100);
  m.addFloat(0, 30, FloatSide::None, 10);
  // Left edge 10 plus the 100-wide float gives 110 until the float's bottom at 50. The right float
  // takes 60 from 500 from y 20 on. The float bottom 120 and right clear 121 come from the right
  // float (20 + 100), and the left clear 51 from 50 + 1.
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
  EXPECT_EQ(m.leftIndent(50), 70);        // the closed level still covers earlier lines
  EXPECT_EQ(m.belowCurrentLevel(), 100);  // closed at 99, + 1
  m.setLevel(200, 0);
  EXPECT_EQ(m.leftIndent(200), 0);
}

}  // namespace
}  // namespace qm
