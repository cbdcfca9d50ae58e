// The index of a cell's blocks answers every query as a plain walk over the
// blocks' numbers answers it: random blocks with floats that reach far
// below them, rows painted above their tops, failed blocks and empty ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "html/geometry/BlockExtents.h"
#include "html/geometry/Extent.h"

namespace qm {
namespace {

using Block = BlockExtents::Block;

// The blocks as the queries define them: every query walks every block.
struct PlainBlocks {
  std::vector<Block> blocks;
  int cellTop = 0;

  std::vector<int> tops() const {
    std::vector<int> out;
    int top = 0;
    for (const Block &b : blocks) {
      out.push_back(top);
      top = addExtent(top, b.height);
    }
    return out;
  }
  std::vector<size_t> painted(int y) const {
    std::vector<size_t> out;
    const std::vector<int> t = tops();
    for (size_t i = 0; i < blocks.size(); ++i)
      if (!blocks[i].failed && y >= t[i] && y < addExtent(t[i], blocks[i].paintHeight)) out.push_back(i);
    return out;
  }
  int firstPassing(int y) const {
    const std::vector<int> t = tops();
    for (size_t i = 0; i < blocks.size(); ++i)
      if (!blocks[i].failed && addExtent(t[i], blocks[i].height) > y) return int(i);
    return -1;
  }
  std::vector<size_t> holding(int index) const {
    std::vector<size_t> out;
    for (size_t i = 0; i < blocks.size(); ++i)
      if (index >= blocks[i].firstIndex && int64_t(index) <= int64_t(blocks[i].firstIndex) + blocks[i].charCount)
        out.push_back(i);
    return out;
  }
  // The rows a block may paint: from above its top to below both heights.
  // A block that paints no row is not asked.
  bool paintsWithin(size_t i, int64_t from, int64_t to) const {
    const Block &b = blocks[i];
    const int64_t top = tops()[i];
    const int64_t first = top - b.paintAbove, end = top + std::max(b.height, b.paintHeight) + b.paintBelow;
    return !b.failed && first < end && first <= to && end > from;
  }
  int height() const {
    int64_t sum = 0;
    for (const Block &b : blocks)
      if (!b.failed) sum += b.height;
    return int(std::min<int64_t>(sum, kMaxExtent));
  }
};

// Blocks of a laid-out cell: most short and in order, some floating far
// below their place, some failed, some empty.
PlainBlocks randomBlocks(std::mt19937 &random, size_t count, int cellTop) {
  PlainBlocks p;
  p.cellTop = cellTop;
  int64_t top = 0;
  int index = 0;
  for (size_t i = 0; i < count; ++i) {
    Block b;
    b.failed = random() % 10 == 0;
    b.height = b.failed ? 0 : int(random() % 4 == 0 ? 0 : random() % 30);
    b.paintHeight = b.height + int(random() % 8 == 0 ? random() % 400 : 0);
    b.paintAbove = int(random() % 6 == 0 ? random() % 12 : 0);
    b.paintBelow = int(random() % 6 == 0 ? random() % 12 : 0);
    b.laidOutAt = int(cellTop + top);
    b.firstIndex = index;
    b.charCount = int(random() % 3 == 0 ? 0 : random() % 20);
    index += b.charCount;
    if (!b.failed) top += b.height;
    p.blocks.push_back(b);
  }
  return p;
}

void make(BlockExtents &index, const PlainBlocks &p) {
  index.clear(p.cellTop);
  for (const Block &b : p.blocks) index.add(b);
  index.seal();
}

std::vector<size_t> collected(const std::function<bool(const std::function<bool(size_t)> &)> &visit) {
  std::vector<size_t> out;
  visit([&](size_t i) {
    out.push_back(i);
    return false;
  });
  return out;
}

void compare(const BlockExtents &index, const PlainBlocks &p, std::mt19937 &random, const std::string &what) {
  const std::vector<int> tops = p.tops();
  ASSERT_EQ(index.size(), p.blocks.size()) << what;
  for (size_t i = 0; i < tops.size(); ++i) EXPECT_EQ(index.top(i), tops[i]) << what << " block " << i;
  EXPECT_EQ(index.height(), p.height()) << what;
  const int bottom = p.blocks.empty() ? 10 : tops.back() + 450;
  std::uniform_int_distribution<int> ys(-20, bottom);
  for (int n = 0; n < 300; ++n) {
    const int y = ys(random);
    SCOPED_TRACE(what + " at " + std::to_string(y));
    std::vector<size_t> painted;
    index.visitPainted(y, [&](size_t i, int top) {
      EXPECT_EQ(top, tops[i]);
      painted.push_back(i);
      return false;
    });
    EXPECT_EQ(painted, p.painted(y));
    // A visit that answers true ends the walk there.
    if (!painted.empty()) {
      std::vector<size_t> asked;
      EXPECT_TRUE(index.visitPainted(y, [&](size_t i, int) {
        asked.push_back(i);
        return i == painted.back();
      }));
      EXPECT_EQ(asked, painted);
    }
    EXPECT_EQ(index.firstPassing(y), p.firstPassing(y));
    // A paint of the rows y to y + h asks every block that may paint
    // there, in order, and no other.
    const int h = int(random() % 60);
    std::vector<size_t> painting = collected([&](const auto &v) { return index.visitPainting(y, y + h, v); });
    std::vector<size_t> reaching;
    for (size_t i = 0; i < p.blocks.size(); ++i)
      if (p.paintsWithin(i, y, y + h)) reaching.push_back(i);
    EXPECT_EQ(painting, reaching) << " to " << y + h;
  }
  const int chars = p.blocks.empty() ? 0 : p.blocks.back().firstIndex + p.blocks.back().charCount;
  for (int c = -2; c <= chars + 2; ++c)
    EXPECT_EQ(collected([&](const auto &v) { return index.visitHolding(c, v); }), p.holding(c))
        << what << " char " << c;
}

TEST(BlockExtents, AnswersAsAPlainWalkOverTheBlocks) {
  std::mt19937 random(4120);
  BlockExtents index;
  for (const size_t count : {0u, 1u, 2u, 15u, 16u, 17u, 100u, 1000u}) {
    for (const int cellTop : {0, 37}) {
      const PlainBlocks p = randomBlocks(random, count, cellTop);
      // Made again over the room of the last blocks, it answers the same.
      make(index, p);
      ASSERT_TRUE(index.sealed());
      EXPECT_TRUE(index.paintable());
      compare(index, p, random, std::to_string(count) + " blocks from " + std::to_string(cellTop));
    }
  }
}

TEST(BlockExtents, APaintPlacesBlocksByTheIndexOnlyWhereTheLayoutPutThem) {
  std::mt19937 random(33);
  const PlainBlocks laidOut = randomBlocks(random, 50, 100);
  BlockExtents index;
  make(index, laidOut);
  EXPECT_TRUE(index.paintable());
  index.forgetPaint();
  EXPECT_FALSE(index.paintable());

  size_t standing = 0;
  while (laidOut.blocks[standing].failed) ++standing;
  const struct {
    const char *name;
    std::function<void(Block &)> change;
  } cases[] = {
      {"a block laid out elsewhere", [](Block &b) { b.laidOutAt += 1; }},
      {"a negative height", [](Block &b) { b.height = -1; }},
      {"a negative painted height", [](Block &b) { b.paintHeight = -1; }},
      {"painting past the extent", [](Block &b) { b.paintBelow = kMaxExtent; }},
  };
  for (const auto &c : cases) {
    PlainBlocks p = laidOut;
    c.change(p.blocks[standing]);
    make(index, p);
    EXPECT_FALSE(index.paintable()) << c.name;
  }
  // A failed block stands nowhere and takes no room.
  PlainBlocks failed;
  failed.cellTop = 100;
  failed.blocks = {{10, 10, 0, 0, 100, 0, 1, false}, {0, 0, 0, 0, -5, 1, 1, true}, {10, 10, 0, 0, 110, 2, 1, false}};
  make(index, failed);
  EXPECT_TRUE(index.paintable());
}

TEST(BlockExtents, IsNotSealedUntilAllBlocksAreIn) {
  BlockExtents index;
  EXPECT_FALSE(index.sealed());
  index.clear(0);
  index.add({10, 10, 0, 0, 0, 0, 3, false});
  EXPECT_FALSE(index.sealed());
  index.seal();
  EXPECT_TRUE(index.sealed());
  EXPECT_EQ(index.firstPassing(5), 0);
  index.forget();
  EXPECT_FALSE(index.sealed());
}

}  // namespace
}  // namespace qm
