#pragma once
// Floats and list indents of one cell, in document pixels.
//
// The records of each side are kept in the order they were added. Layout
// adds them at a y that never decreases, and each new record starts at the
// indent then in force plus its own width; so of the records covering a
// y, the newest holds the indent there. A tree of their bottoms finds that
// record in a few steps, which keeps a page of many floats and lists
// linear. Records added out of that order are answered by a plain walk.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace qm {

// One float or list indent, over the rows [Top, Bottom).
struct IndentRec {
  int X = 0;
  int Top = 0;
  int Bottom = 0;
  int Level = 0;  // 0 for a float
};

enum class FloatSide { Left, Right, None };

// The records of one side.
class IndentSide {
 public:
  void clear();
  // Appends a record; `widening` says that its X reaches at least as far
  // as the indent in force at its top.
  size_t add(const IndentRec &record, bool widening);
  // A list indent ends: its level becomes 0 and its bottom the given one.
  void close(size_t i, int bottom);
  const IndentRec &operator[](size_t i) const { return records_[i]; }
  size_t size() const { return records_.size(); }
  // The X in force at y, taking the largest (left) or the smallest (right)
  // of the covering records; 0 when none covers y.
  int indentAt(int y, bool left) const;
  // Records and tree nodes looked at by queries so far.
  uint64_t work() const { return work_; }

 private:
  // The newest record before `end` whose bottom lies below y, or npos.
  size_t newestReaching(size_t node, size_t from, size_t to, size_t end, int y) const;
  void setLeaf(size_t i, int bottom);
  int findIndent(int y, bool left) const;

  std::vector<IndentRec> records_;
  std::vector<int> bottoms_;  // max-tree over the records' bottoms, leaves from `leaves_`
  size_t leaves_ = 0;
  bool ordered_ = true;
  mutable uint64_t work_ = 0;
  // The last answer: a line asks for the same y while it is fitted and
  // again while it is finished. Any change of the records forgets it.
  struct LastQuery {
    int y = 0;
    bool left = false;
    int x = 0;
  };
  mutable std::optional<LastQuery> last_;
};

class IndentManagerBasic {
 public:
  int Width = 0;
  int ClipWidth = 0;
  int CurrentLevel = 0;
  int LeftEdge = 0;
  int RightEdge = 0;

  void reset(int left, int right);
  void clear();
  int leftIndent(int y) const;
  int rightSide(int y) const;
  void addFloat(int y, int width, FloatSide side, int height);
  int getFloatBottom() const { return floatBottom_; }
  int getClearLeft() const { return clearLeft_; }
  int getClearRight() const { return clearRight_; }
  void setLevel(int y, int level);
  int belowCurrentLevel() const;
  // Records and tree nodes looked at by queries so far, for tests that
  // bound the work of a layout.
  uint64_t work() const { return records_ ? records_->left.work() + records_->right.work() : 0; }

 private:
  // Made with the first float or list indent: most cells have none.
  struct Records {
    IndentSide left, right;
    std::vector<size_t> open;  // the list indents still open, in level order
    // Closed records of the left side: bottoms by X, each X kept only when
    // its bottom passes those of every larger X.
    std::map<int, int> closedBelow;
  };
  Records &records();
  void addClosed(const IndentRec &record);

  std::unique_ptr<Records> records_;
  int floatBottom_ = 0;
  int clearLeft_ = 0, clearRight_ = 0;
};

}  // namespace qm
