#pragma once
// Floats and list indents of one cell, in document pixels.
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

class IndentManagerBasic {
 public:
  int Width = 0;
  int ClipWidth = 0;
  std::vector<IndentRec> LeftList, RightList;
  int CurrentLevel = 0;
  int LeftEdge = 0;
  int RightEdge = 0;

  void reset(int left, int right);
  void clear();
  int leftIndent(int y) const;
  int rightSide(int y) const;
  void addFloat(int y, int width, FloatSide side, int height);
  int getFloatBottom() const;
  int getClearLeft() const;
  int getClearRight() const;
  void setLevel(int y, int level);
  int belowCurrentLevel() const;
};

}  // namespace qm
