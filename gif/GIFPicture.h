#pragma once
// A whole GIF file in memory: header (logical screen, global colour map),
// frames, options; read and written as a stream, made from bitmaps, drawn.
#include <QRect>
#include <QString>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "gif/ColorReduction.h"
#include "gif/GIFColorMap.h"
#include "gif/GIFFrame.h"
#include "gif/GIFItem.h"
#include "gif/GIFPainter.h"
#include "platform/picture/Bitmap.h"
#include "platform/picture/Graphic.h"

class QMimeData;
class QPainter;

namespace qm::gif {

class TGIFHeader;

class TGIFGlobalColorMap : public TGIFColorMap {
 public:
  explicit TGIFGlobalColorMap(TGIFHeader *header) : header_(header) {}
  void warning(int severity, const std::string &message) override;
  void changed() override;
  bool optimize() override;

 private:
  TGIFHeader *header_;
};

class TGIFHeader : public TGIFItem {
 public:
  explicit TGIFHeader(TGIFPicture *image);
  int width() const { return screen_[0] | screen_[1] << 8; }
  int height() const { return screen_[2] | screen_[3] << 8; }
  void setWidth(int w);
  void setHeight(int h);
  uint8_t packed() const { return screen_[4]; }
  int backgroundIndex() const { return screen_[5]; }
  void setBackgroundIndex(int i) { screen_[5] = uint8_t(i); }
  int aspectRatio() const { return screen_[6]; }
  TGIFGlobalColorMap &colorMap() { return colorMap_; }
  const TGIFGlobalColorMap &colorMap() const { return colorMap_; }
  uint32_t backgroundColor() { return colorMap_.colors(backgroundIndex()); }
  int bitsPerPixel() const { return colorMap_.bitsPerPixel(); }
  int colorResolution() const { return colorMap_.bitsPerPixel() - 1; }
  void clear();
  void assign(const TGIFHeader &other);

  int version() const override;
  void saveToStream(ByteWriter &out) override;
  void loadFromStream(ByteReader &in) override;

 private:
  std::array<uint8_t, 7> screen_{};
  TGIFGlobalColorMap colorMap_;
};

class TGIFTrailer : public TGIFItem {
 public:
  using TGIFItem::TGIFItem;
  void saveToStream(ByteWriter &out) override { out.u8(';'); }
  void loadFromStream(ByteReader &in) override;
};

class TGIFFrameList {
 public:
  explicit TGIFFrameList(TGIFPicture *image) : image_(image) {}
  size_t count() const { return frames_.size(); }
  TGIFFrame &frames(size_t i) const { return *frames_.at(i); }
  size_t add(std::unique_ptr<TGIFFrame> frame);
  void clear() { frames_.clear(); }
  void saveToStream(ByteWriter &out);
  void loadFromStream(ByteReader &in);

 private:
  TGIFPicture *image_;
  std::vector<std::unique_ptr<TGIFFrame>> frames_;
};

enum class ProgressStage { Starting = 0, Running = 1, Ending = 2 };

// A failed load keeps the frames read before the failure.
class TGIFPicture : public TGraphic {
 public:
  using WarningHandler = std::function<void(const void *sender, int severity, const std::string &message)>;
  using ProgressHandler =
      std::function<void(const void *sender, ProgressStage stage, int percent, const std::string &message)>;

  TGIFPicture();
  ~TGIFPicture() override;
  TGIFPicture(const TGIFPicture &) = delete;
  TGIFPicture &operator=(const TGIFPicture &) = delete;

  // Options, read when drawing or converting.
  DrawOptionSet DrawOptions = kDefaultDrawOptions;
  ReductionMode Reduction = ReductionMode::Netscape;
  int ReductionBits = 8;
  uint8_t Dither = 0;
  uint8_t Compression = 0;
  uint8_t PainterPriority = 3;  // thread priority of asynchronous painters (ThreadPriority.h)
  int SpeedPercent = 100;
  uint32_t Background = 0x1FFFFFFF;

  WarningHandler OnWarning;
  ProgressHandler OnProgress;
  std::function<void()> OnChange;
  // Painters copy these when they start; asynchronous painters call them on
  // the GUI thread.
  PainterNotify OnStartPaint, OnPaint, OnLoop, OnEndPaint;

  void clear();
  bool isEmpty() const override { return frames_.count() == 0; }
  int width() const override { return header_.width(); }
  int height() const override { return header_.height(); }
  void setWidth(int w);
  void setHeight(int h);

  TGIFHeader &header() { return header_; }
  TGIFFrameList &images() { return frames_; }
  const TGIFFrameList &images() const { return frames_; }
  TGIFGlobalColorMap &globalColorMap() { return header_.colorMap(); }

