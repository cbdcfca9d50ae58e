/*
 * Keeps one GIF image as one palette index per pixel and converts it to and from bitmaps. Loading
 * reads the extension list, then, only if a ',' follows, the ten-byte descriptor, an optional
 * local colour map and the compressed data; saving writes the same parts in that order. The
 * displayable bitmap and its transparency mask are built lazily in one pass, by copying indexes or
 * by dithering into a colour cube, and dropCaches discards both when a new palette differs. The
 * owning picture may be null; the code then falls back to defaults such as 8-bit codes or a zero
 * screen size.
 */
#include "gif/GIFFrame.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "gif/ColorReduction.h"
#include "gif/GIFDecoder.h"
#include "gif/GIFEncoder.h"
#include "gif/GIFException.h"
#include "gif/GIFPicture.h"
#include "platform/io/FileIO.h"

namespace qm::gif {

namespace {
constexpr const char *kConverting = "Converting...";
constexpr const char *kRendering = "Rendering...";

// 0x00BBGGRR from Qt's 0xAARRGGBB.
uint32_t colorRef(QRgb c) { return uint32_t(qRed(c)) | uint32_t(qGreen(c)) << 8 | uint32_t(qBlue(c)) << 16; }
}  // namespace

// Colour map warnings go through the frame, so they reach the picture with the frame as their
// source.
void TGIFLocalColorMap::warning(int severity, const std::string &message) {
  if (frame_) frame_->warning(severity, message);
}

// Any edit to the local map empties the cached palette; setPalette then discards a rendered bitmap
// whose colour table is non-empty, so the next bitmap() call renders with the new colours.
void TGIFLocalColorMap::changed() {
  if (frame_) frame_->setPalette({});
}

// Only a transparent frame with a graphic control extension passes its transparent index along;
// the possibly changed index is stored back only when optimizeFor returns true.
bool TGIFLocalColorMap::optimize() {
  if (!frame_) return false;
  TGIFGraphicControlExtension *gce = frame_->transparent() ? frame_->graphicControlExtension() : nullptr;
  int transparent = gce ? gce->transparentIndex() : -1;
  const bool result = optimizeFor(frame_->data(), gce ? &transparent : nullptr, true);
  if (result && gce) gce->setTransparentIndex(transparent);
  return result;
}

TGIFFrame::TGIFFrame(TGIFPicture *image) : TGIFItem(image), extensions_(this), colorMap_(this) {}

TGIFFrame::~TGIFFrame() { extensions_.clear(); }

// Descriptor words are little-endian: setWord(5, 300) stores 0x2C at byte 5 and 0x01 at byte 6.
// Left, top, width and height are two bytes each from byte 1, and the packed byte is at 9.
void TGIFFrame::setWord(int at, int v) {
  descriptor_[size_t(at)] = uint8_t(v);
  descriptor_[size_t(at) + 1] = uint8_t(v >> 8);
}

// The area is taken in 64 bits, so 65535 x 65535 cannot overflow; the area check refuses, for
// example, 400,000,000 pixels against kMaxFramePixels of 268,435,456.
void TGIFFrame::setSize(int width, int height) {
  if (width < 0 || height < 0 || width > kMaxDimension || height > kMaxDimension)
    throw GIFException(msg::kBadDimension);
  if (int64_t(width) * int64_t(height) > kMaxFramePixels) throw GIFException(msg::kImageTooLarge);
  setWord(5, width);
  setWord(7, height);
}

// Both the transparency mark and a graphic control extension are needed; either alone gives -1.
int TGIFFrame::transparentIndex() const { return transparent_ && gce_ ? gce_->transparentIndex() : -1; }

// Setting needMask_ makes the next render build the mask again.
void TGIFFrame::dropCaches() {
  bitmap_.reset();
  mask_ = QImage();
  needMask_ = true;
}

// Left, top and the packed byte of the descriptor survive; only width and height are zeroed.
void TGIFFrame::clear() {
  extensions_.clear();
  colorMap_.clear();
  pixels_.clear();
  pixels_.shrink_to_fit();
  setWord(5, 0);
  setWord(7, 0);
  transparent_ = false;
  gce_ = nullptr;
  dropCaches();
}

bool TGIFFrame::isEmpty() const { return pixels_.empty() || width() == 0 || height() == 0; }

// Falls back from a non-empty local map to a non-empty global map; if both are empty, the empty
// local map is returned, so callers always get a map.
TGIFColorMap &TGIFFrame::activeColorMap() {
  if (colorMap_.count() > 0) return colorMap_;
  if (image_ && image_->globalColorMap().count() > 0) return image_->globalColorMap();
  return colorMap_;
}

const TGIFColorMap &TGIFFrame::activeColorMap() const { return const_cast<TGIFFrame *>(this)->activeColorMap(); }

// Sources in order: the rendered bitmap's colour table, the cached palette_, the colour cube when
// the picture dithers, the picture's palette when the frame has no local map (not cached), and
// last the local map's palette, which is cached.
TPalette TGIFFrame::palette() {
  if (bitmap_ && !bitmap_->image().colorTable().isEmpty()) return bitmap_->image().colorTable();
  if (!palette_.isEmpty()) return palette_;
  if (image_ && image_->ditherRendering()) {
    palette_ = CubePalette();
    return palette_;
  }
  if (colorMap_.count() == 0) return image_ ? image_->palette() : TPalette();
  palette_ = colorMap_.makePalette();
  return palette_;
}

// Only a rendered bitmap whose colour table differs is dropped, and the picture is told; an equal
// palette keeps the bitmap.
void TGIFFrame::setPalette(const TPalette &palette) {
  palette_ = palette;
  if (bitmap_ && bitmap_->image().colorTable() != palette) {
    dropCaches();
    if (image_) image_->changed();
  }
}

// Stages as used here: 0 starts, 1 reports percent while running, 2 finishes.
void TGIFFrame::progress(int stage, int percent, const char *message) {
  if (image_) image_->progress(this, ProgressStage(stage), percent, message);
}

// An EAbort from rendering yields null instead of an exception; either way the half-built bitmap
// is discarded and stage 2 is reported with 0 percent. Empty frames return null without rendering.
const TBitmap *TGIFFrame::bitmap() {
  if (bitmap_ || isEmpty()) return bitmap_.get();
  progress(0, 0, kRendering);
  try {
    if (image_ && image_->ditherRendering()) renderDithered();
    else renderDirect();
  } catch (const EAbort &) {
    bitmap_.reset();
    progress(2, 0, kRendering);
    return nullptr;
  } catch (...) {
    bitmap_.reset();
    progress(2, 0, kRendering);
    throw;
  }
  progress(2, 100, kRendering);
  return bitmap_.get();
}

namespace {
// Allocates the 1-bit mask only when wanted, so callers test mask.isNull() before setting bits;
// any tells whether a bit was set.
struct MaskBuilder {
  QImage mask;
  bool any = false;
  MaskBuilder(bool wanted, int w, int h) {
    if (!wanted) return;
    mask = QImage(w, h, QImage::Format_Mono);
    mask.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    mask.fill(0);
  }
  void set(int x, int y) {
    // Bits run from the high end: x = 10 sets 0x20 in byte 1.
    mask.scanLine(y)[x >> 3] |= uint8_t(0x80 >> (x & 7));
    any = true;
  }
};
}  // namespace

void TGIFFrame::renderDirect() {
  const int w = width(), h = height();
  TPalette pal = palette();
  // Indexes beyond the colour map draw black.
  while (pal.size() < 256) pal.append(qRgb(0, 0, 0));
  QImage img(w, h, QImage::Format_Indexed8);
  img.setColorTable(pal);
  const int ti = transparentIndex();
  // The mask is built only for a transparent frame whose mask is still pending and not yet built.
  MaskBuilder mask(ti >= 0 && needMask_ && mask_.isNull(), w, h);
  for (int y = 0; y < h; ++y) {
    const uint8_t *src = pixels_.data() + size_t(y) * size_t(w);
    std::copy_n(src, w, img.scanLine(y));
    if (!mask.mask.isNull())
      for (int x = 0; x < w; ++x)
        if (src[x] == ti) mask.set(x, y);
    // Progress every 32 rows: with h = 100, rows 0, 32, 64 and 96 report 0, 32, 64 and 96 percent.
    if (y % 32 == 0) progress(1, y * 100 / h, kRendering);
  }
  // A frame with no transparent pixel keeps a null mask, and clearing needMask_ stops hasMask()
  // from rendering again.
  if (!mask.mask.isNull()) mask_ = mask.any ? mask.mask : QImage();
  needMask_ = false;
  bitmap_ = std::make_unique<TBitmap>();
  bitmap_->assign(img, PixelFormat::Bit8);
}

// Serpentine error diffusion onto a 6 x 6 x 6 cube: each channel rounds to a level 0..5 in steps
// of 51, and the index is level0 x 36 + level1 x 6 + level2.
void TGIFFrame::renderDithered() {
  const int w = width(), h = height();
  QImage img(w, h, QImage::Format_Indexed8);
  img.setColorTable(palette());
  const int ti = transparentIndex();
  MaskBuilder mask(ti >= 0 && needMask_ && mask_.isNull(), w, h);
  TGIFColorMap &map = activeColorMap();
  // Colours of the indexes met so far (one warning per bad index).
  std::array<uint32_t, 256> colors{};
  std::array<bool, 256> known{};
  auto colorOf = [&](uint8_t i) {
    if (!known[i]) {
      colors[i] = map.colors(i);
      known[i] = true;
    }
    return colors[i];
  };
  // Error rows per channel carry one pad cell at each end, so x + 1 - dir and x + 1 + dir stay
  // inside; errors are fixed point, scaled by 1024.
  std::array<std::vector<int32_t>, 3> cur, next;
  for (auto *rows : {&cur, &next})
    for (auto &r : *rows) r.assign(size_t(w) + 2, 0);
  // Example: 130 / 51 = 2.55 rounds to level 3 (153); the error -23 becomes -23552, and the next
  // pixel in the row gets 7/16 of it, -10304, which adds -10 to its value.
  auto level = [](int v) { return std::clamp(int(std::lround(v / 51.0)), 0, 5); };
  // The row direction flips each line, and the 7/16 share always goes to the pixel visited next.
  int dir = 1;
  for (int y = 0; y < h; ++y) {
    // After the swap, next holds the row just finished, so it is zeroed before collecting errors
    // for the row below.
    for (auto &r : next) std::fill(r.begin(), r.end(), 0);
    const uint8_t *src = pixels_.data() + size_t(y) * size_t(w);
    uint8_t *dst = img.scanLine(y);
    for (int i = 0; i < w; ++i) {
      const int x = dir > 0 ? i : w - 1 - i;
      const uint32_t c = colorOf(src[x]);
      const int ch[3] = {int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)};
      // Transparent pixels are quantized without error and pass none on.
      if (!mask.mask.isNull() && src[x] == ti) {
        mask.set(x, y);
        dst[x] = uint8_t(level(ch[0]) * 36 + level(ch[1]) * 6 + level(ch[2]));
        continue;
      }
      int lv[3];
      for (size_t k = 0; k < 3; ++k) {
        const int v = cur[k][size_t(x) + 1] / 1024 + ch[k];
        lv[k] = level(v);
        const int32_t e = (v - lv[k] * 51) * 1024;
        cur[k][size_t(x + 1 + dir)] += e * 7 / 16;
        next[k][size_t(x + 1 - dir)] += e * 3 / 16;
        next[k][size_t(x) + 1] += e * 5 / 16;
        next[k][size_t(x + 1 + dir)] += e * 1 / 16;
      }
      dst[x] = uint8_t(lv[0] * 36 + lv[1] * 6 + lv[2]);
    }
    std::swap(cur, next);
    dir = -dir;
    if (y % 32 == 0) progress(1, y * 100 / h, kRendering);
  }
  if (!mask.mask.isNull()) mask_ = mask.any ? mask.mask : QImage();
  needMask_ = false;
  bitmap_ = std::make_unique<TBitmap>();
  bitmap_->assign(img, PixelFormat::Bit8);
}

