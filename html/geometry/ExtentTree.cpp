/*
 * Builds the bucketed tree once all items are added: seal rounds the leaf count up to a power of
 * two, merges each bucket into its leaf, then merges children upward to the root.
 */
#include "html/geometry/ExtentTree.h"

#include <bit>
#include <climits>

namespace qm {

namespace {

constexpr ExtentTree::Extent kNone{INT_MAX, INT_MIN};

ExtentTree::Extent merged(ExtentTree::Extent a, ExtentTree::Extent b) {
  return {std::min(a.start, b.start), std::max(a.end, b.end)};
}

}  // namespace

void ExtentTree::clear() {
  extents_.clear();
  tree_.clear();
  leaves_ = 0;
}

void ExtentTree::seal() {
  // 40 items fill 3 buckets, rounded up to 4 leaves; at least one leaf keeps the tree non-empty.
  leaves_ = std::bit_ceil(std::max<size_t>((extents_.size() + kBucket - 1) / kBucket, 1));
  tree_.assign(2 * leaves_, kNone);
  for (size_t i = 0; i < extents_.size(); ++i) {
    // An empty extent holds no value: it leaves the nodes as they are.
    if (extents_[i].start < extents_[i].end)
      tree_[leaves_ + i / kBucket] = merged(tree_[leaves_ + i / kBucket], extents_[i]);
  }
  for (size_t k = leaves_ - 1; k >= 1; --k) tree_[k] = merged(tree_[2 * k], tree_[2 * k + 1]);
}

void ExtentTree::build(size_t count, const std::function<Extent(size_t)> &extentOf) {
  clear();
  extents_.reserve(count);
  for (size_t i = 0; i < count; ++i) add(extentOf(i));
  seal();
}

}  // namespace qm
