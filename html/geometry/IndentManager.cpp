/*
 * Tracks float and list indents for each side and answers the indent at a row. IndentSide keeps
 * its records in the order added, with a max-tree over their bottoms. While the records stay
 * ordered, a query binary-searches for those starting at or above y and descends the tree to the
 * newest one still covering y; otherwise it scans them all. IndentManagerBasic adds floats and
 * list levels through the two sides, keeps the clear bottoms, and keeps the closedBelow map that
 * belowCurrentLevel reads.
 */
#include "html/geometry/IndentManager.h"

#include <algorithm>
#include <climits>

#include "html/geometry/Extent.h"

namespace qm {

namespace {
constexpr int kListStep = 35;
// An open list indent reaches past the end of any page, laid out at its
// extent or not.
constexpr int kOpenBottom = kMaxExtent + 1;
constexpr size_t npos = SIZE_MAX;
}  // namespace

// ---- IndentSide ---------------------------------------------------------

void IndentSide::clear() {
  last_.reset();
  records_.clear();
  bottoms_.clear();
  leaves_ = 0;
  ordered_ = true;
}

void IndentSide::setLeaf(size_t i, int bottom) {
  last_.reset();
  size_t node = leaves_ + i;
  bottoms_[node] = bottom;
  // Each ancestor is recomputed from its two children, so the root stays the largest bottom after
  // any leaf changes.
  for (node /= 2; node > 0; node /= 2) bottoms_[node] = std::max(bottoms_[2 * node], bottoms_[2 * node + 1]);
}

size_t IndentSide::add(const IndentRec &record, bool widening) {
  last_.reset();
  // A narrowing record, or one starting above the previous one, breaks the rule that the newest
  // covering record holds the indent, so from then on queries use the full scan.
  if (!widening || (!records_.empty() && record.Top < records_.back().Top)) ordered_ = false;
  records_.push_back(record);
  if (records_.size() > leaves_) {
    // Twice the leaves, the tree built again from the records.
    leaves_ = std::max<size_t>(16, 2 * leaves_);
    // Unused leaves hold INT_MIN, so they never reach below any y.
    bottoms_.assign(2 * leaves_, INT_MIN);
    for (size_t i = 0; i < records_.size(); ++i) bottoms_[leaves_ + i] = records_[i].Bottom;
    for (size_t node = leaves_ - 1; node > 0; --node)
      bottoms_[node] = std::max(bottoms_[2 * node], bottoms_[2 * node + 1]);
  } else {
    setLeaf(records_.size() - 1, record.Bottom);
  }
  return records_.size() - 1;
}

void IndentSide::close(size_t i, int bottom) {
  last_.reset();
  IndentRec &r = records_[i];
  // A record that grows may now cover a newer one that did not see it.
  if (bottom > r.Bottom) ordered_ = false;
  r.Level = 0;
  r.Bottom = bottom;
  setLeaf(i, bottom);
}

size_t IndentSide::newestReaching(size_t node, size_t from, size_t to, size_t end, int y) const {
  ++work_;
  // A subtree lying wholly at or past `end`, or whose largest bottom does not pass y, holds no
  // covering record.
  if (from >= end || bottoms_[node] <= y) return npos;
  if (to - from == 1) return from;
  const size_t middle = from + (to - from) / 2;
  // The right half holds newer records and is searched first, so the first hit is the newest.
  const size_t found = newestReaching(2 * node + 1, middle, to, end, y);
  return found != npos ? found : newestReaching(2 * node, from, middle, end, y);
}

int IndentSide::indentAt(int y, bool left) const {
  if (last_ && last_->y == y && last_->left == left) return last_->x;
  const int x = findIndent(y, left);
  last_ = LastQuery{y, left, x};
  return x;
}

int IndentSide::findIndent(int y, bool left) const {
  int x = 0;
  if (!ordered_) {
    for (const IndentRec &r : records_) {
      ++work_;
      // Left takes the largest X; right takes the smallest, since right offsets grow more negative
      // inward.
      if (r.Top <= y && y < r.Bottom) x = left ? std::max(x, r.X) : std::min(x, r.X);
    }
    return x;
  }
  // The records that start at or above y, then the newest of them that
  // reaches below it.
  const auto end =
      std::upper_bound(records_.begin(), records_.end(), y, [](int v, const IndentRec &r) { return v < r.Top; });
  if (end == records_.begin()) return 0;
  const size_t i = newestReaching(1, 0, leaves_, size_t(end - records_.begin()), y);
  if (i == npos) return 0;
  // The clamp against 0 matches the scan, which starts from x = 0.
  return left ? std::max(0, records_[i].X) : std::min(0, records_[i].X);
}

// ---- IndentManagerBasic -------------------------------------------------

void IndentManagerBasic::reset(int left, int right) {
  LeftEdge = left;
  RightEdge = right;
  CurrentLevel = 0;
}

IndentManagerBasic::Records &IndentManagerBasic::records() {
  // The records are made on first use; the const queries treat a null records_ as no indent.
  if (!records_) records_ = std::make_unique<Records>();
  return *records_;
}

void IndentManagerBasic::clear() {
  if (records_) {
    records_->left.clear();
    records_->right.clear();
    records_->open.clear();
    records_->closedBelow.clear();
  }
  floatBottom_ = clearLeft_ = clearRight_ = 0;
}

int IndentManagerBasic::leftIndent(int y) const {
  return records_ ? LeftEdge + records_->left.indentAt(y, true) : LeftEdge;
}

int IndentManagerBasic::rightSide(int y) const {
  return records_ ? RightEdge + records_->right.indentAt(y, false) : RightEdge;
}

void IndentManagerBasic::addClosed(const IndentRec &record) {
  floatBottom_ = std::max(floatBottom_, record.Bottom);
  // clearLeft_ is one past the bottom, the first row this record no longer covers.
  clearLeft_ = std::max(clearLeft_, record.Bottom + 1);
  // The largest bottom of any X beyond a given one is the first entry past
  // it: a new record drops the smaller X whose bottoms it reaches.
  std::map<int, int> &closed = records().closedBelow;
  // E.g. with {10:200, 40:150}, a record X 20 bottom 180: lower_bound finds 40, whose 150 < 180,
  // so 20:180 is inserted and 10:200 stays, since 200 > 180.
  auto it = closed.lower_bound(record.X);
  if (it != closed.end() && it->second >= record.Bottom) return;
  it = closed.insert_or_assign(record.X, record.Bottom).first;
  while (it != closed.begin() && std::prev(it)->second <= record.Bottom) closed.erase(std::prev(it));
}

void IndentManagerBasic::addFloat(int y, int width, FloatSide side, int height) {
  const int bottom = addExtent(y, height);
  switch (side) {
    case FloatSide::Left: {
      // Stored as an offset from LeftEdge: the indent in force at y plus the float's width.
      const IndentRec r{addExtent(int64_t(leftIndent(y)) - LeftEdge, width), y, bottom, 0};
      records().left.add(r, width >= 0);
      addClosed(r);
      break;
    }
    case FloatSide::Right: {
      // The offset in force minus the width, so right floats stacked at one row grow more
      // negative.
      const IndentRec r{addExtent(int64_t(rightSide(y)) - RightEdge, -int64_t(width)), y, bottom, 0};
      records().right.add(r, width >= 0);
      // Right floats only raise the clear bottoms; closedBelow serves the left side alone.
      floatBottom_ = std::max(floatBottom_, bottom);
      clearRight_ = std::max(clearRight_, bottom + 1);
      break;
    }
    case FloatSide::None: break;
  }
}

void IndentManagerBasic::setLevel(int y, int level) {
  if (level > CurrentLevel) {
    for (int id = CurrentLevel + 1; id <= level; ++id) {
      // Each new level steps kListStep past the indent then in force and stays open with a bottom
      // below any page.
      const IndentRec r{addExtent(int64_t(leftIndent(y)) - LeftEdge, kListStep), y, kOpenBottom, id};
      Records &rs = records();
      rs.open.push_back(rs.left.add(r, true));
    }
  } else if (level < CurrentLevel && records_) {
    Records &rs = *records_;
    // Open indents deeper than the new level close at the row above y, move into closedBelow and
    // drop out of open.
    std::erase_if(rs.open, [&](size_t i) {
      if (rs.left[i].Level <= level) return false;
      rs.left.close(i, y - 1);
      addClosed(rs.left[i]);
      return true;
    });
  }
  CurrentLevel = level;
}

int IndentManagerBasic::belowCurrentLevel() const {
  if (!records_) return 0;
  const Records &rs = *records_;
  // x is the X of the open indent at the current level, 0 at level 0; v ends one past the furthest
  // bottom of any closed or open left record reaching beyond x.
  int x = 0;
  if (CurrentLevel > 0)
    for (const size_t i : rs.open)
      if (rs.left[i].Level == CurrentLevel) x = rs.left[i].X;
  int v = 0;
  if (const auto it = rs.closedBelow.upper_bound(x); it != rs.closedBelow.end()) v = it->second + 1;
  for (const size_t i : rs.open)
    if (rs.left[i].X > x) v = std::max(v, rs.left[i].Bottom + 1);
  return v;
}

}  // namespace qm