const QImage &TGIFFrame::mask() {
  hasMask();
  return mask_;
}

// A pending mask on a transparent frame forces a fresh render, because masks are only built while
// rendering; the cached bitmap is discarded for that.
bool TGIFFrame::hasMask() {
  if (needMask_ && transparent_) {
    dropCaches();
    bitmap();
  }
  return !mask_.isNull();
}

// Extensions are copied by writing the source's list to a buffer and reading it back, which gives
// this frame its own extension objects constructed for it. An empty source leaves this frame
// cleared.
void TGIFFrame::copyFrom(const TGIFFrame &source) {
  if (&source == this) return;
  clear();
  if (source.isEmpty()) return;
  descriptor_ = source.descriptor_;
  pixels_ = source.pixels_;
  colorMap_.assign(source.colorMap_);
  if (source.extensions_.count() > 0) {
    ByteWriter buffer;
    source.extensions_.saveToStream(buffer);
    ByteReader in(buffer.data());
    extensions_.loadFromStream(in);
  }
  transparent_ = source.transparent_;
  if (source.bitmap_) bitmap_ = std::make_unique<TBitmap>(*source.bitmap_);
}

// Device and paletted bitmaps are copied as they are; other formats are reduced to a palette with
// the picture's reduction options, or a default picture's when there is none.
void TGIFFrame::copyFrom(TBitmap &source) {
  clear();
  if (source.isEmpty()) return;
  if (source.width() > kMaxDimension || source.height() > kMaxDimension) throw GIFException(msg::kBadDimension);
  PixelFormat format = source.pixelFormat();
  switch (format) {
    case PixelFormat::Device:
    case PixelFormat::Bit1:
    case PixelFormat::Bit4:
    case PixelFormat::Bit8: bitmap_ = std::make_unique<TBitmap>(source); break;
    default: {
      const TGIFPicture defaults;
      const TGIFPicture &options = image_ ? *image_ : defaults;
      bitmap_ = ConvertToPaletteBitmap(source, options.Reduction, options.Dither, options.ReductionBits);
      format = bitmap_->pixelFormat();
    }
  }
  // The rows are read from this copy: filling the map may drop the cache.
  const QImage img = bitmap_->image();
  // setSize throws for an oversized area before the pixel buffer is allocated.
  setSize(img.width(), img.height());
  pixels_.assign(size_t(img.width()) * size_t(img.height()), 0);
  progress(0, 0, kConverting);
  try {
    const int w = img.width();
    if (format == PixelFormat::Bit1 || format == PixelFormat::Bit4 || format == PixelFormat::Bit8) {
      colorMap_.copyFromPalette(img.colorTable());
      for (int y = 0; y < img.height(); ++y) {
        const uint8_t *row = img.constScanLine(y);
        uint8_t *dst = pixels_.data() + size_t(y) * size_t(w);
        // 1-bit rows are unpacked high bit first: x = 10 reads bit 5 of byte 1.
        if (format == PixelFormat::Bit1)
          for (int x = 0; x < w; ++x) dst[x] = (row[x >> 3] >> (7 - (x & 7))) & 1;
        else std::copy_n(row, w, dst);
      }
    } else {
      // Unpaletted pixels build the local map colour by colour.
      readDevicePixels(img);
    }
  } catch (...) {
    progress(2, 0, kConverting);
    throw;
  }
  progress(2, 100, kConverting);
}

