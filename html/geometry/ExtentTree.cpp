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

// The extent holds a value from `from` to `to`; an empty one holds none.
bool meets(ExtentTree::Extent e, int from, int to) { return e.start < e.end && e.start <= to && e.end > from; }

}  // namespace

void ExtentTree::clear() {
  extents_.clear();
  tree_.clear();
  leaves_ = 0;
}

void ExtentTree::seal() {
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

bool ExtentTree::descend(size_t node, int from, int to, const std::function<bool(size_t)> &visit) const {
  if (!meets(tree_[node], from, to)) return false;
  if (node >= leaves_) {
    const size_t first = (node - leaves_) * kBucket;
    for (size_t i = first; i < std::min(first + kBucket, extents_.size()); ++i)
      if (meets(extents_[i], from, to) && visit(i)) return true;
    return false;
  }
  return descend(2 * node, from, to, visit) || descend(2 * node + 1, from, to, visit);
}

bool ExtentTree::visit(int from, int to, const std::function<bool(size_t)> &visit) const {
  return !tree_.empty() && from <= to && descend(1, from, to, visit);
}

}  // namespace qm
