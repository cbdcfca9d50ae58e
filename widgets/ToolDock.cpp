/*
 * Lays out docked tool windows in rows along one side of its parent. arrange() sorts windows_ by
 * row and position, closes up empty rows and gives any full-size window a row of its own. It then
 * keeps windows from overlapping, pulls overflowing rows back into the client length, and places
 * each window. The sum of the rows becomes thickness_. alignToParent sizes the dock across to that
 * thickness and aligns it to the side that position_ selects. While arrangeDisable_ is above zero,
 * arrange only marks itself pending, and endArrange runs it when the count drops to zero.
 */
#include "widgets/ToolDock.h"

#include <QEvent>
#include <QPainter>
#include <algorithm>

#include "platform/ui/ClassRegistry.h"
#include "platform/ui/Layout.h"
#include "platform/base/Exceptions.h"
#include "widgets/KitColors.h"
#include "widgets/SortList.h"
#include "widgets/ToolWindow.h"

namespace qm {

namespace {
constexpr int kMinRowThickness = 8;
constexpr int kRowFrame = 4;  // 2-pixel docked frame on both sides
}  // namespace

// The dock is built without a parent, so setParentControl can refuse the parent before the dock
// goes into it.
TToolDock::TToolDock(QWidget *parent) : QWidget(nullptr), color_(clBtnFace) {
  qRegisterMetaType<TCustomToolWindow *>();
  setParentControl(parent);
}

TToolDock::~TToolDock() {
  // Docked windows die with the dock's children after this part is gone.
  for (auto *w : windows_) w->dockedTo_ = nullptr;
  // Children that are not in windows_ are cleared as well.
  for (QObject *c : children())
    if (auto *w = qobject_cast<TCustomToolWindow *>(c)) w->dockedTo_ = nullptr;
}

void TToolDock::checkParent(QWidget *parent) const {
  if (qobject_cast<TToolDock *>(parent) || qobject_cast<TCustomToolWindow *>(parent))
    throw EInvalidOperation(
        QStringLiteral("A TToolDock control cannot be placed inside a tool window or another TToolDock"));
}

void TToolDock::setParentControl(QWidget *parent) {
  checkParent(parent);
  setParent(parent);
  alignToParent();
}

void TToolDock::alignToParent() {
  // The thickness across the dock; the parent's alignment gives the rest, the
  // docks of each side stacked in creation order.
  const QMargins m = contentsMargins();
  // Example: thickness 26 with top and bottom bound lines gives a height of 28.
  if (dockType() == dtHorizontal) {
    const int t = thickness_ + m.top() + m.bottom();
    if (height() != t) resize(width(), t);
  } else {
    const int t = thickness_ + m.left() + m.right();
    if (width() != t) resize(t, height());
  }
  if (!parentWidget()) return;
  static constexpr Align kAligns[] = {Align::Top, Align::Bottom, Align::Left, Align::Right};
  // If the alignment is already right, the parent is realigned instead, so a new thickness still
  // takes effect.
  if (alignOf(this) != kAligns[position_]) setAlign(this, kAligns[position_]);
  else realign(parentWidget());
}

void TToolDock::setAllowDrag(bool v) {
  if (v == allowDrag_) return;
  allowDrag_ = v;
  for (auto *w : windows_) w->arrangeToContents();
  arrange();
}

void TToolDock::setBoundLines(TDockBoundLines v) {
  // Only the four line bits are kept.
  boundLines_ = v & 15;
  applyMargins();
  arrange();
}

void TToolDock::applyMargins() {
  // Lines get margins only when the dock is at least 2x2, the same limit below which paintEvent
  // draws none.
  const bool room = width() >= 2 && height() >= 2;
  auto line = [&](int bit) { return room && (boundLines_ & bit) ? 1 : 0; };
  setContentsMargins(line(blLeft), line(blTop), line(blRight), line(blBottom));
}

void TToolDock::setColor(TColor v) {
  color_ = v;
  // The transparent tile is drawn in this colour.
  backgroundChanged();
}

void TToolDock::setBackground(const TBitmap &picture) {
  background_ = picture;
  backgroundChanged();
}

void TToolDock::setBackgroundOnToolbars(bool v) {
  backgroundOnToolbars_ = v;
  repaintWithToolbars();
}

void TToolDock::setBackgroundTransparent(bool v) {
  backgroundTransparent_ = v;
  if (!background_.isEmpty()) backgroundChanged();
}

void TToolDock::backgroundChanged() {
  tile_ = QPixmap();
  repaintWithToolbars();
}

void TToolDock::repaintWithToolbars() {
  update();
  for (auto *w : windows_) w->update();
}

const QPixmap &TToolDock::backgroundTile() const {
  // The tile is built lazily and cached until backgroundChanged clears it. When transparent, every
  // pixel equal to the bottom-left pixel is replaced by the dock colour.
  if (tile_.isNull() && !background_.isEmpty()) {
    QImage image = background_.image().convertToFormat(QImage::Format_RGB32);
    if (backgroundTransparent_) {
      const QRgb from = image.pixel(0, image.height() - 1);
      const QRgb to = widgetColor(color_, palette()).rgb();
      for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        std::replace(line, line + image.width(), from, to);
      }
    }
    tile_ = QPixmap::fromImage(image);
  }
  return tile_;
}

