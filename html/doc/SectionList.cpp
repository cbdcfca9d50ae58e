// What every block does unless its kind says otherwise, and the cell:
// its blocks laid out, painted, dumped and asked in order, through the
// cell's index where a long page would otherwise be walked whole.
#include "html/doc/SectionList.h"

#include <algorithm>

#include "html/doc/DumpWriter.h"
#include "html/geometry/Extent.h"

namespace qm {

// ---- TSectionBase -------------------------------------------------------

int TSectionBase::LayOut(int, int &index, int &maxWidth, IndentManagerBasic &floats) {
  FirstIndex = index;
  PaintHeight = BlockHeight;
  PaintAbove = PaintBelow = 0;
  maxWidth = floats.Width;
  return BlockHeight;
}

bool TSectionBase::paintMeets(const QRect &clip, int top) const {
  return int64_t(top) - PaintAbove <= clip.bottom() && int64_t(top) + PaintHeight + PaintBelow > clip.top();
}

int TSectionBase::Draw(ViewerCanvas &, const QRect &, IndentManagerBasic &, int, int y) {
  BlockTop = y;
  return addExtent(y, BlockHeight);
}

bool TSectionBase::LinkAt(int, int, LinkHit &) { return false; }
bool TSectionBase::ImageAt(int, int, ImageHit &) { return false; }
int TSectionBase::IndexAt(int, int, IndexHit &) { return -1; }
int TSectionBase::FindText(int, std::string_view, bool) const { return -1; }
bool TSectionBase::IndexToPoint(int, QPoint &) const { return false; }
bool TSectionBase::CharAt(int, char &, const TSectionBase *&) const { return false; }

void TSectionBase::MinMaxWidths(int &min, int &max) { min = max = 0; }

void TSectionBase::unregister() {
  std::erase_if(Owner->Anchors, [&](const auto &a) { return a.second == this; });
  forEachCell([](TCell &cell) {
    for (const auto &inner : cell.blocks()) inner->unregister();
  });
}

// ---- TCell --------------------------------------------------------------

namespace {

// What the cell's index takes of a block.
BlockExtents::Block indexed(const TSectionBase &b) {
  return {b.BlockHeight, b.PaintHeight, b.PaintAbove, b.PaintBelow, b.BlockTop, b.FirstIndex, b.CharCount, b.Failed};
}

}  // namespace

TCell::TCell(TSectionList *owner) : Owner(owner) {}
TCell::~TCell() = default;

void TCell::AddBlock(std::unique_ptr<TSectionBase> block) {
  if (!block) return;
  block->complete();
  block->Owner = Owner;
  block->RefreshOwn();
  Owner->widthsChanged();
  forgetExtents();
  blocks_.push_back(std::move(block));
}

int TCell::LayOut(int y, int &index, int &maxWidth, int width) {
  // 1. A fresh float manager over the width.
  Floats.clear();
  Floats.reset(0, width);
  Floats.Width = width;
  BlockTop = y;
  FirstIndex = index;
  forgetExtents();
  int height = 0;
  maxWidth = 0;
  int64_t top = 0, reach = 0, rise = 0;
  // 2. The blocks in order; one that fails keeps no height.
  for (const auto &owned : blocks_) {
    TSectionBase *block = owned.get();
    if (block->Failed) {
      block->FirstIndex = index;
      continue;
    }
    int blockMax = 0;
    try {
      height = addExtent(height, block->LayOut(addExtent(y, height), index, blockMax, Floats));
      maxWidth = std::max(maxWidth, blockMax);
    } catch (const EProcessError &e) {
      Owner->LayoutMessages.push_back(e.message());
      block->Failed = true;
      block->BlockHeight = block->PaintHeight = 0;
      block->PaintAbove = block->PaintBelow = 0;
      Owner->widthsChanged();
    }
    if (!block->Failed) {
      reach = std::max(reach, top + std::max(block->BlockHeight, block->PaintHeight) + block->PaintBelow);
      rise = std::min(rise, top - block->PaintAbove);
      top += block->BlockHeight;
    }
  }
  PaintFrom = int(std::max<int64_t>(rise, -kMaxExtent));
  PaintTo = int(std::min<int64_t>(std::max<int64_t>(reach, std::max(height, Floats.getFloatBottom() - y)), kMaxExtent));
  // 3.
  CharCount = index - FirstIndex;
  forgetExtents();
  // 4. Floats reaching below the last block lengthen the cell.
  return std::max(height, Floats.getFloatBottom() - y);
}

void TCell::MinMaxWidths(int &min, int &max) {
  min = max = 0;
  for (const auto &block : blocks_) {
    if (block->Failed) continue;
    int bmin = 0, bmax = 0;
    block->MinMaxWidths(bmin, bmax);
    min = std::max(min, bmin);
    max = std::max(max, bmax);
  }
}

int TCell::Draw(ViewerCanvas &canvas, const QRect &clip, int x, int y, int clipWidth) {
  Floats.reset(x, x + Floats.Width);
  Floats.ClipWidth = clipWidth;
  const BlockExtents &index = extents();
  if (index.paintable() && y == BlockTop && y >= -kMaxExtent) {
    // Laid out from this same top, the blocks start where they were laid
    // out: only those that may paint inside the clip are asked.
    const int64_t offset = int64_t(y) - Owner->YOffset;  // the window row of the cell's top
    index.visitPainting(int64_t(clip.top()) - offset, int64_t(clip.bottom()) - offset, [&](size_t i) {
      TSectionBase &block = *blocks_[i];
      // What was laid out at the extent piles up there, out of reach of
      // the scroll bar: it is not drawn.
      if (block.BlockTop >= kMaxExtent) return true;
      block.Draw(canvas, clip, Floats, x, block.BlockTop);
      return false;
    });
    return addExtent(y, index.height());
  }
  // Painted from elsewhere, blocks may note other tops than their layout's.
  if (y != BlockTop) extents_->forgetPaint();
  for (const auto &block : blocks_) {
    if (block->Failed) continue;
    if (y >= kMaxExtent) break;
    y = block->Draw(canvas, clip, Floats, x, y);
  }
  return y;
}

const BlockExtents &TCell::extents() const {
  if (!extents_) extents_ = std::make_unique<BlockExtents>();
  if (!extents_->sealed()) {
    extents_->clear(BlockTop);
    for (const auto &block : blocks_) extents_->add(indexed(*block));
    extents_->seal();
  }
  return *extents_;
}

void TCell::forgetExtents() {
  if (extents_) extents_->forget();
}

void TCell::clearBlocks() {
  extents_.reset();
  blocks_.clear();
}

bool TCell::LinkAt(int x, int y, LinkHit &hit) {
  return extents().visitPainted(y, [&](size_t i, int top) { return blocks_[i]->LinkAt(x, y - top, hit); });
}

bool TCell::ImageAt(int x, int y, ImageHit &hit) {
  return extents().visitPainted(y, [&](size_t i, int top) { return blocks_[i]->ImageAt(x, y - top, hit); });
}

TSectionBase *TCell::SectionAtY(int y, int &blockTop, int &blockNumber) const {
  const int i = extents().firstPassing(y);
  if (i < 0) return nullptr;
  blockTop = extents().top(size_t(i));
  blockNumber = i;
  return blocks_[size_t(i)].get();
}

int TCell::IndexAt(int x, int y, IndexHit &hit) {
  int top = 0, number = 0;
  TSectionBase *block = SectionAtY(y, top, number);
  if (!block) return -1;
  const int index = block->IndexAt(x, y - top, hit);
  hit.caretY = addExtent(hit.caretY, top);
  if (index >= 0 && !hit.cell) hit.cell = this;
  return index;
}

int TCell::FindText(int from, std::string_view text, bool matchCase) const {
  for (const auto &block : blocks_)
    if (const int found = block->FindText(from, text, matchCase); found >= 0) return found;
  return -1;
}

// A block places only its own characters, so only the blocks holding the
// index are asked.
bool TCell::IndexToPoint(int index, QPoint &point) const {
  return extents().visitHolding(
      index, [&](size_t i) { return !blocks_[i]->Failed && blocks_[i]->IndexToPoint(index, point); });
}

bool TCell::CharAt(int index, char &ch, const TSectionBase *&found) const {
  return extents().visitHolding(index, [&](size_t i) { return blocks_[i]->CharAt(index, ch, found); });
}

std::string TCell::CopySelection() const {
  std::string text;
  if (Owner->SelStart >= Owner->SelEnd) return text;
  for (const auto &block : blocks_) {
    if (block->FirstIndex + block->CharCount <= Owner->SelStart) continue;
    if (block->FirstIndex >= Owner->SelEnd) break;
    text += block->CopySelection();
  }
  return text;
}

void TCell::RefreshFonts() {
  for (const auto &block : blocks_) block->RefreshFonts();
}

void TCell::dump(DumpWriter &out, int depth) const {
  for (const auto &block : blocks_) {
    block->dump(out, depth);
    if (!out.layout()) continue;
    const TSectionBase &b = *block;
    out.line(depth + 1, "@ top=" + std::to_string(b.BlockTop) + " height=" + std::to_string(b.BlockHeight) +
                            " paint=" + std::to_string(b.PaintHeight) + " index=" + std::to_string(b.FirstIndex) + "+" +
                            std::to_string(b.CharCount) + (b.Failed ? " failed" : ""));
  }
}

}  // namespace qm