  size_t addFrame(TBitmap &source);
  size_t addFrame(std::unique_ptr<TGIFFrame> frame);
  void copyFrom(TBitmap &source);
  void copyFrom(const TGIFPicture &source);
  // Any other picture: drawn into a 24-bit bitmap that becomes one frame.
  void copyFrom(const TGraphic &source);
  void copyTo(TBitmap &target);

  int version() const;
  // The largest of the global map's and every frame's; worked out once per
  // save while saving.
  int bitsPerPixel() const;
  int colorResolution() const { return bitsPerPixel() - 1; }
  bool ditherRendering() const;

  TPalette palette();
  void setPalette(const TPalette &palette);
  // The picture as one bitmap; null for an empty picture.
  const TBitmap *bitmap();

  // Writing rebuilds the derived descriptor bytes and reports progress.
  void saveToStream(ByteWriter &out) const override;
  void loadFromStream(ByteReader &in) override;
  // Saving to a file (TGraphic) encodes the whole stream before writing.

  // An animated picture starts a painter that draws into the composed
  // bitmap (the back buffer) and fires OnChange after every frame; drawing
  // again shows the back buffer. With DrawOption::Direct and a canvas on an
  // image, the painter draws on that image itself instead, and the caller
  // keeps the image alive while it runs (or stops it first).
  void draw(QPainter &canvas, const QRect &rect) const override;
  // Stops the current painter and waits for it, running the calls it hands
  // to the GUI thread meanwhile. Freeing the picture from a call a painter
  // handed over cannot wait: the remaining painters are detached and end by
  // themselves.
  void stopPainter();
  void stopPainters();
  // The painter drawing now, or null. GUI thread.
  TGIFPainter *painter();

  // The clipboard: the GIF stream as "GIF Image" (and as "image/gif" for
  // other programs), and the composed picture as an image.
  void saveToClipboardFormat(QMimeData &data);
  // The GIF stream when present, else any image converted to one frame.
  void loadFromClipboardFormat(const QMimeData &data);

  // While loading: takes pixels from the stream's budget (loadPixelBudget),
  // raising "Image is too large" beyond it.
  void claimLoadPixels(int64_t pixels);

  virtual void reportWarning(const void *sender, int severity, const std::string &message);
  void progress(const void *sender, ProgressStage stage, int percent, const char *message);
  void changed();
  // Counts every new or dropped composed bitmap, so that a painter can
  // tell whether the back buffer it started on is still there.
  uint64_t composedGeneration() const { return composedGeneration_; }

 private:
  std::unique_ptr<TBitmap> composedBitmap() const;
  friend class TGIFPainter;
  void writeStream(ByteWriter &out);
  void paint(QPainter &canvas, const QRect &rect);
  void drawComposed(QPainter &canvas, const QRect &rect);
  TGIFPainter *createPainter(QImage *target, const QImage &surface, const QRect &area, const void *canvasKey,
                             const QRect &rect);
  void painterEnded(TGIFPainter *painter);
  QImage *backBuffer();
  void setComposed(std::unique_ptr<TBitmap> bitmap);
  // Joins and frees finished painters; the first failure among them.
  std::exception_ptr reapPainters();
  // Runs the calls painters hand to the GUI thread until `done` holds; false
  // when one of them freed the picture meanwhile.
  bool pumpPainters(const std::function<bool()> &done);
  bool stopCurrentPainter();
  bool stopAllPainters();
  void detachPainters();

  std::mutex paintersLock_;
  std::vector<std::unique_ptr<TGIFPainter>> painters_;
  TGIFPainter *painter_ = nullptr;

  bool drawing_ = false;
  bool findingPalette_ = false;
  int bitsWhileSaving_ = 0;
  int64_t loadPixelsLeft_ = -1;  // -1 when not loading
  // A loaded picture composes a screen of at most its load budget.
  int64_t screenBudget_ = kMaxComposedPixels;
  TGIFHeader header_;
  TGIFFrameList frames_;
  TPalette palette_;
  std::unique_ptr<TBitmap> bitmap_;
  uint64_t composedGeneration_ = 0;
  // Expires when the picture is freed, for code that a handler called from
  // it may have freed it under.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// The clipboard format of the GIF stream, and the MIME type that other
// programs use for it.
inline constexpr const char *kGIFClipboardFormat = "GIF Image";
inline constexpr const char *kGIFMimeType = "image/gif";

// Registers TGIFPicture as "GIF" ("GIF Image") with the picture formats and
// as the reader of the "GIF Image" clipboard format; counted, so that every
// registration is matched by one unregistration.
void registerGIFPicture();
void unregisterGIFPicture();

}  // namespace qm::gif
