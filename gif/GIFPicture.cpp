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
#include "gif/SyncQueue.h"
#include "platform/io/FileIO.h"
#include "platform/picture/PictureFormats.h"

namespace qm::gif {

namespace {
constexpr const char *kSaving = "Saving...";
constexpr const char *kLoading = "Loading...";
constexpr const char *kCopying = "Copying...";

int roundedPercent(uint64_t part, uint64_t whole) {
  return whole == 0 ? 100 : int((part * 200 + whole) / (whole * 2));
}

// A palette display has at most 8 bits per pixel; measured once.
bool paletteDisplay() {
  static const bool palette = [] {
    const QScreen *screen = qobject_cast<QGuiApplication *>(QCoreApplication::instance())
                                ? QGuiApplication::primaryScreen()
                                : nullptr;
    return (screen ? screen->depth() : 32) < 9;
  }();
  return palette;
}
}  // namespace

// Global colour map

void TGIFGlobalColorMap::warning(int severity, const std::string &message) {
  if (header_) header_->warning(severity, message);
}

void TGIFGlobalColorMap::changed() {
  if (header_ && header_->image()) header_->image()->setPalette({});
}

bool TGIFGlobalColorMap::optimize() {
  TGIFPicture *pic = header_ ? header_->image() : nullptr;
  if (!pic || pic->images().count() == 0) return false;
  TGIFFrame &first = pic->images().frames(0);
  TGIFGraphicControlExtension *gce = first.transparent() ? first.graphicControlExtension() : nullptr;
  int transparent = gce ? gce->transparentIndex() : -1;
  const bool result = optimizeFor(first.data(), gce ? &transparent : nullptr, pic->images().count() == 1);
  if (result && gce) gce->setTransparentIndex(transparent);
  return result;
}

// Header

TGIFHeader::TGIFHeader(TGIFPicture *image) : TGIFItem(image), colorMap_(this) {}

void TGIFHeader::setWidth(int w) {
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

int TGIFHeader::version() const {
  return colorMap_.sorted() || aspectRatio() != 0 ? 2 : 1;
}

void TGIFHeader::saveToStream(ByteWriter &out) {
  const int version = image_ ? image_->version() : 1;
  if (version == 0) throw GIFException(msg::kBadVersion);
  const int bits = image_ ? image_->bitsPerPixel() : colorMap_.bitsPerPixel();
  int packed = ((bits - 1) << 4) & 0x70;
  if (colorMap_.count() > 0)  // the size bits describe the table actually written
    packed |= (colorMap_.sorted() ? 0x88 : 0x80) | ((colorMap_.bitsPerPixel() - 1) & 7);
  else
    packed |= (bits - 1) & 7;
  screen_[4] = uint8_t(packed);
  out.bytes(std::string_view(version == 2 ? "GIF89a" : "GIF87a"));
  out.bytes(std::span<const uint8_t>(screen_));
  if (packed & 0x80) colorMap_.saveToStream(out);
}

void TGIFHeader::loadFromStream(ByteReader &in) {
  auto isGIF = [](std::span<const uint8_t> s) {
    return std::toupper(s[0]) == 'G' && std::toupper(s[1]) == 'I' && std::toupper(s[2]) == 'F';
  };
  const size_t start = in.position();
  requireBytes(in, 6);
  if (!isGIF(in.take(6))) {
    in.seek(start);
    requireBytes(in, 10);
    in.skip(4);
    if (!isGIF(in.take(6))) throw GIFException(msg::kBadSignature);
  }
  requireBytes(in, screen_.size());
  in.read(screen_.data(), screen_.size());
  if (screen_[4] & 0x80)
    colorMap_.loadFromStream(in, 2 << (screen_[4] & 7));
  else
    colorMap_.clear();
}

void TGIFTrailer::loadFromStream(ByteReader &in) {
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
    const uint8_t b = in.rest()[0];
    if (b == 0) {
      in.u8();
      continue;
    }
    if (b == ';') return;
    if (b != '!' && b != ',') {
      if (image_) image_->reportWarning(this, kWarning, msg::kUnknownBlock);
      return;
    }
    auto frame = std::make_unique<TGIFFrame>(image_);
    frame->loadFromStream(in);
    if (image_) image_->progress(this, ProgressStage::Running, roundedPercent(in.position(), in.size()), kLoading);
    frames_.push_back(std::move(frame));
  }
}

// Picture

TGIFPicture::TGIFPicture() : header_(this), frames_(this) { clear(); }

TGIFPicture::~TGIFPicture() {
  stopPainters();
  bitmap_.reset();
  frames_.clear();
}

void TGIFPicture::clear() {
  stopPainters();
  bitmap_.reset();
  frames_.clear();
  header_.clear();
  palette_.clear();
}

void TGIFPicture::setWidth(int w) {
  if (w < 0 || w > kMaxDimension) throw GIFException(msg::kBadDimension);
  for (size_t i = 0; i < frames_.count(); ++i)
    if (frames_.frames(i).left() + frames_.frames(i).width() > w) throw GIFException(msg::kWidthTooSmall);
  header_.setWidth(w);
  bitmap_.reset();
  changed();
}

void TGIFPicture::setHeight(int h) {
  if (h < 0 || h > kMaxDimension) throw GIFException(msg::kBadDimension);
  for (size_t i = 0; i < frames_.count(); ++i)
    if (frames_.frames(i).top() + frames_.frames(i).height() > h) throw GIFException(msg::kHeightTooSmall);
  header_.setHeight(h);
  bitmap_.reset();
  changed();
}

size_t TGIFPicture::addFrame(TBitmap &source) {
  auto frame = std::make_unique<TGIFFrame>(this);
  frame->copyFrom(source);
  return addFrame(std::move(frame));
}

size_t TGIFPicture::addFrame(std::unique_ptr<TGIFFrame> frame) {
  if (!frame) throw GIFException(msg::kUnsupportedObject);
  const int right = frame->left() + frame->width(), bottom = frame->top() + frame->height();
  if (right > kMaxDimension || bottom > kMaxDimension) throw GIFException(msg::kBadDimension);
  TGIFFrame *added = frame.get();
  const size_t index = frames_.add(std::move(frame));
  bool grew = false;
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
    bitmap_.reset();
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
  OnProgress = source.OnProgress;
  OnWarning = source.OnWarning;
  progress(this, ProgressStage::Starting, 0, kCopying);
  try {
    header_.assign(source.header_);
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
  for (size_t i = 0; i < frames_.count() && v < 2; ++i) v = std::max(v, frames_.frames(i).version());
  return v;
}

int TGIFPicture::bitsPerPixel() const {
  int bits = header_.bitsPerPixel();
  for (size_t i = 0; i < frames_.count(); ++i) bits = std::max(bits, frames_.frames(i).bitsPerPixel());
  return bits;
}

bool TGIFPicture::ditherRendering() const {
  return (DrawOptions & draw::kDither) && (!(DrawOptions & draw::kDitherOnPaletteOnly) || paletteDisplay());
}

TPalette TGIFPicture::palette() {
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
  if (palette == palette_) return;
  palette_ = palette;
  if (bitmap_ && bitmap_->image().colorTable() != palette) {
    bitmap_.reset();
    changed();
  }
}

std::unique_ptr<TBitmap> TGIFPicture::composedBitmap() const {
  // The logical screen comes from the file; a tiny frame may announce a
  // screen of billions of pixels.
  if (int64_t(width()) * int64_t(height()) > kMaxComposedPixels) throw GIFException(msg::kImageTooLarge);
  return std::make_unique<TBitmap>(width(), height());
}

const TBitmap *TGIFPicture::bitmap() {
  if (isEmpty()) return nullptr;
  if (bitmap_) return bitmap_.get();
  TGIFFrame &first = frames_.frames(0);
  if (first.width() == width() && first.height() == height()) {
    const TBitmap *fb = first.bitmap();
    bitmap_ = fb ? std::make_unique<TBitmap>(*fb) : composedBitmap();
  } else {
    bitmap_ = composedBitmap();
    QPainter painter(&bitmap_->edit());
    first.draw(painter, QRect(0, 0, width(), height()), false, false);
  }
  return bitmap_.get();
}

void TGIFPicture::saveToStream(ByteWriter &out) const {
  const_cast<TGIFPicture *>(this)->writeStream(out);
}

void TGIFPicture::writeStream(ByteWriter &out) {
  progress(this, ProgressStage::Starting, 0, kSaving);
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
  try {
    clear();
    header_.loadFromStream(in);
    frames_.loadFromStream(in);
    TGIFTrailer(this).loadFromStream(in);
  } catch (...) {
    progress(this, ProgressStage::Ending, 0, kLoading);
    throw;
  }
  progress(this, ProgressStage::Ending, 100, kLoading);
}

void TGIFPicture::draw(QPainter &canvas, const QRect &rect) const {
  // Drawing fills caches (frame bitmaps, the composed picture).
  const_cast<TGIFPicture *>(this)->paint(canvas, rect);
}

void TGIFPicture::paint(QPainter &canvas, const QRect &rect) {
  if (isEmpty() || drawing_) return;
  drawing_ = true;
  struct Guard {
    bool &flag;
    ~Guard() { flag = false; }
  } guard{drawing_};
  if (std::exception_ptr failure = reapPainters()) std::rethrow_exception(failure);
  if (frames_.count() == 1 || !(DrawOptions & draw::kAnimate)) {
    frames_.frames(0).draw(canvas, rect, DrawOptions & draw::kTransparent, DrawOptions & draw::kTile);
    return;
  }
  // Painters always draw into the back buffer: a widget can be painted only
  // from its own paint event, so drawing straight onto the canvas is left out.
  if (bitmap_) {
    drawComposed(canvas, rect);
    return;
  }
  const void *canvasKey = canvas.device();
  {
    std::lock_guard lock(paintersLock_);
    if (painter_ && painter_->paints(canvasKey, rect)) return;
  }
  stopPainter();
  bitmap_ = composedBitmap();
  QImage &buffer = bitmap_->edit();
  const QPaintDevice *device = canvas.device();
  if (device && device->devType() == QInternal::Image) {
    const QImage &source = *static_cast<const QImage *>(device);
    QPainter p(&buffer);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(buffer.rect(), source, canvas.transform().mapRect(rect));
  } else {
    buffer.fill(painterBackground(*this));
  }
  TGIFPainter *painter = createPainter(buffer, canvasKey, rect);
  if (!painter) return;
  if (painter->asynchronous()) {
    painter->startPainting();
    SyncQueue::instance().pumpUntil([&] { return painter->painted() || painter->terminated() || painter->finished(); });
  } else {
    std::exception_ptr failure;
    try {
      painter->startPainting();
    } catch (...) {
      failure = std::current_exception();
    }
    if (std::exception_ptr f = reapPainters(); f && !failure) failure = f;
    if (failure) std::rethrow_exception(failure);
  }
  if (bitmap_) drawComposed(canvas, rect);
}

void TGIFPicture::drawComposed(QPainter &canvas, const QRect &rect) {
  if (DrawOptions & draw::kTile) {
    for (int y = rect.top(); y <= rect.bottom(); y += std::max(height(), 1))
      for (int x = rect.left(); x <= rect.right(); x += std::max(width(), 1))
        canvas.drawImage(QPoint(x, y), bitmap_->image());
  } else {
    canvas.drawImage(rect, bitmap_->image());
  }
}

TGIFPainter *TGIFPicture::createPainter(const QImage &buffer, const void *canvasKey, const QRect &rect) {
  if (isEmpty() || rect.isEmpty()) return nullptr;
  auto painter = std::make_unique<TGIFPainter>(*this, DrawOptions, buffer, canvasKey, rect,
                                               TGIFPainter::Notifications{OnStartPaint, OnPaint, OnLoop, OnEndPaint});
  std::lock_guard lock(paintersLock_);
  painter_ = painter.get();
  painters_.push_back(std::move(painter));
  return painter_;
}

void TGIFPicture::painterEnded(TGIFPainter *painter) {
  std::lock_guard lock(paintersLock_);
  if (painter_ == painter) painter_ = nullptr;
}

TGIFPainter *TGIFPicture::painter() {
  std::lock_guard lock(paintersLock_);
  return painter_;
}

QImage *TGIFPicture::backBuffer() {
  if (isEmpty()) return nullptr;
  if (!bitmap_) {
    bitmap_ = std::make_unique<TBitmap>(width(), height());
    bitmap_->edit().fill(painterBackground(*this));
  }
  return &bitmap_->edit();
}

std::exception_ptr TGIFPicture::reapPainters() {
  std::vector<std::unique_ptr<TGIFPainter>> done;
  {
    std::lock_guard lock(paintersLock_);
    for (auto it = painters_.begin(); it != painters_.end();)
      if ((*it)->finished()) {
        done.push_back(std::move(*it));
        it = painters_.erase(it);
      } else {
        ++it;
      }
  }
  std::exception_ptr failure;
  for (auto &p : done)
    if (std::exception_ptr f = p->join(); f && !failure) failure = f;
  return failure;
}

void TGIFPicture::stopPainter() {
  TGIFPainter *painter = this->painter();
  if (painter) {
    painter->stopPainting();
    // A synchronous painter is further up this thread's stack and ends
    // when control returns to it.
    if (painter->asynchronous() && !SyncQueue::instance().inCall())
      SyncQueue::instance().pumpUntil([&] { return this->painter() != painter; });
  }
  bitmap_.reset();
  reapPainters();
}

void TGIFPicture::stopPainters() {
  auto running = [&] {
    std::lock_guard lock(paintersLock_);
    for (auto it = painters_.rbegin(); it != painters_.rend(); ++it) (*it)->stopPainting();
    return std::any_of(painters_.begin(), painters_.end(),
                       [](const auto &p) { return p->asynchronous() && !p->finished(); });
  };
  if (SyncQueue::instance().inCall())
    running();  // told to stop; they end once the running call returns
  else
    SyncQueue::instance().pumpUntil([&] { return !running(); });
  bitmap_.reset();
  reapPainters();
}

void TGIFPicture::saveToClipboardFormat(QMimeData &data) {
  if (isEmpty()) return;
  if (const TBitmap *b = bitmap()) data.setImageData(b->image());
  ByteWriter out;
  writeStream(out);
  data.setData(kGIFMimeType, QByteArray(reinterpret_cast<const char *>(out.data().data()), qsizetype(out.size())));
}

void TGIFPicture::loadFromClipboardFormat(const QMimeData &data) {
  if (data.hasFormat(kGIFMimeType)) {
    const QByteArray bytes = data.data(kGIFMimeType);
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
  if (unitLoads++ > 0) return;
  PictureFormats::registerFileFormat("GIF", "GIF Image", [] { return std::make_unique<TGIFPicture>(); });
}

void unregisterGIFPicture() {
  if (unitLoads == 0 || --unitLoads > 0) return;
  PictureFormats::unregisterFileFormat("GIF");
}

void TGIFPicture::reportWarning(const void *sender, int severity, const std::string &message) {
  if (OnWarning) OnWarning(sender, severity, message);
}

void TGIFPicture::progress(const void *sender, ProgressStage stage, int percent, const char *message) {
  if (OnProgress) OnProgress(sender, stage, percent, message);
}

void TGIFPicture::changed() {
  if (OnChange) OnChange();
}

}  // namespace qm::gif
