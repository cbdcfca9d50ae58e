#pragma once
// Floats and list indents of one cell, in document pixels.
#include <vector>

namespace qm {

struct IndentRec {
  int X = 0;
  int YT = 0;  // top
  int YB = 0;  // bottom, exclusive
  int ID = 0;  // 0 for a float, else the list level
};

enum class FloatSide { Left, Right, None };

class IndentManagerBasic {
 public:
  int Width = 0;
  int ClipWidth = 0;
  std::vector<IndentRec> L, R;
  int CurrentID = 0;
  int LfEdge = 0;
  int RtEdge = 0;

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
