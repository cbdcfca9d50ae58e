#include "html/doc/SectionList.h"

#include <algorithm>

#include "html/doc/DumpWriter.h"
#include "html/doc/Forms.h"
#include "html/doc/ImageMap.h"
#include "html/doc/InlineImage.h"
#include "html/geometry/Extent.h"
#include "html/images/UrlNames.h"
#include "html/images/ViewerGIF.h"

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

// ---- TSectionList -------------------------------------------------------

TSectionList::TSectionList(ViewerHost &host) : TCell(this), host_(host) {}

TSectionList::~TSectionList() { ClearDocument(); }

void TSectionList::ClearDocument() {
  contentLife_ = std::make_shared<const int>(0);
  if (background_ && BackgroundLooked) host_.releaseImage(BackgroundName);
  background_ = nullptr;
  BackgroundName.clear();
  BackgroundLooked = false;
  // Registries first, then the blocks, then the forms that own the
  // controls the blocks point to.
  Anchors.clear();
  AnimatedImages.clear();
  PendingImages.clear();
  failedImages_.clear();
  copyPixels_ = 0;
  FormControls.clear();
  MapItems.clear();
  LayoutMessages.clear();
  clearBlocks();
  Forms.clear();
  SelStart = SelEnd = 0;
}

void TSectionList::SetDefaults(const std::string &fontName, const std::string &preFontName, TColor background,
                               TColor hotSpotColour, TColor fontColour, int fontSize) {
  Defaults.DefFontName = fontName;
  Defaults.DefPreFontName = preFontName;
  Defaults.HotSpotColour = hotSpotColour;
  Defaults.FontColour = fontColour;
  Defaults.DefFontSize = fontSize;
  SetBackground(background);
  RefreshFonts();
}

void TSectionList::SetBackground(TColor colour) {
  BackColour = colour;
  if (OnBackgroundChange) OnBackgroundChange(*this);
}

void TSectionList::SetBackgroundImage(const std::string &name) {
  if (background_ && BackgroundLooked) host_.releaseImage(BackgroundName);
  background_ = nullptr;
  BackgroundName = name;
  BackgroundLooked = false;
}

const TGraphic *TSectionList::BackgroundBitmap() {
  if (!BackgroundLooked && ShowImages && !BackgroundName.empty()) fetchBackground();
  return background_;
}

void TSectionList::fetchBackground() {
  BackgroundLooked = true;
  const ImageFetch fetch = GetImage(BackgroundName, Transparency::None);
  if (fetch.picture) background_ = fetch.picture;
  else if (fetch.delayed) PendingImages.push_back({imageCacheKey(BackgroundName), nullptr});
}

bool TSectionList::PictureDelivered(const std::string &source) {
  const std::string key = imageCacheKey(source);
  std::vector<TImageObj *> images;
  bool background = false;
  // Off the list first: an image still listed would wait once more.
  std::erase_if(PendingImages, [&](const PendingImage &p) {
    if (p.key != key) return false;
    if (p.image) images.push_back(p.image);
    else background = true;
    return true;
  });
  if (images.empty() && !background) return false;
  for (TImageObj *image : images) image->PictureDelivered();
  if (background && !background_ && imageCacheKey(BackgroundName) == key) fetchBackground();
  widthsChanged();
  return true;
}

void TSectionList::SetYOffset(int y) {
  if (y == YOffset) return;
  YOffset = y;
  ControlsMoved = true;
  for (const auto &form : Forms)
    for (const auto &control : form->controls()) control->Shown = false;
}

int TSectionList::SectionTop(int n) const {
  const int last = std::min(n, int(count()) - 1);
  return last > 0 ? extents().top(size_t(last)) : 0;
}

ImageFetch TSectionList::GetImage(const std::string &name, Transparency requested) {
  if (name.empty()) return {};
  // Every further reference would cost the same read and decode again.
  const std::string key = imageCacheKey(name);
  if (failedImages_.contains(key)) return {};
  ImageFetch fetch = host_.fetchImage(name, requested);
  if (!fetch.picture && !fetch.delayed) failedImages_.insert(key);
  return fetch;
}

bool TSectionList::claimCopyPixels(int64_t pixels) {
  if (pixels > copyPixelLimit_ - copyPixels_) return false;
  copyPixels_ += pixels;
  return true;
}

void TSectionList::addAnchor(const std::string &upperName, TSectionBase *section) {
  Anchors.emplace(upperName, section);
}

int TSectionList::LayOutDocument(int y, int width, int &maxWidth) {
  LayoutMessages.clear();
  sizeControls();
  struct PassScope {
    uint64_t &pass;
    ~PassScope() { pass = 0; }
  } scope{LayoutPass};
  LayoutPass = ++passes_;
  int index = 0;
  const int height = LayOut(y, index, maxWidth, width);
  // Every animation starts again from its first frame.
  for (TViewerGIF *gif : AnimatedImages) {
    gif->SetCurrentFrame(1);
    gif->SetAnimate(false);
    gif->SetAnimate(true);
  }
  HideControls();
  showLayoutMessages();
  return height;
}

void TSectionList::sizeControls() {
  std::vector<QSize> sizes;
  for (const auto &form : Forms)
    for (const auto &control : form->controls()) {
      control->setSize();
      sizes.push_back(control->Size);
    }
  if (sizes == laidOutControlSizes_ && ShowImages == laidOutShowImages_) return;
  laidOutControlSizes_ = std::move(sizes);
  laidOutShowImages_ = ShowImages;
  widthsChanged();
}

int TSectionList::DrawDocument(ViewerCanvas &canvas, const QRect &clip, int x, int y, int clipWidth) {
  // Painting marks again the images it draws. One wholly outside the clip
  // keeps its mark: a repaint of part of the window, such as another
  // image's next frame, does not take it out of sight.
  for (TViewerGIF *gif : AnimatedImages)
    if (gif->PaintedRect().intersects(clip)) gif->PaintedFlag = false;
  return Draw(canvas, clip, x, y, clipWidth);
}

void TSectionList::ControlsPlaced() {
  if (!ControlsMoved) return;
  HideControls();
  ControlsMoved = false;
}

std::vector<QRect> TSectionList::AnimationTick() {
  std::vector<QRect> changed;
  for (TViewerGIF *gif : AnimatedImages)
    if (gif->PaintedFlag)
      if (const std::optional<QRect> r = gif->Step()) {
        changed.push_back(*r);
        host_.invalidate(*r);
      }
  return changed;
}

void TSectionList::HideControls() {
  if (FormControls.empty()) return;
  bool focusInside = false;
  for (const TFormControlObj *control : FormControls)
    if (const FormWidget *w = control->existingWidget(); w && w->hasFocus()) focusInside = true;
  for (TFormControlObj *control : FormControls) {
    FormWidget *w = control->existingWidget();
    if (control->Shown || !w) continue;
    if (focusInside) {
      // Parked out of sight, so the focus can stay in the document.
      w->setVisible(true);
      w->move(QPoint(-4000, w->pos().y()));
    } else {
      w->setVisible(false);
    }
  }
}

void TSectionList::showLayoutMessages() {
  std::vector<QString> messages;
  messages.swap(LayoutMessages);
  for (const QString &m : messages) host_.showError(m);
}

}  // namespace qm
