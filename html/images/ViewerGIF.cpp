/*
 * Loads a GIF into frames, composes the current frame onto one work surface and advances, paints
 * and exports that surface. Loading decodes twice: a scan with ScanOnly_ set, during which
 * Compose, DisposeFrame, Step and draw do nothing, then the full decode. Advancing always goes
 * through moveTo: it applies the current frame's disposal (or clears the surface for frame 1),
 * then Compose draws the new frame. Surface_, CurrentFrame_ and each frame's Saved picture are the
 * state these steps share.
 */
#include "html/images/ViewerGIF.h"

#include <QPainter>
#include <algorithm>
#include <chrono>

#include "html/images/ImageCache.h"
#include "html/images/PictureFile.h"
#include "platform/base/Exceptions.h"

namespace qm {

namespace {

// Background of a surface with no transparent frame; with one, the background is 0, fully
// transparent.
constexpr QRgb kOpaqueBlack = 0xFF000000;

// 1 bit, white where the image's alpha is 0.
QImage maskOf(const QImage &image) {
  // Index 0 is black and 1 is white; the mask starts all black and only pixels with alpha 0 turn
  // white.
  QImage mask(image.size(), QImage::Format_Mono);
  mask.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
  mask.fill(0);
  for (int y = 0; y < image.height(); ++y) {
    const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x)
      if (qAlpha(line[x]) == 0) mask.setPixel(x, y, 1);
  }
  return mask;
}

}  // namespace

// Only differences of these values are used, as Step's elapsed time.
int64_t steadyMilliseconds() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

QImage TFrame::Picture() const { return Image.isNull() ? QImage() : Image.convertToFormat(QImage::Format_RGB32); }

QImage TFrame::Mask() const { return FrameTransparent && !Image.isNull() ? maskOf(Image) : QImage(); }

TViewerGIF::TViewerGIF(MillisecondClock clock) : clock_(std::move(clock)) {}

TViewerGIF::~TViewerGIF() = default;

// notAnimated comes from the scan, before any pixel is decoded; a failed full decode purges the
// cache of unused entries before reporting failure.
bool TViewerGIF::load(std::span<const uint8_t> data, bool &notAnimated) {
  // 1. The structure only: frame count, sizes, no pixels.
  ScanOnly_ = true;
  const bool scanned = Decode(data);
  ScanOnly_ = false;
  if (!scanned) return false;
  SetAnimate(false);
  Visible_ = false;
  notAnimated = !Animated_;
  // 2. The whole file.
  if (!Decode(data)) {
    imageCache().purgeCache();
    return false;
  }
  return true;
}

std::unique_ptr<TViewerGIF> TViewerGIF::CreateGifFromStream(std::span<const uint8_t> data, bool &notAnimated,
                                                            MillisecondClock clock) {
  auto gif = std::make_unique<TViewerGIF>(std::move(clock));
  if (!gif->load(data, notAnimated)) return nullptr;
  return gif;
}

std::unique_ptr<TViewerGIF> TViewerGIF::CreateGifFromFile(const QString &fileName, bool &notAnimated,
                                                          MillisecondClock clock) {
  const SharedBytes bytes = readPictureFile(fileName);
  return CreateGifFromStream(bytes.span(), notAnimated, std::move(clock));
}

std::unique_ptr<TViewerGIF> TViewerGIF::CreateCopy(const TViewerGIF &image) {
  // Fields left out keep their defaults: frame 1, LoopsDone_ 1, SkipNextStep_ set and not
  // animating, so the copy starts as a fresh animation.
  auto copy = std::make_unique<TViewerGIF>(image.clock_);
  copy->GlobalColours_ = image.GlobalColours_;
  copy->ScreenWidth_ = image.ScreenWidth_;
  copy->ScreenHeight_ = image.ScreenHeight_;
  copy->FramePixels_ = image.FramePixels_;
  copy->SurfacePixels_ = image.SurfacePixels_;
  copy->GlobalBits_ = image.GlobalBits_;
  copy->LoopCount_ = image.LoopCount_;
  copy->Speed_ = image.Speed_;
  copy->Visible_ = image.Visible_;
  copy->AnyTransparent_ = image.AnyTransparent_;
  copy->Animated_ = image.Animated_;
  copy->Empty_ = image.Empty_;
  copy->IsCopy_ = true;
  for (const auto &f : image.Frames_) {
    auto frame = std::make_unique<TFrame>(*f);  // pixels are shared until written
    // Each copy keeps its own restore pictures; sharing them would let one copy's disposal write
    // into another's.
    frame->Saved = QImage();
    copy->Frames_.push_back(std::move(frame));
  }
  // Needs ScreenWidth_ and ScreenHeight_ set above; Compose then draws frame 1 onto the new
  // surface.
  copy->makeSurface();
  copy->Compose();
  return copy;
}

