#pragma once
// The viewer's own GIF decoder and animator, apart from the GIF codec: it
// reads a whole file into frames, composes the current frame onto a work
// surface at the GIF's own size, honours disposal, delays and the loop
// count, and paints itself scaled (nearest neighbour). No threads: the
// document's timer calls Step.
//
// The work surface is one ARGB image with binary alpha: transparent where
// the mask surface would be white, and then black, so drawing it once over
// the canvas gives the same pixels as the XOR/AND/OR raster sequence.
#include <QImage>
#include <QRect>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/picture/Bitmap.h"
#include "platform/picture/Graphic.h"

class QPainter;

namespace qm {

// Milliseconds of a steady clock; tests inject their own.
using MillisecondClock = std::function<int64_t()>;
int64_t steadyMilliseconds();

class TViewerGIF;

// One image of the file.
class TFrame {
 public:
  int FrameLeft = 0, FrameTop = 0, FrameWidth = 0, FrameHeight = 0;
  int LocalBits = 0;          // bits per entry of the local colour table; 0 without one
  int FrameDelay = 0;         // milliseconds
  uint8_t FrameDisposal = 0;  // 0 none, 1 leave, 2 restore to background, 3 restore previous
  bool HasLocalColours = false;
  bool FrameInterlaced = false;
  bool FrameTransparent = false;
  uint8_t FrameTransparentIndex = 0;
  uint8_t TransparentRed = 0, TransparentGreen = 0, TransparentBlue = 0;
  // The local table, or the global one; always 256 entries, black past the file's.
  std::array<QRgb, 256> Colours{};
  std::string Comment;

  // RGB32 for an opaque frame; premultiplied ARGB with binary alpha for a
  // transparent one (transparent pixels are 0, i.e. black).
  QImage Image;
  // The surface under a frame with disposal 3, taken before it is composed
  // (into the same picture on each turn); null for an empty frame.
  QImage Saved;

  // The frame's pixels with transparent ones black.
  QImage Picture() const;
  // 1 bit, white where transparent; null for an opaque frame.
  QImage Mask() const;
  QRect rect() const { return QRect(FrameLeft, FrameTop, FrameWidth, FrameHeight); }
};

class TViewerGIF : public TGraphic {
 public:
  // Frames beyond this many are not read.
  static constexpr int kMaxFrames = 256;
  // No frame, and no logical screen, may hold more pixels than kMaxPixels;
  // all frames together no more than kMaxTotalPixels; and the frames, the
  // copies that frames restoring what they cover keep, and the screen they
  // are composed on (32-bit pictures all) no more than kMaxPicturePixels.
  // The bounds are the picture's, whatever the file's size: a flat picture
  // of 16 M pixels takes a few KB.
  static constexpr int64_t kMaxPixels = int64_t(16) << 20;
  static constexpr int64_t kMaxTotalPixels = int64_t(32) << 20;
  static constexpr int64_t kMaxPicturePixels = int64_t(64) << 20;

  explicit TViewerGIF(MillisecondClock clock = steadyMilliseconds);
  ~TViewerGIF() override;

  // Two-step creation: the structure is read first, then the whole file.
  // Null when the data is not a GIF or fails to decode; notAnimated tells
  // whether the file holds a single frame.
  static std::unique_ptr<TViewerGIF> CreateGifFromStream(std::span<const uint8_t> data, bool &notAnimated,
                                                         MillisecondClock clock = steadyMilliseconds);
  static std::unique_ptr<TViewerGIF> CreateGifFromFile(const QString &fileName, bool &notAnimated,
                                                       MillisecondClock clock = steadyMilliseconds);
  // A private animated copy for one more inline image: same frames, its own
  // surface and state, on frame 1.
  static std::unique_ptr<TViewerGIF> CreateCopy(const TViewerGIF &image);

  // Reads the whole file; false (and no frames) on any error.
  bool Decode(std::span<const uint8_t> data);

