/*
 * Implements the program's bitmap on top of a QImage plus a pixel-format tag. Every call that
 * changes pixels, size or format clears loadedBytes_, so saving re-encodes the image instead of
 * echoing stale bytes. The writer always emits a 32-bit uncompressed BMP.
 */
#include "platform/Bitmap.h"

#include <QPainter>

#include "platform/Exceptions.h"

namespace qm {

// Placeholder until the full BMP reader lands: writes device bitmaps only.

TBitmap::TBitmap() : image_(0, 0, QImage::Format_RGB32) {}

TBitmap::TBitmap(int width, int height, PixelFormat format) : format_(format) {
  image_ = QImage(std::max(width, 0), std::max(height, 0), qtFormat(format));
  image_.fill(Qt::white);
}

// QImage has no 4-bit indexed format, so Bit4 shares Format_Indexed8 with Bit8. The return after
// the switch covers values outside the enum.
QImage::Format TBitmap::qtFormat(PixelFormat format) {
  switch (format) {
    case PixelFormat::Bit1: return QImage::Format_Mono;
    case PixelFormat::Bit4:
    case PixelFormat::Bit8: return QImage::Format_Indexed8;
    case PixelFormat::Bit15: return QImage::Format_RGB555;
    case PixelFormat::Bit16: return QImage::Format_RGB16;
    case PixelFormat::Bit24: return QImage::Format_BGR888;
    case PixelFormat::Bit32:
    case PixelFormat::Device: return QImage::Format_RGB32;
  }
  return QImage::Format_RGB32;
}

void TBitmap::setSize(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width == this->width() && height == this->height()) return;
  // The copy goes through RGB32 because QPainter cannot draw onto indexed images. It is converted
  // back to the tag's format afterwards.
  QImage next(width, height, QImage::Format_RGB32);
  next.fill(Qt::white);
  {
    QPainter p(&next);
    p.drawImage(0, 0, image_.convertToFormat(QImage::Format_RGB32));
  }
  image_ = next.convertToFormat(qtFormat(format_));
  loadedBytes_.clear();
}

void TBitmap::setPixelFormat(PixelFormat format) {
  if (format == format_) return;
  image_ = image_.convertToFormat(qtFormat(format));
  format_ = format;
  loadedBytes_.clear();
}

QImage &TBitmap::edit() {
  loadedBytes_.clear();
  return image_;
}

void TBitmap::assign(const QImage &image, PixelFormat format) {
  image_ = image.convertToFormat(qtFormat(format));
  format_ = format;
  loadedBytes_.clear();
}

void TBitmap::saveToStream(ByteWriter &out) const {
  if (!loadedBytes_.empty()) {
    out.bytes(loadedBytes_);
    return;
  }
  // Total header size is 54: a 14-byte file header plus a 40-byte info header. For example, w=2
  // and h=3 give pixelBytes 24 and a file size field of 78.
  const QImage px = image_.convertToFormat(QImage::Format_RGB32);
  const uint32_t w = uint32_t(px.width()), h = uint32_t(px.height());
  const uint32_t pixelBytes = w * 4 * h;
  out.bytes(std::string_view("BM"));
  out.u32(54 + pixelBytes);
  out.u32(0);
  out.u32(54);
  out.u32(40);
  out.i32(int32_t(w));
  out.i32(int32_t(h));
  out.u16(1);
  out.u16(32);
  out.u32(0);
  out.u32(pixelBytes);
  // Pixels-per-metre, colours-used and important-colours fields, all zero.
  out.zeros(16);
  // A positive height marks a bottom-up BMP, so rows are written from the last scan line to the
  // first.
  for (int y = int(h) - 1; y >= 0; --y) {
    const auto *row = reinterpret_cast<const uint32_t *>(px.constScanLine(y));
    // Clears the alpha byte; the little-endian u32 lays out blue, green, red, 0.
    for (uint32_t x = 0; x < w; ++x) out.u32(row[x] & 0x00FFFFFF);
  }
}

std::vector<uint8_t> TBitmap::saveToBytes() const {
  ByteWriter w;
  saveToStream(w);
  return w.take();
}

void TBitmap::loadFromStream(ByteReader &) { throw EInvalidGraphic(); }

}  // namespace qm
