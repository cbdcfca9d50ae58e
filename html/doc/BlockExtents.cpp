/*
 * Indexes the blocks of a section list by vertical position and character index. Tops are the
 * running sum of block heights, and three extent trees answer which blocks paint at a y, which
 * block passes a y, and which blocks hold a character index.
 */
#include "html/doc/BlockExtents.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "html/doc/SectionList.h"
#include "html/geometry/Extent.h"

namespace qm {

BlockExtents::BlockExtents(const Blocks &blocks) {
  tops_.resize(blocks.size());
  int top = 0;
  for (size_t i = 0; i < blocks.size(); ++i) {
    tops_[i] = top;
    // Heights 10, 20 and 5 give tops 0, 10 and 30.
    top = addExtent(top, blocks[i]->BlockHeight);
  }
  constexpr ExtentTree::Extent kEmpty{0, 0};
  painted_.build(blocks.size(), [&](size_t i) {
    // Failed blocks get the extent {0, 0} instead of their own.
    return blocks[i]->Failed ? kEmpty : ExtentTree::Extent{tops_[i], addExtent(tops_[i], blocks[i]->PaintHeight)};
  });
  passing_.build(blocks.size(), [&](size_t i) {
    // Passing extents start at INT_MIN, so each covers every y down to the block's bottom.
    return blocks[i]->Failed ? kEmpty : ExtentTree::Extent{INT_MIN, addExtent(tops_[i], blocks[i]->BlockHeight)};
  });
  holding_.build(blocks.size(), [&](size_t i) {
    const int64_t last = int64_t(blocks[i]->FirstIndex) + blocks[i]->CharCount;
    // Computed in 64 bits and capped at INT_MAX; FirstIndex 100 with CharCount 5 gives 100 to 106.
    return ExtentTree::Extent{blocks[i]->FirstIndex, int(std::min<int64_t>(last + 1, INT_MAX))};
  });
}

bool BlockExtents::visitPainted(int y, const std::function<bool(size_t, int)> &visit) const {
  return painted_.visit(y, [&](size_t i) { return visit(i, tops_[i]); });
}

int BlockExtents::firstPassing(int y) const {
  // Stays -1 when no block is visited.
  int found = -1;
  passing_.visit(y, [&](size_t i) {
    found = int(i);
    return true;
  });
  return found;
}

bool BlockExtents::visitHolding(int index, const std::function<bool(size_t)> &visit) const {
  return holding_.visit(index, visit);
}

}  // namespace qm