  void SetAnimate(bool on);
  void SetCurrentFrame(int n);
  void SetVisible(bool on) { Visible_ = on; }
  // Percent of the file's pace; at least 1.
  void SetSpeed(int percent) { Speed_ = percent < 1 ? 1 : percent; }
  // Called by the document's timer: moves to the next frame when its delay
  // has passed. Returns the rectangle last painted when the picture changed.
  std::optional<QRect> Step();
  // Paints the whole logical screen scaled into `target` (nearest
  // neighbour) over what the canvas holds; records the painted rectangle.
  void PaintScaled(QPainter &painter, const QRect &target);
  // What PaintScaled records, for a document that paints through a canvas
  // (which calls draw): the rectangle Step returns, and the painted flag.
  void RecordPaint(const QRect &target);

  // The pixels the decoded picture holds (frames, saved copies, screen),
  // and those a copy holds of its own (screen and saved copies: the frames
  // are shared).
  int64_t PicturePixels() const { return FramePixels_ + SurfacePixels_; }
  int64_t CopyPixels() const { return SurfacePixels_; }

  bool Animated() const { return Animated_; }
  bool Animating() const { return Animating_; }
  bool Empty() const { return Empty_; }
  bool Visible() const { return Visible_; }
  bool AnyTransparent() const { return AnyTransparent_; }
  bool IsCopy() const { return IsCopy_; }
  int CurrentFrame() const { return CurrentFrame_; }
  int FrameCount() const { return int(Frames_.size()); }
  int LoopCount() const { return LoopCount_; }
  int LoopsDone() const { return LoopsDone_; }
  int Speed() const { return Speed_; }
  int ScreenWidth() const { return ScreenWidth_; }
  int ScreenHeight() const { return ScreenHeight_; }
  int GlobalBits() const { return GlobalBits_; }
  bool SkipNextStep() const { return SkipNextStep_; }
  // Frames numbered from 1.
  const TFrame &Frame(int n) const { return *Frames_.at(size_t(n - 1)); }
  // The composed picture: screen size, binary alpha where AnyTransparent.
  const QImage &Surface() const { return Surface_; }
  QRect PaintedRect() const { return Painted_; }

  // Set by each paint; the document clears it before painting and steps only those set.
  bool PaintedFlag = false;

  // The composed picture as a still bitmap (transparent pixels black) and,
  // when any frame is transparent, its mask (white = transparent).
  std::unique_ptr<TBitmap> StillPicture() const;
  std::unique_ptr<TBitmap> StillMask() const;

  // TGraphic: the logical screen's size; reading decodes the rest of the
  // stream (EInvalidGraphic on failure); saving writes the composed picture
  // as a bitmap; drawing is PaintScaled without recording.
  int width() const override { return ScreenWidth_; }
  int height() const override { return ScreenHeight_; }
  bool isEmpty() const override { return Empty_ || Frames_.empty(); }
  void loadFromStream(ByteReader &in) override;
  void saveToStream(ByteWriter &out) const override;
  void draw(QPainter &painter, const QRect &rect) const override;

 private:
  friend class ViewerGifReader;

  TViewerGIF &operator=(TViewerGIF &&) = default;
  // Scan, then decode in full; false (the cache purged of unused entries
  // when the full decode fails) on any failure.
  bool load(std::span<const uint8_t> data, bool &notAnimated);
  void clear();
  void makeSurface();
  void clearSurface();
  void moveTo(int n);
  void Compose();
  void saveUnder(TFrame &frame);
  void DisposeFrame(TFrame &frame);
  int delayOf(int frame, bool rounded) const;

  MillisecondClock clock_;
  std::vector<std::unique_ptr<TFrame>> Frames_;
  std::array<QRgb, 256> GlobalColours_{};
  QImage Surface_;
  QRect Painted_;
  int ScreenWidth_ = 0, ScreenHeight_ = 0;
  int64_t FramePixels_ = 0, SurfacePixels_ = 0;
  int GlobalBits_ = 0;
  int CurrentFrame_ = 1;
  int LoopCount_ = 1;
  int LoopsDone_ = 1;
  int Speed_ = 100;
  int64_t LastStepTime_ = 0;
  int64_t NextDelay_ = 1;
  bool Animated_ = false;
  bool Animating_ = false;
  bool Empty_ = true;
  bool Visible_ = true;
  bool AnyTransparent_ = false;
  bool SkipNextStep_ = true;
  bool ScanOnly_ = false;
  bool IsCopy_ = false;
};

}  // namespace qm
