#include "html/doc/BlockExtents.h"

#include <algorithm>
#include <bit>
#include <climits>

#include "html/doc/Extent.h"
#include "html/doc/SectionList.h"

namespace qm {

namespace {

constexpr size_t kBucket = 16;  // blocks scanned together at the bottom of the tree

}  // namespace

void BlockExtents::clear() {
  blocks_ = nullptr;
  tops_.clear();
  tree_.clear();
  leaves_ = 0;
  built_ = false;
}

BlockExtents::Node BlockExtents::none() { return {INT_MAX, INT_MIN, INT_MIN, INT_MAX, INT_MIN}; }

BlockExtents::Node BlockExtents::merge(const Node &a, const Node &b) {
  return {std::min(a.minTop, b.minTop), std::max(a.maxPaintEnd, b.maxPaintEnd), std::max(a.maxBlockEnd, b.maxBlockEnd),
          std::min(a.minFirst, b.minFirst), std::max(a.maxLast, b.maxLast)};
}

BlockExtents::Node BlockExtents::leafOf(size_t i) const {
  const TSectionBase &block = *(*blocks_)[i];
  Node n = none();
  n.minFirst = block.FirstIndex;
  n.maxLast = block.FirstIndex + block.CharCount;
  if (!block.Failed) {
    n.minTop = tops_[i];
    n.maxPaintEnd = addExtent(tops_[i], block.PaintHeight);
    n.maxBlockEnd = addExtent(tops_[i], block.BlockHeight);
  }
  return n;
}

void BlockExtents::build(const Blocks &blocks) {
  clear();
  blocks_ = &blocks;
  tops_.resize(blocks.size());
  int top = 0;
  for (size_t i = 0; i < blocks.size(); ++i) {
    tops_[i] = top;
    top = addExtent(top, blocks[i]->BlockHeight);
  }
  const size_t buckets = (blocks.size() + kBucket - 1) / kBucket;
  leaves_ = std::bit_ceil(std::max<size_t>(buckets, 1));
  tree_.assign(2 * leaves_, none());
  for (size_t i = 0; i < blocks.size(); ++i) {
    Node &leaf = tree_[leaves_ + i / kBucket];
    leaf = merge(leaf, leafOf(i));
  }
  for (size_t k = leaves_ - 1; k >= 1; --k) tree_[k] = merge(tree_[2 * k], tree_[2 * k + 1]);
  built_ = true;
}

bool BlockExtents::descend(size_t node, const std::function<bool(const Node &)> &fits,
                           const std::function<bool(size_t first, size_t end)> &scan) const {
  if (!fits(tree_[node])) return false;
  if (node >= leaves_) {
    const size_t first = (node - leaves_) * kBucket;
    return scan(first, std::min(first + kBucket, tops_.size()));
  }
  return descend(2 * node, fits, scan) || descend(2 * node + 1, fits, scan);
}

bool BlockExtents::visitPainted(int y, const std::function<bool(size_t, int)> &visit) const {
  if (tops_.empty()) return false;
  const auto fits = [y](const Node &n) { return n.minTop <= y && y < n.maxPaintEnd; };
  return descend(1, fits, [&](size_t first, size_t end) {
    for (size_t i = first; i < end; ++i) {
      const TSectionBase &block = *(*blocks_)[i];
      if (!block.Failed && y >= tops_[i] && y < addExtent(tops_[i], block.PaintHeight) && visit(i, tops_[i]))
        return true;
    }
    return false;
  });
}

int BlockExtents::firstPassing(int y) const {
  if (tops_.empty()) return -1;
  int found = -1;
  descend(
      1, [y](const Node &n) { return n.maxBlockEnd > y; },
      [&](size_t first, size_t end) {
        for (size_t i = first; i < end; ++i) {
          const TSectionBase &block = *(*blocks_)[i];
          if (!block.Failed && addExtent(tops_[i], block.BlockHeight) > y) {
            found = int(i);
            return true;
          }
        }
        return false;
      });
  return found;
}

bool BlockExtents::visitHolding(int index, const std::function<bool(size_t)> &visit) const {
  if (tops_.empty()) return false;
  const auto fits = [index](const Node &n) { return n.minFirst <= index && index <= n.maxLast; };
  return descend(1, fits, [&](size_t first, size_t end) {
    for (size_t i = first; i < end; ++i) {
      const TSectionBase &block = *(*blocks_)[i];
      if (index >= block.FirstIndex && index <= block.FirstIndex + block.CharCount && visit(i)) return true;
    }
    return false;
  });
}

}  // namespace qm
