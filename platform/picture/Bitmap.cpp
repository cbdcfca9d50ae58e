#include "platform/picture/Bitmap.h"

#include <QPainter>

#include "platform/picture/BmpFormat.h"
#include "platform/base/Exceptions.h"

namespace qm {
namespace {

// The 16 standard colours of a 4-bit picture.
const QVector<QRgb> &standard16() {
  static const QVector<QRgb> table = {
      qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
      qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(128, 128, 128),
      qRgb(192, 192, 192), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
      qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
  return table;
}

QImage whiteImage(int width, int height, PixelFormat format) {
  QImage img(std::max(width, 0), std::max(height, 0), QImage::Format_RGB32);
  img.fill(Qt::white);
  return TBitmap::convertForTag(img, format);
}

}  // namespace

TBitmap::TBitmap() : image_(0, 0, QImage::Format_RGB32) {}

TBitmap::TBitmap(int width, int height, PixelFormat format)
    : image_(whiteImage(width, height, format)), format_(format) {}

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

QImage TBitmap::convertForTag(const QImage &image, PixelFormat format) {
  const Qt::ImageConversionFlags flags = Qt::ThresholdDither | Qt::AvoidDither;
  switch (format) {
    case PixelFormat::Bit1:
      if (image.format() == QImage::Format_Mono) return image;
      return image.convertToFormat(QImage::Format_Mono, flags);
    case PixelFormat::Bit4: {
      const bool indexed = image.format() == QImage::Format_Indexed8 ||
                           image.format() == QImage::Format_Mono;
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
  if (width == this->width() && height == this->height()) return;
  QImage next(width, height, QImage::Format_RGB32);
  next.fill(Qt::white);
  if (!image_.isNull() && width > 0 && height > 0) {
    QPainter p(&next);
    p.drawImage(0, 0, image_.convertToFormat(QImage::Format_RGB32));
  }
  image_ = convertForTag(next, format_);
  loadedBytes_.clear();
}

void TBitmap::setPixelFormat(PixelFormat format) {
  if (format == format_) return;
  image_ = convertForTag(image_, format);
  format_ = format;
  loadedBytes_.clear();
}

QImage &TBitmap::edit() {
  loadedBytes_.clear();
  return image_;
}

void TBitmap::assign(const QImage &image, PixelFormat format) {
  image_ = convertForTag(image, format);
  format_ = format;
  loadedBytes_.clear();
}

void TBitmap::saveToStream(ByteWriter &out) const {
  if (!loadedBytes_.empty()) {
    out.bytes(loadedBytes_);
    return;
  }
  bmp::write(image_, format_, out);
}

void TBitmap::loadFromStream(ByteReader &in) {
  const size_t start = in.position();
  const std::span<const uint8_t> from = in.rest();
  bmp::Decoded decoded;
  try {
    decoded = bmp::read(in);
  } catch (...) {
    in.seek(start);
    throw;
  }
  const size_t length = in.position() - start;
  loadedBytes_.assign(from.begin(), from.begin() + std::ptrdiff_t(length));
  image_ = std::move(decoded.image);
  format_ = decoded.format;
}

void TBitmap::draw(QPainter &painter, const QRect &rect) const {
  if (!isEmpty()) painter.drawImage(rect, image_);
}

}  // namespace qm
