#include "html/doc/IndentManager.h"

#include <algorithm>

namespace qm {

namespace {
constexpr int kListStep = 35;
constexpr int kOpenBottom = 9999999;

int clearOf(const std::vector<IndentRec> &list) {
  int v = 0;
  for (const IndentRec &r : list)
    if (r.ID == 0) v = std::max(v, r.YB + 1);
  return v;
}
}  // namespace

void IndentManagerBasic::reset(int left, int right) {
  LfEdge = left;
  RtEdge = right;
  CurrentID = 0;
}

void IndentManagerBasic::clear() {
  L.clear();
  R.clear();
}

int IndentManagerBasic::leftIndent(int y) const {
  int x = 0;
  for (const IndentRec &r : L)
    if (r.YT <= y && y < r.YB) x = std::max(x, r.X);
  return LfEdge + x;
}

int IndentManagerBasic::rightSide(int y) const {
  int x = 0;
  for (const IndentRec &r : R)
    if (r.YT <= y && y < r.YB) x = std::min(x, r.X);
  return RtEdge + x;
}

void IndentManagerBasic::addFloat(int y, int width, FloatSide side, int height) {
  switch (side) {
    case FloatSide::Left: L.push_back({leftIndent(y) + width - LfEdge, y, y + height, 0}); break;
    case FloatSide::Right: R.push_back({rightSide(y) - RtEdge - width, y, y + height, 0}); break;
    case FloatSide::None: break;
  }
}

int IndentManagerBasic::getFloatBottom() const {
  int v = 0;
  for (const auto *list : {&L, &R})
    for (const IndentRec &r : *list)
      if (r.ID == 0) v = std::max(v, r.YB);
  return v;
}

int IndentManagerBasic::getClearLeft() const { return clearOf(L); }
int IndentManagerBasic::getClearRight() const { return clearOf(R); }

void IndentManagerBasic::setLevel(int y, int level) {
  if (level > CurrentID) {
    for (int id = CurrentID + 1; id <= level; ++id) L.push_back({leftIndent(y) - LfEdge + kListStep, y, kOpenBottom, id});
  } else if (level < CurrentID) {
    for (IndentRec &r : L)
      if (r.ID > level) {
        r.ID = 0;
        r.YB = y - 1;
      }
  }
  CurrentID = level;
}

int IndentManagerBasic::belowCurrentLevel() const {
  int x = 0;
  bool found = false;
  for (const IndentRec &r : L)
    if (r.ID == CurrentID && CurrentID > 0) {
      x = r.X;
      found = true;
    }
  if (!found) x = 0;
  int v = 0;
  for (const IndentRec &r : L)
    if (r.X > x) v = std::max(v, r.YB + 1);
  return v;
}

}  // namespace qm
