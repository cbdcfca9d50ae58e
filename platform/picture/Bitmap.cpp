/*
 * Holds a picture either as the BMP bytes it was loaded from or as a QImage. Loading only frames
 * the bytes and records their size and format, sharing the reader's owner or copying the span.
 * Pixels are decoded once, on first use, and saving an unchanged load writes the same bytes back.
 * Any change first takes the decoded pixels into image_ and drops the loaded bytes. After that,
 * every read and save goes through image_, kept converted to the pixel-format tag.
 */
#include "platform/picture/Bitmap.h"

#include <QPainter>
#include <atomic>
#include <mutex>

#include "platform/picture/BmpFormat.h"
#include "platform/base/Exceptions.h"

namespace qm {
namespace {

// The 16 standard colours of a 4-bit picture.
const QVector<QRgb> &standard16() {
  // This is the palette used when a picture that is not indexed, or has more than 16 colours, is
  // reduced to 4 bits.
  static const QVector<QRgb> table = {qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
                                      qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(128, 128, 128),
                                      qRgb(192, 192, 192), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
                                      qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
  return table;
}

QImage whiteImage(int width, int height, PixelFormat format) {
  // Negative sizes clamp to 0. The white fill is converted to the tag so that a new bitmap's
  // pixels already match its format.
  QImage img(std::max(width, 0), std::max(height, 0), QImage::Format_RGB32);
  img.fill(Qt::white);
  return TBitmap::convertForTag(img, format);
}

}  // namespace

// The bytes of an unchanged loaded bitmap, their size and their pixels once
// decoded.
struct TBitmap::Loaded {
  std::shared_ptr<const void> owner;  // keeps `bytes` alive
  std::span<const uint8_t> bytes;
  int width = 0;
  int height = 0;
  std::once_flag decodeOnce;
  QImage image;
  // Being atomic, this flag lets isDecoded read it without touching the once_flag.
  std::atomic<bool> decoded = false;

