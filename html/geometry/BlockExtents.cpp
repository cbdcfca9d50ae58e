/*
 * Builds the cell's block index one block at a time. Each add records a block's running top,
 * painted end and furthest passing bottom, and feeds its painted rows and held characters to two
 * extent trees. Seal makes those trees searchable, so queries need seal to run after the last add.
 */
#include "html/geometry/BlockExtents.h"

#include <algorithm>
#include <climits>

namespace qm {

void BlockExtents::clear(int cellTop) {
  tops_.clear();
  paintedEnds_.clear();
  passed_.clear();
  painting_.clear();
  holding_.clear();
  cellTop_ = cellTop;
  top_ = 0;
  // INT_MIN lets the first block that is not failed always win the max in add.
  passedSoFar_ = INT_MIN;
  exactTop_ = 0;
  paintable_ = true;
  sealed_ = false;
}

void BlockExtents::add(const Block &b) {
  tops_.push_back(top_);
  paintedEnds_.push_back(addExtent(top_, b.paintHeight));
  // A failed block gets an empty extent, so its index still lines up with tops_ but paint queries
  // never find it; passedSoFar_ and exactTop_ stay as they were.
  if (b.failed) {
    painting_.add({0, 0});
  } else {
    passedSoFar_ = std::max(passedSoFar_, addExtent(top_, b.height));
    // laidOutAt is checked against the exact 64-bit top, so a block below the clamp still makes
    // the index unpaintable; e.g. cellTop 100 after heights 20 and 30 expects laidOutAt 150.
    if (b.height < 0 || b.paintHeight < 0 || b.laidOutAt != int64_t(cellTop_) + exactTop_) paintable_ = false;
    // A block paints from above its top down past both its heights; those
    // rows hold its painted extent, so hit tests ask the same tree.
    const int64_t from = int64_t(top_) - std::max(b.paintAbove, 0);
    const int64_t to = int64_t(top_) + std::max(b.height, b.paintHeight) + std::max(b.paintBelow, 0);
    if (to > kMaxExtent) paintable_ = false;
    painting_.add({clampedInt(from), std::max(clampedInt(to), paintedEnds_.back())});
    exactTop_ += b.height;
  }
  passed_.push_back(passedSoFar_);
  const int64_t last = int64_t(b.firstIndex) + b.charCount;
  // The end is one past firstIndex + charCount, so the last index is held too: firstIndex 10 and
  // charCount 5 give [10, 16).
  holding_.add({b.firstIndex, int(std::min<int64_t>(last + 1, INT_MAX))});
  top_ = addExtent(top_, b.height);
}

void BlockExtents::seal() {
  painting_.seal();
  holding_.seal();
  sealed_ = true;
}

int BlockExtents::firstPassing(int y) const {
  // passed_ is a running max and never decreases, so partition_point finds the first block
  // reaching below y in logarithmic time.
  const auto it = std::partition_point(passed_.begin(), passed_.end(), [&](int passed) { return passed <= y; });
  return it == passed_.end() ? -1 : int(it - passed_.begin());
}

}  // namespace qm