void TToolDock::paintBackground(QPainter &painter, const QRect &area, QPoint clientOrigin) const {
  if (background_.isEmpty()) return;
  const QPixmap &tile = backgroundTile();
  // drawTiledPixmap takes the offset into the tile of the area's first pixel.
  const QPoint into = area.topLeft() - clientOrigin;
  const int w = tile.width(), h = tile.height();
  // The remainder is kept non-negative: into.x = -5 with a tile 32 wide gives 27.
  const QPoint offset(((into.x() % w) + w) % w, ((into.y() % h) + h) % h);
  painter.drawTiledPixmap(area, tile, offset);
}

void TToolDock::setFixAlign(bool v) {
  fixAlign_ = v;
  arrange();
}

void TToolDock::setLimitToOneRow(bool v) {
  limitToOneRow_ = v;
  arrange();
}

void TToolDock::setPosition(int v) {
  if (v == position_) return;
  for (QObject *c : children())
    if (c->isWidgetType())
      throw EInvalidOperation(QStringLiteral("Cannot change Position of a TToolDock if it already contains controls"));
  position_ = std::clamp(v, int(dpTop), int(dpRight));
  arrange();
}

int TToolDock::clientLength() const {
  const QRect r = contentsRect();
  return dockType() == dtHorizontal ? r.width() : r.height();
}

// Each row spans its size plus the 4-pixel frame. Up to 5 pixels past its start counts as the
// boundary before it; anything deeper counts as inside it, up to 5 pixels short of its end.
// Example with rowSizes_ {22}: coord 3 gives {0,true}, 10 gives {0,false}, and 22 gives {1,true}.
TToolDock::RowHit TToolDock::rowAt(int coord) const {
  int b = 0;
  for (int i = 0; i < int(rowSizes_.size()); ++i) {
    const int e = b + rowSizes_[size_t(i)] + kRowFrame;
    if (coord <= b + 5) return {i, true};
    if (coord <= e - 5) return {i, false};
    b = e;
  }
  return {int(rowSizes_.size()), true};
}

void TToolDock::endArrange() {
  if (arrangeDisable_ > 0 && --arrangeDisable_ == 0 && arrangePending_) arrange();
}

// An inserting call without append only takes the bar out. If the list is unchanged, nothing is
// arranged and no signal is sent.
void TToolDock::insertRemoveBar(TCustomToolWindow *bar, bool inserting, bool append) {
  const auto it = std::find(windows_.begin(), windows_.end(), bar);
  bool changed = false;
  if (it != windows_.end()) {
    windows_.erase(it);
    changed = true;
  }
  if (inserting && append) {
    windows_.push_back(bar);
    changed = true;
  }
  if (!changed) return;
  arrange();
  bar->arrangeToContents();
  emit insertRemoveBarEvent(bar, inserting);
}