// Pixels become 0x00BBGGRR values; an eight-slot ring of recent colour and index pairs spares a
// colorMap_.add call for repeated colours.
void TGIFFrame::readDevicePixels(const QImage &source) {
  const QImage img = source.format() == QImage::Format_BGR888 || source.format() == QImage::Format_RGB32
                         ? source
                         : source.convertToFormat(QImage::Format_RGB32);
  const bool bgr = img.format() == QImage::Format_BGR888;
  struct Pair {
    uint32_t color = 0;
    int index = -1;
  };
  std::array<Pair, 8> ring;
  int cursor = 0;
  const int w = img.width();
  for (int y = 0; y < img.height(); ++y) {
    const uint8_t *row = img.constScanLine(y);
    uint8_t *dst = pixels_.data() + size_t(y) * size_t(w);
    for (int x = 0; x < w; ++x) {
      uint32_t color;
      if (bgr) {
        const uint8_t *p = row + size_t(x) * 3;
        color = uint32_t(p[2]) | uint32_t(p[1]) << 8 | uint32_t(p[0]) << 16;
      } else {
        color = colorRef(reinterpret_cast<const QRgb *>(row)[x]);
      }
      int hit = -1;
      // The search starts at the last used slot and steps backwards ((at + 7) & 7 is at - 1 modulo
      // 8), stopping at the first never-filled slot.
      for (int i = 0, at = cursor; i < 8; ++i, at = (at + 7) & 7) {
        if (ring[size_t(at)].index < 0) break;
        if (ring[size_t(at)].color == color) {
          hit = at;
          break;
        }
      }
      // A hit becomes the current slot; a miss takes the slot after the cursor, overwriting the
      // entry there.
      if (hit >= 0) {
        cursor = hit;
      } else {
        const int index = colorMap_.add(color);
        cursor = (cursor + 1) & 7;
        ring[size_t(cursor)] = {color, index};
      }
      dst[x] = uint8_t(ring[size_t(cursor)].index);
    }
  }
}

