#pragma once
// Finds the blocks of a cell under a y or holding a character index without
// walking them all, so hit tests stay quick on pages of many blocks.
//
// Blocks are kept in buckets of a few blocks under a binary tree whose nodes
// hold the lowest start and the highest end of their blocks' extents. A
// query goes down only into nodes whose span may hold the point, and visits
// the blocks in order, as a plain walk would: floats and floating tables
// that reach below their block, or extents that overlap, are still found.
//
// The index reads what layout left in the blocks; it must be rebuilt when a
// block is added or laid out again.
#include <functional>
#include <memory>
#include <vector>

namespace qm {

class TSectionBase;

class BlockExtents {
 public:
  using Blocks = std::vector<std::unique_ptr<TSectionBase>>;

  bool built() const { return built_; }
  void clear();
  // Tops run through the blocks as the sum of their BlockHeights (failed
  // blocks keep no height).
  void build(const Blocks &blocks);

  // The running top of block i.
  int top(size_t i) const { return tops_[i]; }
  // Visits in order the blocks that are not failed and whose painted extent
  // [top, top + PaintHeight) holds y; stops at the first visit that answers
  // true and returns it.
  bool visitPainted(int y, const std::function<bool(size_t, int top)> &visit) const;
  // The first block that is not failed whose extent [.., top + BlockHeight)
  // passes y; -1 when none does.
  int firstPassing(int y) const;
  // Visits in order the blocks whose characters [FirstIndex, FirstIndex +
  // CharCount] hold the index (the end included), failed ones too.
  bool visitHolding(int index, const std::function<bool(size_t)> &visit) const;

 private:
  struct Node {
    int minTop, maxPaintEnd, maxBlockEnd;  // of blocks that are not failed
    int minFirst, maxLast;                 // every block
  };
  // Leaf data of one block.
  Node leafOf(size_t i) const;
  static Node merge(const Node &a, const Node &b);
  static Node none();
  // Depth-first over the node's buckets, left to right; `fits` says whether a
  // node may hold an answer, `scan` tries the blocks of one bucket.
  bool descend(size_t node, const std::function<bool(const Node &)> &fits,
               const std::function<bool(size_t first, size_t end)> &scan) const;

  const Blocks *blocks_ = nullptr;
  std::vector<int> tops_;
  std::vector<Node> tree_;  // heap order, leaves are buckets
  size_t leaves_ = 0;
  bool built_ = false;
};

}  // namespace qm
