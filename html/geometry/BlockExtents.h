#pragma once
// One index over the blocks of a cell, as the last layout left them: a
// paint asks for the blocks that may paint inside its clip, hit tests for
// the blocks that hold a point or a character, each in the order a plain
// walk over the blocks meets them, without walking them all.
//
// It knows no block: the cell hands over each block's numbers, in order,
// and seals them. Rows count from the cell's top, where the blocks' tops
// run as the sum of their heights (failed blocks keep none). Made again,
// it keeps the room the blocks took.
#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "html/geometry/Extent.h"
#include "html/geometry/ExtentTree.h"

namespace qm {

class BlockExtents {
 public:
  // What the index takes of a block.
  struct Block {
    int height = 0;       // what it advances the layout
    int paintHeight = 0;  // what it covers below its top
    int paintAbove = 0;   // rows its painting reaches above its top ...
    int paintBelow = 0;   // ... and below paintHeight
    int laidOutAt = 0;    // the document y it was last laid out at
    int firstIndex = 0;   // its characters [firstIndex, firstIndex + charCount]
    int charCount = 0;
    bool failed = false;  // takes no room, paints nothing, holds no point
  };

  // No blocks, for a cell whose top is at document y `cellTop`; not sealed.
  void clear(int cellTop);
  // The next block.
  void add(const Block &block);
  // The blocks added are all there are: queries may be asked.
  void seal();
  bool sealed() const { return sealed_; }
  // The blocks changed: nothing holds until the index is made again.
  void forget() { sealed_ = false; }

  size_t size() const { return tops_.size(); }
  // The running top of block i.
  int top(size_t i) const { return tops_[i]; }
  // The running top past the last block, within the layout's extent.
  int height() const { return int(std::min<int64_t>(exactTop_, kMaxExtent)); }

  // Every block stands where its running top puts it below the cell's top,
  // none with a negative height, none painting past the layout's extent: a
  // paint from the cell's top may place the blocks by the index.
  bool paintable() const { return paintable_; }
  // A paint placed the blocks elsewhere: only the hit tests hold.
  void forgetPaint() { paintable_ = false; }
  // Visits in order the blocks that are not failed whose painting may reach
  // the rows from `from` to `to` (a block that paints no row reaches none),
  // visitor(index) answering whether to stop there; true when one did.
  template <class Visitor>
  bool visitPainting(int64_t from, int64_t to, Visitor &&visitor) const {
    return painting_.visit(clampedInt(from), clampedInt(to), visitor);
  }

  // Visits in order the blocks that are not failed and whose painted extent
  // [top, top + paintHeight) holds y, as visitor(index, top); stops as above.
  template <class Visitor>
  bool visitPainted(int y, Visitor &&visitor) const {
    return painting_.visit(y, [&](size_t i) { return y >= tops_[i] && y < paintedEnds_[i] && visitor(i, tops_[i]); });
  }
  // The first block that is not failed whose extent [.., top + height)
  // passes y; -1 when none does.
  int firstPassing(int y) const;
  // Visits in order the blocks whose characters [firstIndex, firstIndex +
  // charCount] hold the index (the end included), failed ones too.
  template <class Visitor>
  bool visitHolding(int index, Visitor &&visitor) const {
    return holding_.visit(index, visitor);
  }

 private:
  static int clampedInt(int64_t v) { return int(std::clamp<int64_t>(v, INT_MIN, INT_MAX)); }

  std::vector<int> tops_;
  std::vector<int> paintedEnds_;  // top + paintHeight
  std::vector<int> passed_;       // the furthest top + height up to each block, INT_MIN before any
  ExtentTree painting_;           // the rows each block may paint
  ExtentTree holding_;            // the characters each block holds
  int cellTop_ = 0;
  int top_ = 0;           // the running top, within the extent
  int passedSoFar_ = 0;   // INT_MIN before any block
  int64_t exactTop_ = 0;  // the top a paint from the cell's top gives
  bool paintable_ = true;
  bool sealed_ = false;
};

}  // namespace qm