// An empty frame or an aborted render gives an empty bitmap.
void TGIFFrame::copyTo(TBitmap &target) {
  const TBitmap *b = bitmap();
  target = b ? *b : TBitmap();
}

// A sorted local map or any extension needs "89a".
int TGIFFrame::version() const { return colorMap_.sorted() || extensions_.count() > 0 ? 2 : 1; }

// The extensions are written even for an empty frame, which then writes no descriptor, map or
// data.
void TGIFFrame::saveToStream(ByteWriter &out) {
  extensions_.saveToStream(out);
  if (isEmpty()) return;
  if (colorMap_.count() > 0)
    descriptor_[9] = uint8_t(0x80 | (colorMap_.sorted() ? 0x20 : 0) | ((bitsPerPixel() - 1) & 7));
  else descriptor_[9] &= 0x58;
  out.bytes(std::span<const uint8_t>(descriptor_));
  colorMap_.saveToStream(out);
  writeFrameData(*this, out);
}

void TGIFFrame::loadFromStream(ByteReader &in) {
  clear();
  extensions_.loadFromStream(in);
  // Only a descriptor starts the image; anything else is the list's to judge.
  if (in.atEnd() || in.rest()[0] != ',') return;
  requireBytes(in, descriptor_.size());
  in.read(descriptor_.data(), descriptor_.size());
  // A zero width or height is replaced by the picture's screen size, or by zero without a picture.
  int w = width(), h = height();
  if (w == 0 || h == 0) {
    w = image_ ? image_->width() : 0;
    h = image_ ? image_->height() : 0;
    warning(kWarning, msg::kScreenTooSmall);
  }
  setSize(w, h);
  // Pixels count against the picture's load budget before any is allocated.
  if (image_) image_->claimLoadPixels(int64_t(w) * h);
  else if (int64_t(w) * h > loadPixelBudget(in.remaining())) throw GIFException(msg::kImageTooLarge);
  // The low three bits give the map size as 2 << n: n = 4 reads 32 colours, n = 7 reads 256.
  if (descriptor_[9] & 0x80) colorMap_.loadFromStream(in, 2 << (descriptor_[9] & 7));
  readFrameData(*this, in);
}

