#include "html/geometry/ExtentTree.h"

#include <algorithm>
#include <bit>
#include <climits>

namespace qm {

namespace {

constexpr size_t kBucket = 16;  // items scanned together at the bottom of the tree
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

void ExtentTree::build(size_t count, const std::function<Extent(size_t)> &extentOf) {
  clear();
  extents_.resize(count);
  leaves_ = std::bit_ceil(std::max<size_t>((count + kBucket - 1) / kBucket, 1));
  tree_.assign(2 * leaves_, kNone);
  for (size_t i = 0; i < count; ++i) {
    extents_[i] = extentOf(i);
    // An empty extent holds no value: it leaves the nodes as they are.
    if (extents_[i].start < extents_[i].end)
      tree_[leaves_ + i / kBucket] = merged(tree_[leaves_ + i / kBucket], extents_[i]);
  }
  for (size_t k = leaves_ - 1; k >= 1; --k) tree_[k] = merged(tree_[2 * k], tree_[2 * k + 1]);
}

bool ExtentTree::descend(size_t node, int value, const std::function<bool(size_t)> &visit) const {
  if (value < tree_[node].start || value >= tree_[node].end) return false;
  if (node >= leaves_) {
    const size_t first = (node - leaves_) * kBucket;
    for (size_t i = first; i < std::min(first + kBucket, extents_.size()); ++i)
      if (value >= extents_[i].start && value < extents_[i].end && visit(i)) return true;
    return false;
  }
  return descend(2 * node, value, visit) || descend(2 * node + 1, value, visit);
}

bool ExtentTree::visit(int value, const std::function<bool(size_t)> &visit) const {
  return !extents_.empty() && descend(1, value, visit);
}

}  // namespace qm
