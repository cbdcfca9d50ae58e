#pragma once
// The blocks of a cell indexed by their extents and characters, so hit tests
// on pages of many blocks ask only the blocks that may answer, in the order
// a plain walk over the blocks would ask them.
//
// The index reads what layout left in the blocks; it must be made again when
// a block is added or laid out again.
#include <functional>
#include <memory>
#include <vector>

#include "html/geometry/ExtentTree.h"

namespace qm {

class TSectionBase;

class BlockExtents {
 public:
  using Blocks = std::vector<std::unique_ptr<TSectionBase>>;

  // Tops run through the blocks as the sum of their BlockHeights (failed
  // blocks keep no height).
  explicit BlockExtents(const Blocks &blocks);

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
  std::vector<int> tops_;
  ExtentTree painted_, passing_, holding_;
};

}  // namespace qm
