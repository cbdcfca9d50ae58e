#pragma once
// BMP bytes to and from pixels. The reader frames the bitmap by its info
// header alone (the file header's size is not used), so data may follow it.
#include <QImage>
#include <cstddef>
#include <cstdint>

#include "platform/picture/Bitmap.h"
#include "platform/io/ByteStream.h"

namespace qm::bmp {

// Largest picture read: each side and the pixel count.
inline constexpr int64_t kMaxSide = int64_t(1) << 20;
inline constexpr int64_t kMaxPixels = int64_t(1) << 26;
// Most pixels one run-length pair (count, value) can encode.
inline constexpr uint64_t kRlePixelsPerPair = 255;

struct Decoded {
  QImage image;
  PixelFormat format = PixelFormat::Device;
};

// Reads one BMP at the reader's position and leaves the reader after its
// pixels. Raises EInvalidGraphic or EReadError.
Decoded read(ByteReader &in);

// The same checks and framing without decoding the pixels: a BMP that frames
// reads later (memory permitting) with the size and format given here.
struct Framed {
  int width = 0;
  int height = 0;
  PixelFormat format = PixelFormat::Device;
};
Framed frame(ByteReader &in);

// Writes `image` (already in the tag's QImage format) as a complete BMP in
// the layout of `format`; Device is written as 32 bits per pixel.
void write(const QImage &image, PixelFormat format, ByteWriter &out);

}  // namespace qm::bmp
