/*
 * Tracks the floats and list indents of a cell as records over row ranges. Left records hold
 * offsets from LeftEdge and right records hold negative offsets from RightEdge. The edge at a row
 * comes from the deepest record covering it. Floats carry Level 0. List levels stay open until the
 * level drops, and after that they count like floats for clearing.
 */
#include "html/doc/IndentManager.h"

#include <algorithm>

namespace qm {

namespace {
constexpr int kListStep = 35;
constexpr int kOpenBottom = 9999999;

int clearOf(const std::vector<IndentRec> &list) {
  int v = 0;
  for (const IndentRec &r : list)
    if (r.Level == 0) v = std::max(v, r.Bottom + 1);
  return v;
}
}  // namespace

void IndentManagerBasic::reset(int left, int right) {
  LeftEdge = left;
  RightEdge = right;
  CurrentLevel = 0;
}

void IndentManagerBasic::clear() {
  LeftList.clear();
  RightList.clear();
}

int IndentManagerBasic::leftIndent(int y) const {
  int x = 0;
  for (const IndentRec &r : LeftList)
    if (r.Top <= y && y < r.Bottom) x = std::max(x, r.X);
  return LeftEdge + x;
}

int IndentManagerBasic::rightSide(int y) const {
  int x = 0;
  for (const IndentRec &r : RightList)
    if (r.Top <= y && y < r.Bottom) x = std::min(x, r.X);
  return RightEdge + x;
}

void IndentManagerBasic::addFloat(int y, int width, FloatSide side, int height) {
  switch (side) {
    // The float starts at the indent already in force at y, so it stacks beside earlier floats.
    // For example, LeftEdge 10 with a float of X 30 gives leftIndent 40; a new width of 20 then
    // stores X 50.
    case FloatSide::Left: LeftList.push_back({leftIndent(y) + width - LeftEdge, y, y + height, 0}); break;
    case FloatSide::Right: RightList.push_back({rightSide(y) - RightEdge - width, y, y + height, 0}); break;
    case FloatSide::None: break;
  }
}

int IndentManagerBasic::getFloatBottom() const {
  int v = 0;
  for (const auto *list : {&LeftList, &RightList})
    for (const IndentRec &r : *list)
      if (r.Level == 0) v = std::max(v, r.Bottom);
  return v;
}

int IndentManagerBasic::getClearLeft() const { return clearOf(LeftList); }
int IndentManagerBasic::getClearRight() const { return clearOf(RightList); }

void IndentManagerBasic::setLevel(int y, int level) {
  if (level > CurrentLevel) {
    // Each new level reads the indent that includes the record just pushed. Going from level 0 to
    // 2 at indent 0 therefore gives X 35, then X 70.
    for (int id = CurrentLevel + 1; id <= level; ++id) LeftList.push_back({leftIndent(y) - LeftEdge + kListStep, y, kOpenBottom, id});
  } else if (level < CurrentLevel) {
    for (IndentRec &r : LeftList)
      if (r.Level > level) {
        r.Level = 0;
        r.Bottom = y - 1;
      }
  }
  CurrentLevel = level;
}

int IndentManagerBasic::belowCurrentLevel() const {
  int x = 0;
  bool found = false;
  for (const IndentRec &r : LeftList)
    if (r.Level == CurrentLevel && CurrentLevel > 0) {
      x = r.X;
      found = true;
    }
  if (!found) x = 0;
  int v = 0;
  for (const IndentRec &r : LeftList)
    if (r.X > x) v = std::max(v, r.Bottom + 1);
  return v;
}

}  // namespace qm