  const QImage &pixels() {
    // call_once decodes a single time even when several readers arrive at once. The flag is set
    // even after a failure, so isDecoded turns true with a null image.
    std::call_once(decodeOnce, [this] {
      try {
        ByteReader in(bytes);
        image = bmp::read(in).image;
      } catch (const Exception &) {
        image = QImage();  // framed when loaded, so only memory can fail here
      }
      decoded = true;
    });
    return image;
  }
};

TBitmap::TBitmap() : image_(0, 0, QImage::Format_RGB32) {}

// A loaded bitmap answers from its framed size, without decoding.
int TBitmap::width() const { return loaded_ ? loaded_->width : image_.width(); }

int TBitmap::height() const { return loaded_ ? loaded_->height : image_.height(); }

const QImage &TBitmap::image() const { return loaded_ ? loaded_->pixels() : image_; }

bool TBitmap::isDecoded() const { return !loaded_ || loaded_->decoded; }

void TBitmap::takePixels() {
  // Every change goes through here first. Without it, a later save would still write the original
  // loaded bytes and lose the change.
  if (!loaded_) return;
  image_ = loaded_->pixels();
  loaded_.reset();
}

TBitmap::TBitmap(int width, int height, PixelFormat format)
    : image_(whiteImage(width, height, format)), format_(format) {}

QImage::Format TBitmap::qtFormat(PixelFormat format) {
  switch (format) {
    case PixelFormat::Bit1: return QImage::Format_Mono;
    case PixelFormat::Bit4:
    // Bit4 shares Indexed8; convertForTag keeps its palette at 16 entries.
    case PixelFormat::Bit8: return QImage::Format_Indexed8;
    case PixelFormat::Bit15: return QImage::Format_RGB555;
    case PixelFormat::Bit16: return QImage::Format_RGB16;
    case PixelFormat::Bit24: return QImage::Format_BGR888;
    case PixelFormat::Bit32:
    case PixelFormat::Device: return QImage::Format_RGB32;
  }
  return QImage::Format_RGB32;
}

QImage TBitmap::convertForTag(const QImage &image, PixelFormat format) {
  const Qt::ImageConversionFlags flags = Qt::ThresholdDither | Qt::AvoidDither;
  switch (format) {
    case PixelFormat::Bit1:
      if (image.format() == QImage::Format_Mono) return image;
      return image.convertToFormat(QImage::Format_Mono, flags);
    case PixelFormat::Bit4: {
      const bool indexed = image.format() == QImage::Format_Indexed8 || image.format() == QImage::Format_Mono;
      // An indexed source with at most 16 colours keeps its own palette, padded with black to 16.
      // For example, a 2-colour mono picture gets black in entries 2 to 15. Anything else is
      // mapped onto the standard 16.
      if (indexed && image.colorCount() <= 16) {
        QImage out = image.convertToFormat(QImage::Format_Indexed8);
        QVector<QRgb> table = out.colorTable();
        table.resize(16, qRgb(0, 0, 0));
        out.setColorTable(table);
        return out;
      }
      return image.convertToFormat(QImage::Format_Indexed8, standard16(), flags);
    }
    case PixelFormat::Bit8:
      if (image.format() == QImage::Format_Indexed8) return image;
      return image.convertToFormat(QImage::Format_Indexed8, flags);
    default: return image.convertToFormat(qtFormat(format));
  }
}

void TBitmap::setSize(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  // An unchanged size returns before takePixels, so a loaded bitmap keeps its original bytes.
  // Otherwise the old picture is drawn at the top-left of a white canvas. For example, going from
  // 100x50 to 80x60 keeps 80x50 of it above a 10-row white strip.
  if (width == this->width() && height == this->height()) return;
  takePixels();
  QImage next(width, height, QImage::Format_RGB32);
  next.fill(Qt::white);
  if (!image_.isNull() && width > 0 && height > 0) {
    QPainter p(&next);
    p.drawImage(0, 0, image_.convertToFormat(QImage::Format_RGB32));
  }
  image_ = convertForTag(next, format_);
}

void TBitmap::setPixelFormat(PixelFormat format) {
  // An unchanged format keeps loaded bytes. Narrowing the format may lose colours for good.
  if (format == format_) return;
  takePixels();
  image_ = convertForTag(image_, format);
  format_ = format;
}

QImage &TBitmap::edit() {
  takePixels();
  return image_;
}

void TBitmap::assign(const QImage &image, PixelFormat format) {
  loaded_.reset();
  image_ = convertForTag(image, format);
  format_ = format;
}

void TBitmap::saveToStream(ByteWriter &out) const {
  if (loaded_) {
    // An unchanged load goes out byte for byte, never re-encoded.
    out.bytes(loaded_->bytes);
    return;
  }
  bmp::write(image_, format_, out);
}

void TBitmap::loadFromStream(ByteReader &in) {
  const size_t start = in.position();
  const std::span<const uint8_t> from = in.rest();
  bmp::Framed framed;
  try {
    framed = bmp::frame(in);
  } catch (...) {
    // On a framing failure the reader is put back where it started before the exception is
    // rethrown.
    in.seek(start);
    throw;
  }
  auto loaded = std::make_shared<Loaded>();
  const size_t length = in.position() - start;
  // A reader with an owner shares its bytes. Otherwise the framed bytes are copied so that the
  // span has an owner of its own.
  if (in.owner()) {
    loaded->owner = in.owner();
    loaded->bytes = from.first(length);
  } else {
    auto copy = std::make_shared<const std::vector<uint8_t>>(from.begin(), from.begin() + std::ptrdiff_t(length));
    loaded->bytes = *copy;
    loaded->owner = std::move(copy);
  }
  loaded->width = framed.width;
  loaded->height = framed.height;
  loaded_ = std::move(loaded);
  // Until takePixels, width, height and format all come from the frame.
  image_ = QImage();
  format_ = framed.format;
}

void TBitmap::draw(QPainter &painter, const QRect &rect) const {
  if (!isEmpty()) painter.drawImage(rect, image());
}

}  // namespace qm