// Returns to the empty state: no frames or surface, frame 1, one loop, first step held.
void TViewerGIF::clear() {
  Frames_.clear();
  GlobalColours_.fill(qRgb(0, 0, 0));
  Surface_ = QImage();
  ScreenWidth_ = ScreenHeight_ = 0;
  FramePixels_ = SurfacePixels_ = 0;
  CurrentFrame_ = 1;
  LoopCount_ = 1;
  LoopsDone_ = 1;
  SkipNextStep_ = true;
  GlobalBits_ = 0;
  AnyTransparent_ = false;
  Animated_ = false;
  Empty_ = true;
}

// Must follow setting the screen size; the new surface starts filled as clearSurface fills it.
void TViewerGIF::makeSurface() {
  Surface_ = QImage(ScreenWidth_, ScreenHeight_, QImage::Format_ARGB32_Premultiplied);
  clearSurface();
}

void TViewerGIF::clearSurface() {
  // Black, and with a mask surface it would be white: transparent.
  Surface_.fill(AnyTransparent_ ? 0 : kOpaqueBlack);
}

// Moves to frame n (1 to FrameCount). Each pass starts as the first did,
// from a clear screen, or what the last pass left would show through a
// first frame that does not cover it all.
void TViewerGIF::moveTo(int n) {
  // Going back to frame 1 skips the current frame's disposal, since the whole surface is cleared
  // anyway.
  if (n == 1) clearSurface();
  else DisposeFrame(*Frames_[size_t(CurrentFrame_ - 1)]);
  CurrentFrame_ = n;
  Compose();
}

void TViewerGIF::Compose() {
  if (ScanOnly_ || Frames_.empty() || Surface_.isNull()) return;
  TFrame &f = *Frames_[size_t(CurrentFrame_ - 1)];
  // Saved before drawing, so disposal 3 later puts back what was under the frame.
  if (f.FrameDisposal == 3) saveUnder(f);
  if (f.Image.isNull()) return;
  QPainter p(&Surface_);
  // A transparent frame blends, so its alpha-0 pixels leave the surface unchanged; an opaque one
  // replaces its rectangle outright.
  p.setCompositionMode(f.FrameTransparent ? QPainter::CompositionMode_SourceOver : QPainter::CompositionMode_Source);
  p.drawImage(f.FrameLeft, f.FrameTop, f.Image);
}

// The copy is made once and written over on later turns: a new one made
// while the old one lives would be a picture beyond the ceilings' count. An
// empty frame covers nothing (and copying an empty rectangle would give the
// whole screen).
void TViewerGIF::saveUnder(TFrame &f) {
  const QRect r = f.rect();
  if (r.isEmpty()) return;
  if (f.Saved.size() != r.size()) {
    f.Saved = QImage();
    f.Saved = Surface_.copy(r);
    return;
  }
  QPainter p(&f.Saved);
  p.setCompositionMode(QPainter::CompositionMode_Source);
  // Same size as before: the rectangle is written into the existing copy at its origin.
  p.drawImage(QPoint(0, 0), Surface_, r);
}

void TViewerGIF::DisposeFrame(TFrame &f) {
  if (ScanOnly_ || Surface_.isNull()) return;
  if (f.FrameDisposal == 2) {
    QPainter p(&Surface_);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    // Source mode is needed so that filling with 0 actually makes the rectangle transparent
    // instead of blending nothing.
    p.fillRect(f.rect(), QColor::fromRgba(AnyTransparent_ ? 0 : kOpaqueBlack));
  } else if (f.FrameDisposal == 3 && !f.Saved.isNull()) {
    QPainter p(&Surface_);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(f.FrameLeft, f.FrameTop, f.Saved);
  }
}

