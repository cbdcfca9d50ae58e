/*
 * Implements the GIF picture model: a header holding the logical screen and global colour map, a
 * frame list, a trailer, and the picture that owns them and ties loading, saving, clipboard
 * exchange and composition together. Loading reads header, frames and trailer in that order from a
 * ByteReader under a pixel budget derived from the input size; claimLoadPixels draws that budget
 * down, and it is reset to -1 (unlimited) once the load ends. Saving writes the same three parts
 * with the picture's bit depth fixed for the whole write. The first frame's composed bitmap is
 * cached in bitmap_, and every replacement through setComposed bumps a generation counter that
 * KeepDC painters compare against. Warnings and progress go to the picture's optional handlers.
 */
#include "gif/GIFPicture.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <QScreen>
#include <algorithm>
#include <cctype>

#include "gif/ColorReduction.h"
#include "gif/GIFException.h"
#include "gif/RenderPool.h"
#include "platform/io/FileIO.h"
#include "platform/picture/PictureFormats.h"

namespace qm::gif {

namespace {
constexpr const char *kSaving = "Saving...";
constexpr const char *kLoading = "Loading...";
constexpr const char *kCopying = "Copying...";

// Rounds half up: (part*200 + whole) / (whole*2) is part/whole*100 + 0.5, floored. For 1 of 3 that
// is 203/6 = 33; for 2 of 3 it is 403/6 = 67. A whole of zero counts as done.
int roundedPercent(uint64_t part, uint64_t whole) { return whole == 0 ? 100 : int((part * 200 + whole) / (whole * 2)); }

// A palette display has at most 8 bits per pixel; measured once.
bool paletteDisplay() {
  // The lambda runs once, on the first call. Without a QGuiApplication the depth is taken as 32,
  // so the display is not treated as a palette display. A depth below 9 means 8 bits or fewer.
  static const bool palette = [] {
    const QScreen *screen =
        qobject_cast<QGuiApplication *>(QCoreApplication::instance()) ? QGuiApplication::primaryScreen() : nullptr;
    return (screen ? screen->depth() : 32) < 9;
  }();
  return palette;
}
}  // namespace

// Global colour map

void TGIFGlobalColorMap::warning(int severity, const std::string &message) {
  // Without a header the warning is dropped.
  if (header_) header_->warning(severity, message);
}

void TGIFGlobalColorMap::changed() {
  // Clearing the picture's palette makes palette() rebuild it from the changed map. It also drops
  // the composed bitmap if that bitmap carries a colour table.
  if (header_ && header_->image()) header_->image()->setPalette({});
}

bool TGIFGlobalColorMap::optimize() {
  TGIFPicture *pic = header_ ? header_->image() : nullptr;
  if (!pic || pic->images().count() == 0) return false;
  TGIFFrame &first = pic->images().frames(0);
  TGIFGraphicControlExtension *gce = first.transparent() ? first.graphicControlExtension() : nullptr;
  int transparent = gce ? gce->transparentIndex() : -1;
  // The transparent index is passed in by pointer so optimizeFor can move it; the moved index is
  // written back only when the optimisation succeeded. The last argument is true for a
  // single-frame picture.
  const bool result = optimizeFor(first.data(), gce ? &transparent : nullptr, pic->images().count() == 1);
  if (result && gce) gce->setTransparentIndex(transparent);
  return result;
}

// Header

TGIFHeader::TGIFHeader(TGIFPicture *image) : TGIFItem(image), colorMap_(this) {}

void TGIFHeader::setWidth(int w) {
  // The width is stored little-endian in bytes 0 and 1; only the low 16 bits survive. For example,
  // 300 is stored as 0x2C, 0x01.
  screen_[0] = uint8_t(w);
  screen_[1] = uint8_t(w >> 8);
}

void TGIFHeader::setHeight(int h) {
  screen_[2] = uint8_t(h);
  screen_[3] = uint8_t(h >> 8);
}

void TGIFHeader::clear() {
  screen_.fill(0);
  colorMap_.clear();
}

void TGIFHeader::assign(const TGIFHeader &other) {
  if (&other == this) return;
  screen_ = other.screen_;
  colorMap_.assign(other.colorMap_);
}

// The header alone calls for version 2 only when its map is sorted or an aspect ratio is set.
int TGIFHeader::version() const { return colorMap_.sorted() || aspectRatio() != 0 ? 2 : 1; }

void TGIFHeader::saveToStream(ByteWriter &out) {
  const int version = image_ ? image_->version() : 1;
  // The picture reports version 0 when it has no frames, so an empty picture cannot be saved.
  if (version == 0) throw GIFException(msg::kBadVersion);
  const int bits = image_ ? image_->bitsPerPixel() : colorMap_.bitsPerPixel();
  // Bits 4 to 6 hold the colour resolution as bits-1; 8 bits gives 7<<4 = 0x70. A written map adds
  // the global flag 0x80, the sort flag 0x08 and its own size as bitsPerPixel-1. For example, a
  // sorted 4-bit map gives 0x70|0x88|3 = 0xFB.
  int packed = ((bits - 1) << 4) & 0x70;
  if (colorMap_.count() > 0)  // the size bits describe the table actually written
    packed |= (colorMap_.sorted() ? 0x88 : 0x80) | ((colorMap_.bitsPerPixel() - 1) & 7);
  else packed |= (bits - 1) & 7;
  screen_[4] = uint8_t(packed);
  out.bytes(std::string_view(version == 2 ? "GIF89a" : "GIF87a"));
  out.bytes(std::span<const uint8_t>(screen_));
  if (packed & 0x80) colorMap_.saveToStream(out);
}

void TGIFHeader::loadFromStream(ByteReader &in) {
  auto isGIF = [](std::span<const uint8_t> s) {
    // Only the first three bytes are checked, case-insensitively; the version bytes are not
    // checked.
    return std::toupper(s[0]) == 'G' && std::toupper(s[1]) == 'I' && std::toupper(s[2]) == 'F';
  };
  const size_t start = in.position();
  requireBytes(in, 6);
  if (!isGIF(in.take(6))) {
    // If there is no signature at the start, reading goes back and tries again after a 4-byte
    // prefix.
    in.seek(start);
    requireBytes(in, 10);
    in.skip(4);
    if (!isGIF(in.take(6))) throw GIFException(msg::kBadSignature);
  }
  requireBytes(in, screen_.size());
  in.read(screen_.data(), screen_.size());
  // The table holds 2 << n entries: n = 0 gives 2 entries and n = 7 gives 256.
  if (screen_[4] & 0x80) colorMap_.loadFromStream(in, 2 << (screen_[4] & 7));
  else colorMap_.clear();
}

void TGIFTrailer::loadFromStream(ByteReader &in) {
  // A stream that ends without a trailer is accepted silently. Any other byte gives a warning, and
  // loading still succeeds.
  if (in.atEnd()) return;
  if (in.u8() != ';') warning(kWarning, msg::kBadTrailer);
}

// Frame list

size_t TGIFFrameList::add(std::unique_ptr<TGIFFrame> frame) {
  frames_.push_back(std::move(frame));
  return frames_.size() - 1;
}

void TGIFFrameList::saveToStream(ByteWriter &out) {
  for (size_t i = 0; i < frames_.size(); ++i) {
    frames_[i]->saveToStream(out);
    if (image_) image_->progress(this, ProgressStage::Running, roundedPercent(i + 1, frames_.size()), kSaving);
  }
}

void TGIFFrameList::loadFromStream(ByteReader &in) {
  while (!in.atEnd()) {
    // The block type is peeked, not consumed; the frame or the trailer reads it. Zero bytes
    // between blocks are skipped one at a time.
    const uint8_t b = in.rest()[0];
    if (b == 0) {
      in.u8();
      continue;
    }
    if (b == ';') return;
    // A byte that is neither an extension nor an image descriptor stops the frame list; the
    // trailer then reads that byte.
    if (b != '!' && b != ',') {
      if (image_) image_->reportWarning(this, kWarning, msg::kUnknownBlock);
      return;
    }
    auto frame = std::make_unique<TGIFFrame>(image_);
    frame->loadFromStream(in);
    // Load progress is measured in bytes consumed out of the stream's size.
    if (image_) image_->progress(this, ProgressStage::Running, roundedPercent(in.position(), in.size()), kLoading);
    frames_.push_back(std::move(frame));
  }
}

// Picture

TGIFPicture::TGIFPicture() : header_(this), frames_(this) { clear(); }

TGIFPicture::~TGIFPicture() {
  // Painters are stopped and detached before the composed bitmap and the frames they draw from are
  // freed.
  stopAllPainters();
  detachPainters();
  setComposed(nullptr);
  frames_.clear();
}

void TGIFPicture::clear() {
  if (!stopAllPainters()) return;  // freed by a painter's call meanwhile
  setComposed(nullptr);
  frames_.clear();
  header_.clear();
  palette_.clear();
  // Clearing restores the full screen budget; loadFromStream narrows it again.
  screenBudget_ = kMaxComposedPixels;
}

void TGIFPicture::setWidth(int w) {
  if (w < 0 || w > kMaxDimension) throw GIFException(msg::kBadDimension);
  // A width too small for any frame is rejected. A new width drops the composed bitmap, whose size
  // no longer matches.
  for (size_t i = 0; i < frames_.count(); ++i)
    if (frames_.frames(i).left() + frames_.frames(i).width() > w) throw GIFException(msg::kWidthTooSmall);
  header_.setWidth(w);
  setComposed(nullptr);
  changed();
}

void TGIFPicture::setHeight(int h) {
  if (h < 0 || h > kMaxDimension) throw GIFException(msg::kBadDimension);
  for (size_t i = 0; i < frames_.count(); ++i)
    if (frames_.frames(i).top() + frames_.frames(i).height() > h) throw GIFException(msg::kHeightTooSmall);
  header_.setHeight(h);
  setComposed(nullptr);
  changed();
}

size_t TGIFPicture::addFrame(TBitmap &source) {
  auto frame = std::make_unique<TGIFFrame>(this);
  frame->copyFrom(source);
  return addFrame(std::move(frame));
}

size_t TGIFPicture::addFrame(std::unique_ptr<TGIFFrame> frame) {
  if (!frame) throw GIFException(msg::kUnsupportedObject);
  // The right and bottom edges are computed before ownership moves into the list.
  const int right = frame->left() + frame->width(), bottom = frame->top() + frame->height();
  if (right > kMaxDimension || bottom > kMaxDimension) throw GIFException(msg::kBadDimension);
  TGIFFrame *added = frame.get();
  const size_t index = frames_.add(std::move(frame));
  bool grew = false;
  // The screen grows to fit the frame instead of rejecting it. For example, a frame at left 10
  // with width 100 on an 80-wide screen makes the width 110 and warns.
  if (right > width()) {
    header_.setWidth(right);
    reportWarning(this, kWarning, msg::kWidthTooSmall);
    grew = true;
  }
  if (bottom > height()) {
    header_.setHeight(bottom);
    reportWarning(this, kWarning, msg::kHeightTooSmall);
    grew = true;
  }
  if (grew) {
    reportWarning(added, kWarning, msg::kScreenTooSmall);
    setComposed(nullptr);
    changed();
  }
  return index;
}

void TGIFPicture::copyFrom(TBitmap &source) {
  clear();
  addFrame(source);
}

void TGIFPicture::copyFrom(const TGIFPicture &source) {
  if (&source == this) return;
  clear();
  // The handlers are copied first so that this copy's progress reaches them. On failure the frames
  // copied so far stay, and Ending is reported with 0.
  OnProgress = source.OnProgress;
  OnWarning = source.OnWarning;
  progress(this, ProgressStage::Starting, 0, kCopying);
  try {
    header_.assign(source.header_);
    screenBudget_ = source.screenBudget_;
    PainterPriority = source.PainterPriority;
    Background = source.Background;
    DrawOptions = source.DrawOptions;
    Reduction = source.Reduction;
    Dither = source.Dither;
    const size_t n = source.frames_.count();
    for (size_t i = 0; i < n; ++i) {
      auto frame = std::make_unique<TGIFFrame>(this);
      frame->copyFrom(source.frames_.frames(i));
      addFrame(std::move(frame));
      progress(this, ProgressStage::Running, roundedPercent(i + 1, n), kCopying);
    }
  } catch (...) {
    progress(this, ProgressStage::Ending, 0, kCopying);
    throw;
  }
  progress(this, ProgressStage::Ending, 100, kCopying);
}

void TGIFPicture::copyFrom(const TGraphic &source) {
  if (&source == this) return;
  if (const auto *gif = dynamic_cast<const TGIFPicture *>(&source)) {
    copyFrom(*gif);
    return;
  }
  // The bitmap is copied because copyFrom(TBitmap&) takes a non-const source.
  if (const auto *bmp = dynamic_cast<const TBitmap *>(&source)) {
    TBitmap copy(*bmp);
    copyFrom(copy);
    return;
  }
  clear();
  TBitmap bmp(source.width(), source.height(), PixelFormat::Bit32);
  {
    QPainter painter(&bmp.edit());
    source.draw(painter, QRect(0, 0, source.width(), source.height()));
  }
  bmp.setPixelFormat(PixelFormat::Bit24);
  addFrame(bmp);
}

void TGIFPicture::copyTo(TBitmap &target) {
  const TBitmap *b = bitmap();
  target = b ? *b : TBitmap();
}

int TGIFPicture::version() const {
  int v = 0;
  // Stops once version 2 is reached. With no frames the result is 0.
  for (size_t i = 0; i < frames_.count() && v < 2; ++i) v = std::max(v, frames_.frames(i).version());
  return v;
}

int TGIFPicture::bitsPerPixel() const {
  // During a save, the depth fixed at its start is returned, so the header and every frame write
  // the same depth.
  if (bitsWhileSaving_) return bitsWhileSaving_;
  int bits = header_.bitsPerPixel();
  for (size_t i = 0; i < frames_.count(); ++i) bits = std::max(bits, frames_.frames(i).bitsPerPixel());
  return bits;
}

bool TGIFPicture::ditherRendering() const {
  return DrawOptions.testFlag(DrawOption::Dither) &&
         (!DrawOptions.testFlag(DrawOption::DitherOnPaletteOnly) || paletteDisplay());
}

TPalette TGIFPicture::palette() {
  // A nested call while one is running throws; the guard clears the flag on every exit, including
  // exceptions. Sources are tried in order: the composed bitmap's table, the cached palette, a
  // colour cube when dithering, the global map, then the first frame.
  if (findingPalette_) throw GIFException(msg::kNoColorTable);
  findingPalette_ = true;
  struct Guard {
    bool &flag;
    ~Guard() { flag = false; }
  } guard{findingPalette_};
  if (bitmap_ && !bitmap_->image().colorTable().isEmpty()) return bitmap_->image().colorTable();
  if (!palette_.isEmpty()) return palette_;
  if (ditherRendering()) return palette_ = CubePalette();
  if (header_.colorMap().count() > 0) return palette_ = header_.colorMap().makePalette();
  if (frames_.count() > 0) return frames_.frames(0).palette();
  return {};
}

void TGIFPicture::setPalette(const TPalette &palette) {
  // Setting an equal palette does nothing. The composed bitmap is dropped only when its table
  // differs from the new palette.
  if (palette == palette_) return;
  palette_ = palette;
  if (bitmap_ && bitmap_->image().colorTable() != palette) {
    setComposed(nullptr);
    changed();
  }
}

// The product is taken in 64 bits, so a 65535×65535 screen does not overflow before the
// comparison. The limit is the smaller of the fixed maximum and the budget set by the last load.
std::unique_ptr<TBitmap> TGIFPicture::composedBitmap() const {
  // The logical screen comes from the file; a tiny frame may announce a
  // screen of billions of pixels.
  if (int64_t(width()) * int64_t(height()) > std::min(kMaxComposedPixels, screenBudget_))
    throw GIFException(msg::kImageTooLarge);
  return std::make_unique<TBitmap>(width(), height());
}

const TBitmap *TGIFPicture::bitmap() {
  if (isEmpty()) return nullptr;
  if (bitmap_) return bitmap_.get();
  TGIFFrame &first = frames_.frames(0);
  // A first frame that fills the screen has its bitmap copied. Otherwise the frame is drawn at its
  // place on a blank screen-sized bitmap, without transparency or tiling. The result is cached
  // until setComposed(nullptr).
  if (first.width() == width() && first.height() == height()) {
    const TBitmap *fb = first.bitmap();
    setComposed(fb ? std::make_unique<TBitmap>(*fb) : composedBitmap());
  } else {
    setComposed(composedBitmap());
    QPainter painter(&bitmap_->edit());
    first.draw(painter, QRect(0, 0, width(), height()), false, false);
  }
  return bitmap_.get();
}

// Writing sets bitsWhileSaving_ and reports progress, so the const interface goes through
// writeStream.
void TGIFPicture::saveToStream(ByteWriter &out) const { const_cast<TGIFPicture *>(this)->writeStream(out); }

void TGIFPicture::writeStream(ByteWriter &out) {
  progress(this, ProgressStage::Starting, 0, kSaving);
  // Every frame without a map of its own asks for the largest depth.
  bitsWhileSaving_ = bitsPerPixel();
  struct Forget {
    int &bits;
    ~Forget() { bits = 0; }
  } forget{bitsWhileSaving_};
  try {
    header_.saveToStream(out);
    frames_.saveToStream(out);
    TGIFTrailer(this).saveToStream(out);
  } catch (...) {
    progress(this, ProgressStage::Ending, 0, kSaving);
    throw;
  }
  progress(this, ProgressStage::Ending, 100, kSaving);
}

void TGIFPicture::loadFromStream(ByteReader &in) {
  progress(this, ProgressStage::Starting, 0, kLoading);
  struct Budget {
    int64_t &left;
    ~Budget() { left = -1; }
  } budget{loadPixelsLeft_};
  try {
    clear();
    // One budget derived from the input size limits both the composed screen and the pixels frames
    // claim while loading.
    screenBudget_ = loadPixelsLeft_ = loadPixelBudget(in.remaining());
    header_.loadFromStream(in);
    frames_.loadFromStream(in);
    TGIFTrailer(this).loadFromStream(in);
  } catch (...) {
    progress(this, ProgressStage::Ending, 0, kLoading);
    throw;
  }
  progress(this, ProgressStage::Ending, 100, kLoading);
}

void TGIFPicture::saveToClipboardFormat(QMimeData &data) {
  if (isEmpty()) return;
  // Both the composed image and the encoded GIF bytes are offered, the bytes under both GIF
  // formats.
  if (const TBitmap *b = bitmap()) data.setImageData(b->image());
  ByteWriter out;
  writeStream(out);
  const QByteArray bytes(reinterpret_cast<const char *>(out.data().data()), qsizetype(out.size()));
  data.setData(kGIFClipboardFormat, bytes);
  data.setData(kGIFMimeType, bytes);
}

void TGIFPicture::loadFromClipboardFormat(const QMimeData &data) {
  // GIF bytes are preferred, in this order. Failing both, a plain image becomes a single frame,
  // and no image at all throws.
  for (const char *format : {kGIFClipboardFormat, kGIFMimeType}) {
    if (!data.hasFormat(format)) continue;
    const QByteArray bytes = data.data(format);
    ByteReader in(std::span<const uint8_t>(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size())));
    loadFromStream(in);
    return;
  }
  const QImage image = qvariant_cast<QImage>(data.imageData());
  if (image.isNull()) throw GIFException(msg::kUnsupportedObject);
  TBitmap bmp;
  bmp.assign(image, PixelFormat::Device);
  copyFrom(bmp);
}

