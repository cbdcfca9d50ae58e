// The document: its lifetime and defaults, its background, its layout and
// painting as a whole, the animation's tick, and its hold on the objects
// its blocks hold: registries emptied with the blocks, form controls sized
// for layout, marked unpainted by a scroll and hidden or parked when no
// paint placed them, and pictures that the host delivers late.
#include <algorithm>

#include "html/doc/Forms.h"
#include "html/doc/ImageMap.h"
#include "html/doc/InlineImage.h"
#include "html/doc/SectionList.h"
#include "html/images/UrlNames.h"
#include "html/images/ViewerGIF.h"

namespace qm {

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
  // Every further reference would cost the same read and decode again. A
  // failure is kept under the name as asked: the host may serve a name that
  // differs from it only in letter case, and then the case-blind cache
  // holds a picture for both.
  const std::string key = imageCacheKey(name);
  const auto failed = failedImages_.find(key);
  if (failed != failedImages_.end() && failed->second.contains(name)) return {};
  ImageFetch fetch = host_.fetchImage(name, requested);
  if (fetch.picture) {
    if (failed != failedImages_.end()) failedImages_.erase(failed);
  } else if (!fetch.delayed) {
    failedImages_[key].insert(name);
  }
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