int TViewerGIF::delayOf(int frame, bool rounded) const {
  // The stored delay times 100 over Speed_ percent: a delay of 50 at speed 300 gives 5000/300 = 16
  // ms, or (5000+150)/300 = 17 ms rounded; a delay of 0 becomes 1 ms.
  const int64_t delay = int64_t(Frames_[size_t(frame - 1)]->FrameDelay) * 100;
  const int64_t ms = rounded ? (delay + Speed_ / 2) / Speed_ : delay / Speed_;
  return int(std::clamp<int64_t>(ms, 1, INT32_MAX));
}

void TViewerGIF::SetAnimate(bool on) {
  if (on == Animating_) return;
  // Each toggle restarts the loop count; timing is set only when there is a later frame to move
  // to.
  Animating_ = on;
  LoopsDone_ = 1;
  if (on && Frames_.size() > 1) {
    NextDelay_ = delayOf(CurrentFrame_, false);
    LastStepTime_ = clock_();
  }
}

void TViewerGIF::SetCurrentFrame(int n) {
  if (n == CurrentFrame_ || Frames_.empty()) return;
  const int count = FrameCount();
  // Out-of-range numbers wrap: with 5 frames, 6 goes to frame 1 and 0 or below to frame 5.
  moveTo(n > count ? 1 : n <= 0 ? count : n);
}

std::optional<QRect> TViewerGIF::Step() {
  if (!Animating_ || Empty_ || ScanOnly_ || Frames_.empty()) return std::nullopt;
  const int64_t now = clock_();
  if (now - LastStepTime_ < NextDelay_) return std::nullopt;
  LastStepTime_ = now;
  // 1. Loops are counted on the last frame; the last pass stops there.
  if (LoopCount_ > 0 && CurrentFrame_ == FrameCount()) {
    if (LoopsDone_ >= LoopCount_) {
      SetAnimate(false);
      return std::nullopt;
    }
    ++LoopsDone_;
  }
  // 2. The first frame is held for one extra step.
  std::optional<QRect> changed;
  if (SkipNextStep_) {
    SkipNextStep_ = false;
  } else {
    // Wraps from the last frame to 1: with 3 frames, 3 goes to 1 and 1 goes to 2.
    moveTo(CurrentFrame_ % FrameCount() + 1);
    changed = Painted_;
  }
  // After the first step, delays are rounded rather than truncated.
  NextDelay_ = delayOf(CurrentFrame_, true);
  return changed;
}

void TViewerGIF::PaintScaled(QPainter &painter, const QRect &target) {
  RecordPaint(target);
  draw(painter, target);
}

void TViewerGIF::RecordPaint(const QRect &target) {
  Painted_ = target;
  PaintedFlag = true;
}

void TViewerGIF::draw(QPainter &painter, const QRect &rect) const {
  if (!Visible_ || Empty_ || ScanOnly_ || Frames_.empty() || Surface_.isNull()) return;
  painter.save();
  // No smoothing, so scaling repeats pixels.
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  // An opaque first frame is a plain copy: what no frame covered is black.
  if (AnyTransparent_ && !Frames_.front()->FrameTransparent) painter.fillRect(rect, Qt::black);
  painter.drawImage(rect, Surface_);
  painter.restore();
}

std::unique_ptr<TBitmap> TViewerGIF::StillPicture() const {
  auto bmp = std::make_unique<TBitmap>();
  // An empty bitmap, not null, when there is no surface; the conversion turns transparent pixels
  // black.
  if (!Surface_.isNull()) bmp->assign(Surface_.convertToFormat(QImage::Format_RGB32));
  return bmp;
}

std::unique_ptr<TBitmap> TViewerGIF::StillMask() const {
  if (!AnyTransparent_ || Surface_.isNull()) return nullptr;
  auto mask = std::make_unique<TBitmap>();
  mask->assign(maskOf(Surface_), PixelFormat::Bit1);
  return mask;
}

void TViewerGIF::loadFromStream(ByteReader &in) {
  // Decoding into a fresh object leaves this one untouched when EInvalidGraphic is thrown; all
  // remaining stream bytes count as consumed.
  TViewerGIF fresh(clock_);
  bool notAnimated = false;
  if (!fresh.load(in.rest(), notAnimated)) throw EInvalidGraphic();
  in.skip(in.remaining());
  *this = std::move(fresh);
}

void TViewerGIF::saveToStream(ByteWriter &out) const { StillPicture()->saveToStream(out); }

}  // namespace qm