void TGIFFrame::loadFromFile(const QString &path) {
  const SharedBytes bytes = readWholeFileShared(path);
  ByteReader in(bytes.span());
  loadFromStream(in);
}

// Pixels whose mask bit is set become 0, fully transparent black.
QImage TGIFFrame::transparentImage() {
  const TBitmap *b = bitmap();
  if (!b) return QImage();
  QImage img = b->image().convertToFormat(QImage::Format_ARGB32);
  if (!mask_.isNull())
    for (int y = 0; y < img.height(); ++y) {
      const uint8_t *m = mask_.constScanLine(y);
      QRgb *row = reinterpret_cast<QRgb *>(img.scanLine(y));
      for (int x = 0; x < img.width(); ++x)
        if (m[x >> 3] & (0x80 >> (x & 7))) row[x] = 0;
    }
  return img;
}

void TGIFFrame::draw(QPainter &canvas, const QRect &rect, bool transparent, bool tile) {
  if (isEmpty()) return;
  // Screen size for scaling and tiling; without a picture size it grows to cover this frame and
  // every frame of the picture.
  int64_t sw = image_ ? image_->width() : 0, sh = image_ ? image_->height() : 0;
  if (sw == 0 || sh == 0) {  // no logical screen: the frames' extent stands in
    sw = std::max<int64_t>(sw, left() + width());
    sh = std::max<int64_t>(sh, top() + height());
    if (image_)
      for (size_t i = 0; i < image_->images().count(); ++i) {
        const TGIFFrame &f = image_->images().frames(i);
        sw = std::max<int64_t>(sw, f.left() + f.width());
        sh = std::max<int64_t>(sh, f.top() + f.height());
      }
  }
  QImage img;
  if (transparent && transparent_ && hasMask()) img = transparentImage();
  else if (const TBitmap *b = bitmap()) img = b->image();
  if (img.isNull()) return;
  // Tiling repeats the frame image every screen width and height, starting at its offset in the
  // rectangle.
  if (tile) {
    for (int64_t y = rect.top() + top(); y <= rect.bottom(); y += sh)
      for (int64_t x = rect.left() + left(); x <= rect.right(); x += sw) canvas.drawImage(QPoint(int(x), int(y)), img);
  } else {
    // Scaling maps the frame's place on the screen into rect in 64-bit arithmetic: screen 100
    // wide, rect 200 wide, left 10, width 30 gives x from 20 to 79.
    const int64_t rw = rect.width(), rh = rect.height();
    const QRect target(QPoint(int(rect.left() + left() * rw / sw), int(rect.top() + top() * rh / sh)),
                       QPoint(int(rect.left() + (left() + width()) * rw / sw) - 1,
                              int(rect.top() + (top() + height()) * rh / sh) - 1));
    canvas.drawImage(target, img);
  }
}

