#pragma once
// The program's bitmap: a QImage with a pixel-format tag, and BMP bytes read
// and written by our own code. An unchanged loaded bitmap writes back exactly
// the bytes it was read from; a device bitmap (sized, never loaded) is
// written as 32 bits per pixel; an empty one as a valid 54-byte BMP.
#include <QImage>
#include <cstdint>
#include <vector>

#include "platform/ByteStream.h"

namespace qm {

enum class PixelFormat { Device, Bit1, Bit4, Bit8, Bit15, Bit16, Bit24, Bit32 };

class TBitmap {
 public:
  TBitmap();
  TBitmap(int width, int height, PixelFormat format = PixelFormat::Device);

  int width() const { return image_.width(); }
  int height() const { return image_.height(); }
  bool isEmpty() const { return image_.isNull() || width() == 0 || height() == 0; }

  // Keeps the overlapping part; new area is white; negatives count as 0.
  void setSize(int width, int height);
  void setWidth(int w) { setSize(w, height()); }
  void setHeight(int h) { setSize(width(), h); }

  PixelFormat pixelFormat() const { return format_; }
  // Converts the pixels in place.
  void setPixelFormat(PixelFormat format);

  // Read-only pixels.
  const QImage &image() const { return image_; }
  // Pixels for drawing or changing; drops the bytes the bitmap was loaded
  // from. For Bit1/Bit4/Bit8 the image is indexed (QPainter cannot draw on
  // it): set the format to Device, Bit24 or Bit32 before painting.
  QImage &edit();
  // Replaces the picture by `image` tagged as `format` (converted to the tag's
  // QImage format).
  void assign(const QImage &image, PixelFormat format = PixelFormat::Device);

  // A complete BMP file: file header, info header, colour table, pixels.
  void saveToStream(ByteWriter &out) const;
  std::vector<uint8_t> saveToBytes() const;
  // Reads one BMP, framed by its info header (not the file header's size),
  // so data may follow it. Raises EInvalidGraphic ("Bitmap image is not
  // valid") or EReadError ("Stream read error"); on failure this bitmap is
  // unchanged.
  void loadFromStream(ByteReader &in);

  // The QImage format that holds pixels of a tag.
  static QImage::Format qtFormat(PixelFormat format);

 private:
  QImage image_;
  PixelFormat format_ = PixelFormat::Device;
  std::vector<uint8_t> loadedBytes_;  // verbatim source of an unchanged loaded bitmap
};

}  // namespace qm
