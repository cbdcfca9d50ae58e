#pragma once
// JPEG pictures through libjpeg: a bitmap assigned to a TJPEGImage is
// compressed with libjpeg's defaults at quality 90, baseline, colour; a
// loaded JPEG is decoded into a 24-bit bitmap. Every libjpeg error raises
// EJPEGError, "JPEG error #<libjpeg message code>".
#include <QRgb>
#include <QString>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/picture/Bitmap.h"
#include "platform/base/Exceptions.h"
#include "platform/picture/Graphic.h"

namespace qm {

class EJPEGError : public EInvalidGraphic {
 public:
  explicit EJPEGError(int code) : EInvalidGraphic(QStringLiteral("JPEG error #%1").arg(code)), code_(code) {}
  int code() const { return code_; }

 private:
  int code_;
};

// Largest picture decoded, checked from the header before any pixel is.
// Smaller pictures are refused too when their file is far too short to hold
// them, and files whose scans would pass over the picture more often than
// their size pays for stop with the same error, JERR_IMAGE_TOO_BIG.
inline constexpr int64_t kMaxJpegPixels = int64_t(1) << 24;

// The bytes libjpeg writes for `image` (any QImage format) with the default
// settings; raises EJPEGError.
std::vector<uint8_t> compressJpeg(const QImage &image);
// The picture of a whole JPEG file as Format_BGR888; raises EJPEGError. A
// file that ends early is an error, not a grey-filled picture.
QImage decompressJpeg(std::span<const uint8_t> data);
// The same with 8 bits per pixel (Format_Indexed8): a colour picture
// quantized by libjpeg to `colormap` (dithered, as libjpeg does by default),
// a grey one on a grey ramp.
QImage decompressJpegIndexed(std::span<const uint8_t> data, const std::array<QRgb, 256> &colormap);
// The same with colours libjpeg chooses itself: at most 256, found in a
// first pass over the picture and dithered, as libjpeg does by default.
QImage decompressJpegQuantized(std::span<const uint8_t> data);

class TJPEGImage : public TGraphic {
 public:
  TJPEGImage() = default;

  // The picture to compress (a copy); drops any loaded JPEG bytes.
  void assign(const TBitmap &bitmap);
  // The picture: the assigned bitmap, or the decoded one (24 bits per pixel).
  const TBitmap &bitmap() const { return bitmap_; }

  int width() const override { return bitmap_.width(); }
  int height() const override { return bitmap_.height(); }
  bool isEmpty() const override { return bitmap_.isEmpty(); }

  // Takes the rest of the stream as one JPEG file and decodes it at once; on
  // failure this picture is unchanged.
  void loadFromStream(ByteReader &in) override;
  // A loaded picture writes back the bytes it was read from; an assigned one
  // is compressed.
  void saveToStream(ByteWriter &out) const override;
  void draw(QPainter &painter, const QRect &rect) const override;

 private:
  TBitmap bitmap_;
  std::vector<uint8_t> data_;  // the JPEG file a loaded picture came from
};

}  // namespace qm