void TToolDock::arrange() {
  if (arrangeDisable_ > 0) {
    arrangePending_ = true;
    return;
  }
  arrangePending_ = false;
  const bool horizontal = dockType() == dtHorizontal;
  auto length = [&](const TCustomToolWindow *w) { return horizontal ? w->width() : w->height(); };
  if (windows_.empty()) {
    rowSizes_.clear();
    // An empty dock is 0 thick, or 1 thick with fixAlign_ set.
    thickness_ = fixAlign_ ? 1 : 0;
  } else {
    raise();
    // The list keeps the sorted order; equal keys come out as this sort leaves them.
    SortList(windows_, [](const TCustomToolWindow *a, const TCustomToolWindow *b) {
      if (a->dockRow_ != b->dockRow_) return a->dockRow_ < b->dockRow_ ? -1 : 1;
      return a->dockPos_ < b->dockPos_ ? -1 : a->dockPos_ > b->dockPos_ ? 1 : 0;
    });
    const std::vector<TCustomToolWindow *> &list = windows_;
    if (limitToOneRow_)
      for (auto *w : list) w->dockRow_ = 0;
    // Close up rows that no window uses.
    std::vector<int> used;
    for (auto *w : list) used.push_back(w->dockRow_);
    std::sort(used.begin(), used.end());
    used.erase(std::unique(used.begin(), used.end()), used.end());
    for (auto *w : list) w->dockRow_ = int(std::lower_bound(used.begin(), used.end(), w->dockRow_) - used.begin());
    int rows = int(used.size());
    auto rowOf = [&](int r) {
      std::vector<TCustomToolWindow *> out;
      for (auto *w : list)
        if (w->dockRow_ == r) out.push_back(w);
      return out;
    };
    for (int r = 0; r < rows; ++r) {
      auto row = rowOf(r);
      for (auto *w : row) {
        // The full-size window keeps row r alone, and every other window at row r or beyond moves
        // down a row. The others in r are then handled at r+1.
        if (w->fullSize_ && row.size() > 1) {
          for (auto *o : list)
            if (o != w && o->dockRow_ >= r) ++o->dockRow_;
          ++rows;
          row = {w};
          break;
        }
      }
      // Each window starts at its own position or at the end of the one before, whichever is
      // later. Widths 50 and 40 at positions 0 and 30 put the second at 50.
      int p = 0;
      for (auto *w : row) {
        if (p < w->dockPos_) p = w->dockPos_;
        else w->dockPos_ = p;
        p += length(w);
      }
    }
    // Each row is at least 8 thick, or as thick as its thickest window.
    rowSizes_.assign(size_t(rows), kMinRowThickness);
    for (auto *w : list)
      rowSizes_[size_t(w->dockRow_)] = std::max(rowSizes_[size_t(w->dockRow_)], w->DockedThickness(dockType()));
    const int client = clientLength();
    for (int r = 0; r < rows; ++r) {
      auto row = rowOf(r);
      if (row.empty()) continue;
      // If the last window ends past the client length, every window that is not full-size moves
      // back by the overflow. Client 300 with the last window ending at 340 moves each one back
      // 40; the pass below raises negative positions to 0 and removes any overlap again.
      const int overflow = row.back()->dockPos_ + length(row.back()) - client;
      for (auto *w : row) {
        if (w->fullSize_) w->dockPos_ = 0;
        else if (overflow > 0) w->dockPos_ -= overflow;
      }
    }
    const QRect cr = contentsRect();
    int o = 0;
    for (int r = 0; r < rows; ++r) {
      const int t = rowSizes_[size_t(r)];
      int p = 0;
      for (auto *w : rowOf(r)) {
        if (p < w->dockPos_) p = w->dockPos_;
        else w->dockPos_ = p;
        ++w->inhibitBounds_;
        // A full-size window spans the whole contents rect; every window is as thick as its row
        // plus the frame.
        if (horizontal)
          w->setGeometry(cr.left() + p, cr.top() + o, w->fullSize_ ? cr.width() : w->width(), t + kRowFrame);
        else w->setGeometry(cr.left() + o, cr.top() + p, t + kRowFrame, w->fullSize_ ? cr.height() : w->height());
        --w->inhibitBounds_;
        p += length(w);
      }
      o += t + kRowFrame;
    }
    // Example: rows of 22 and 8 give 26+12 = 38.
    thickness_ = o;
  }
  alignToParent();
}

void TToolDock::resizeEvent(QResizeEvent *) {
  applyMargins();
  // The flag stops arrange from running again when alignToParent resizes the dock.
  if (!inResize_) {
    inResize_ = true;
    arrange();
    inResize_ = false;
  }
  emit resized();
}

void TToolDock::moveEvent(QMoveEvent *) {
  if (!background_.isEmpty()) update();
}

void TToolDock::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.fillRect(rect(), widgetColor(color_, palette()));
  // The tile is anchored at the contents origin.
  paintBackground(p, contentsRect(), contentsRect().topLeft());
  const QRect r = rect();
  if (r.width() < 2 || r.height() < 2) return;
  const QColor shadow = widgetColor(clBtnShadow, palette());
  const QColor light = widgetColor(clBtnHighlight, palette());
  // The top and left lines are shadow-coloured and the bottom and right lines highlight-coloured,
  // each one pixel thick, inside the margins set by applyMargins.
  if (boundLines_ & blTop) p.fillRect(QRect(0, 0, r.width(), 1), shadow);
  if (boundLines_ & blLeft) p.fillRect(QRect(0, 0, 1, r.height()), shadow);
  if (boundLines_ & blBottom) p.fillRect(QRect(0, r.height() - 1, r.width(), 1), light);
  if (boundLines_ & blRight) p.fillRect(QRect(r.width() - 1, 0, 1, r.height()), light);
}

QM_REGISTER_CLASS(TToolDock);

}  // namespace qm
