#pragma once
// Finds, in order, the items whose extent [start, end) holds a value, or
// meets a span of values, without walking them all: blocks of a cell by the
// rows they paint, rows of a table by the height their cells span.
//
// Items are kept in buckets of a few under a binary tree whose nodes hold
// the lowest start and the highest end of their items. A query goes down
// only into nodes that may hold the value, left to right, so extents that
// reach far below their place in the order or overlap are still found, and
// in order.
#include <algorithm>
#include <cstddef>
#include <functional>
#include <vector>

namespace qm {

class ExtentTree {
 public:
  struct Extent {
    int start, end;  // empty when end <= start
  };

  // No items; the room they took is kept for the next ones.
  void clear();
  // The next item; queries find the items added up to the last seal.
  void add(Extent extent) { extents_.push_back(extent); }
  void seal();
  // Clears, adds `count` items and seals.
  void build(size_t count, const std::function<Extent(size_t)> &extentOf);
  size_t size() const { return extents_.size(); }

  // Visits the items holding the value in order, visitor(index) answering
  // whether to stop there; true when one did.
  template <class Visitor>
  bool visit(int value, Visitor &&visitor) const {
    return visit(value, value, visitor);
  }
  // As above, for the items meeting the values from `from` to `to`, both
  // included.
  template <class Visitor>
  bool visit(int from, int to, Visitor &&visitor) const {
    return !tree_.empty() && from <= to && descend(1, from, to, visitor);
  }

 private:
  static constexpr size_t kBucket = 16;  // items scanned together at the bottom of the tree

  // The extent holds a value from `from` to `to`; an empty one holds none.
  static bool meets(Extent e, int from, int to) { return e.start < e.end && e.start <= to && e.end > from; }

  template <class Visitor>
  bool descend(size_t node, int from, int to, Visitor &visitor) const {
    if (!meets(tree_[node], from, to)) return false;
    if (node >= leaves_) {
      const size_t first = (node - leaves_) * kBucket;
      for (size_t i = first; i < std::min(first + kBucket, extents_.size()); ++i)
        if (meets(extents_[i], from, to) && visitor(i)) return true;
      return false;
    }
    return descend(2 * node, from, to, visitor) || descend(2 * node + 1, from, to, visitor);
  }

  std::vector<Extent> extents_;
  std::vector<Extent> tree_;  // heap order; a node holds the lowest start and highest end below it
  size_t leaves_ = 0;
};

}  // namespace qm
