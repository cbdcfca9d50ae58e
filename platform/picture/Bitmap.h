#pragma once
// The program's bitmap: a QImage with a pixel-format tag, and BMP bytes read
// and written by our own code. An unchanged loaded bitmap writes back exactly
// the bytes it was read from; a device bitmap (sized, never loaded) is
// written as 32 bits per pixel; an empty one as a valid 54-byte BMP.
//
// A loaded bitmap keeps only its bytes (shared with the stream's owner when
// the stream has one) until its pixels are first asked for, and keeps both
// from then until it is changed, when the bytes go. Copies share the bytes
// and the decoded pixels.
#include <QImage>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/io/ByteStream.h"
#include "platform/picture/Graphic.h"

namespace qm {

enum class PixelFormat { Device, Bit1, Bit4, Bit8, Bit15, Bit16, Bit24, Bit32 };

class TBitmap : public TGraphic {
 public:
  TBitmap();
  TBitmap(int width, int height, PixelFormat format = PixelFormat::Device);
  TBitmap(const TBitmap &) = default;
  TBitmap &operator=(const TBitmap &) = default;

  int width() const override;
  int height() const override;
  bool isEmpty() const override { return width() == 0 || height() == 0; }

  // Keeps the overlapping part; new area is white; negatives count as 0.
  void setSize(int width, int height);
  void setWidth(int w) { setSize(w, height()); }
  void setHeight(int h) { setSize(width(), h); }

  PixelFormat pixelFormat() const { return format_; }
  // Converts the pixels in place. To 1 bit: black and white; to 4 bits: an
  // indexed picture of at most 16 colours keeps its palette, others map to
  // the 16 standard colours; to 8 bits: a palette of the picture's colours.
  void setPixelFormat(PixelFormat format);

  // Read-only pixels; a loaded bitmap decodes them now (thread-safe). A
  // loaded bitmap whose pixels do not fit in memory gives a null image.
  const QImage &image() const;
  // Pixels for drawing or changing; drops the bytes the bitmap was loaded
  // from. For Bit1/Bit4/Bit8 the image is indexed (QPainter cannot draw on
  // it): set the format to Device, Bit24 or Bit32 before painting.
  QImage &edit();
  // Replaces the picture by `image` tagged as `format` (converted to the tag's
  // QImage format).
  void assign(const QImage &image, PixelFormat format = PixelFormat::Device);

  // A complete BMP file: file header, info header, colour table, pixels.
  void saveToStream(ByteWriter &out) const override;
  // Reads one BMP, framed by its info header (not the file header's size),
  // so data may follow it. Accepts 12- and 40-byte info headers; 1, 4, 8,
  // 16, 24 and 32 bits per pixel; RLE4, RLE8 and bit fields. Raises
  // EInvalidGraphic ("Bitmap image is not valid") or EReadError ("Stream read
  // error"); on failure this bitmap and the reader's position are unchanged.
  void loadFromStream(ByteReader &in) override;
  void draw(QPainter &painter, const QRect &rect) const override;

  // True while the bitmap holds the exact bytes it was loaded from.
  bool isUnchangedSinceLoad() const { return loaded_ != nullptr; }
  // True once a loaded bitmap has decoded its pixels.
  bool isDecoded() const;

  // The QImage format that holds pixels of a tag.
  static QImage::Format qtFormat(PixelFormat format);
  // `image` converted to the QImage format of `format` as setPixelFormat does.
  static QImage convertForTag(const QImage &image, PixelFormat format);

 private:
  struct Loaded;
  // A loaded bitmap's pixels become its own, and its bytes go.
  void takePixels();

  QImage image_;  // the pixels, unless loaded_ still stands for them
  PixelFormat format_ = PixelFormat::Device;
  std::shared_ptr<Loaded> loaded_;  // the verbatim source of an unchanged loaded bitmap
};

}  // namespace qm