// The code size and colour count come from the local map, otherwise from the picture's bit depth
// (8 without a picture) with 1 << bits colours; Compression 1 selects RLE, anything else LZW.
void writeFrameData(TGIFFrame &frame, ByteWriter &out) {
  int codeSize, colors;
  if (frame.colorMap().count() > 0) {
    codeSize = frame.colorMap().bitsPerPixel();
    colors = frame.colorMap().count();
  } else {
    codeSize = frame.image() ? frame.image()->bitsPerPixel() : 8;
    colors = 1 << codeSize;
  }
  const Coder coder = frame.image() && frame.image()->Compression == 1 ? Coder::RLE : Coder::LZW;
  compressImageData(out, coder, codeSize, colors, frame.data(), frame.interlaced(), frame.width(), frame.height());
}

void readFrameData(TGIFFrame &frame, ByteReader &in) {
  // Data that ends early leaves the rest of the frame at the fill value; the
  // decoder's work stops with the frame's pixels.
  const int w = frame.width(), h = frame.height();
  // The fill is the transparent index, or 0 when there is none.
  const int fill = std::max(frame.transparentIndex(), 0);
  frame.data().assign(size_t(w) * size_t(h), uint8_t(fill));
  decompressImageData(in, frame.data(), w, h, frame.interlaced(),
                      [&](int severity, const std::string &m) { frame.warning(severity, m); });
}
}  // namespace qm::gif