namespace {
int unitLoads = 0;
}

void registerGIFPicture() {
  // Registrations are counted. Only the first call registers, and only the call that brings the
  // count back to zero unregisters and releases the render pool; extra calls at zero are ignored.
  if (unitLoads++ > 0) return;
  PictureFormats::registerFileFormat("GIF", "GIF Image", [] { return std::make_unique<TGIFPicture>(); });
  PictureFormats::registerClipboardFormat(kGIFClipboardFormat, [] { return std::make_unique<TGIFPicture>(); });
}

void unregisterGIFPicture() {
  if (unitLoads == 0 || --unitLoads > 0) return;
  TRenderer::release();
  PictureFormats::unregisterClipboardFormat(kGIFClipboardFormat);
  PictureFormats::unregisterFileFormat("GIF");
}

void TGIFPicture::claimLoadPixels(int64_t pixels) {
  // A negative budget means no load is running. For example, with 1000 left, a claim of 600 leaves
  // 400; a later claim of 500 throws and leaves 400.
  if (loadPixelsLeft_ < 0) return;
  if (pixels > loadPixelsLeft_) throw GIFException(msg::kImageTooLarge);
  loadPixelsLeft_ -= pixels;
}

void TGIFPicture::reportWarning(const void *sender, int severity, const std::string &message) {
  if (OnWarning) OnWarning(sender, severity, message);
}

void TGIFPicture::progress(const void *sender, ProgressStage stage, int percent, const char *message) {
  if (OnProgress) OnProgress(sender, stage, percent, message);
}

void TGIFPicture::changed() {
  // A copy: the handler may free the picture, and with it OnChange.
  if (const std::function<void()> handler = OnChange) handler();
}

void TGIFPicture::setComposed(std::unique_ptr<TBitmap> bitmap) {
  bitmap_ = std::move(bitmap);
  // The counter also moves when the bitmap is dropped, so a KeepDC painter ends after any
  // replacement of the buffer it started on.
  ++composedGeneration_;
}

}  // namespace qm::gif
