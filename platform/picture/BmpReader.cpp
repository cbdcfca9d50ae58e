/*
 * Parses a BMP into a Layout that is checked in full, then either decodes its pixels into a QImage
 * with a pixel-format tag (read) or only reports its size and tag (frame). parse reads the file
 * and info headers, the colour table or bit-field masks, and takes the pixel bytes, so both entry
 * points leave the reader at the same place after the pixels. decode passes run-length data to
 * decodeRle and row data to decodeRows. decodeRows copies layouts that Qt stores the same way and
 * scales other bit fields through Channel. formatOf repeats decodeRows's choice of tag, so frame
 * reports what read would give.
 */
#include <bit>
#include <cstring>
#include <vector>

#include "platform/picture/BmpFormat.h"
#include "platform/base/Exceptions.h"

namespace qm::bmp {
namespace {

// Values of the info header's compression field; readInfoHeader admits each one only with the bit
// depths it fits.
enum Compression : uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3 };

// The info-header fields that decoding needs. A 12-byte core header sets core and leaves
// compression as kRgb and colorsUsed as 0, so its colour table always has the full 2^bitCount
// entries of 3 bytes.
struct Header {
  int64_t width = 0;
  int64_t height = 0;  // negative: rows stored top-down
  int bitCount = 0;
  uint32_t compression = kRgb;
  uint32_t sizeImage = 0;
  uint32_t colorsUsed = 0;
  bool core = false;
};

[[noreturn]] void invalid() { throw EInvalidGraphic(); }

// The first u32 is the info header's own size; only 12 and 40 are accepted, and the plane count
// must be 1.
Header readInfoHeader(ByteReader &in) {
  Header h;
  const uint32_t size = in.u32();
  // Core header: both sides are unsigned 16-bit, so the height is never negative and the rows are
  // always bottom-up. It has no compression field, so only 1, 4, 8 and 24 bits pass.
  if (size == 12) {
    h.core = true;
    h.width = in.u16();
    h.height = in.u16();
    if (in.u16() != 1) invalid();
    h.bitCount = in.u16();
    if (h.bitCount != 1 && h.bitCount != 4 && h.bitCount != 8 && h.bitCount != 24) invalid();
    return h;
  }
  if (size != 40) invalid();
  h.width = in.i32();
  h.height = in.i32();
  if (in.u16() != 1) invalid();
  h.bitCount = in.u16();
  h.compression = in.u32();
  h.sizeImage = in.u32();
  in.skip(8);  // pels per metre
  h.colorsUsed = in.u32();
  in.skip(4);  // colours important
  switch (h.bitCount) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32: break;
    default: invalid();
  }
  // RLE8 is allowed only with 8 bits, RLE4 only with 4, and bit fields only with 16 or 32; plain
  // RGB is allowed with any listed depth.
  const bool ok = h.compression == kRgb || (h.compression == kRle8 && h.bitCount == 8) ||
                  (h.compression == kRle4 && h.bitCount == 4) ||
                  (h.compression == kBitFields && (h.bitCount == 16 || h.bitCount == 32));
  if (!ok) invalid();
  return h;
}

// One colour channel of a bit-field pixel, scaled to 0..255 as
// value * 255 / largest value, rounded down. Worked out once per picture: a
// table for channels of up to 16 bits, the division for wider ones.
struct Channel {
  uint32_t mask = 0;
  int shift = 0;
  uint32_t max = 0;
  std::vector<uint8_t> scaled;

  explicit Channel(uint32_t m) : mask(m) {
    if (!m) return;
    // Example: mask 0x7C00 gives shift 10 and max 31, so a table of 32 entries in which 31 maps to
    // 255 and 16 maps to 16*255/31 = 131.
    shift = std::countr_zero(m);
    max = m >> shift;
    // Wider ranges leave scaled empty, so operator() falls back to the division for every value.
    if (max <= 0xFFFF) {
      scaled.resize(size_t(max) + 1);
      for (uint32_t v = 0; v <= max; ++v) scaled[v] = uint8_t(uint64_t(v) * 255 / max);
    }
  }
  // A zero mask gives max 0, and the channel reads as 0 for every pixel.
  int operator()(uint32_t v) const {
    if (!max) return 0;
    const uint32_t value = (v & mask) >> shift;
    return value < scaled.size() ? scaled[value] : int(uint64_t(value) * 255 / max);
  }
};

// Always returns `entries` colours (2^bitCount) built from B,G,R entries of entrySize bytes;
// entries the span does not cover stay black, so a short colour table still gives every index a
// colour.
QVector<QRgb> colorTable(std::span<const uint8_t> bytes, int entrySize, int entries) {
  QVector<QRgb> table(entries, qRgb(0, 0, 0));
  const size_t given = bytes.size() / size_t(entrySize);
  for (size_t i = 0; i < given && i < size_t(entries); ++i) {
    const uint8_t *e = bytes.data() + i * size_t(entrySize);
    table[int(i)] = qRgb(e[2], e[1], e[0]);
  }
  return table;
}

// Run-length data into an 8-bit index image (bottom-up). Pixels that the
// data skips stay index 0; runs past the edges are clipped.
void decodeRle(std::span<const uint8_t> data, bool fourBit, QImage &img) {
  const int w = img.width(), h = img.height();
  img.fill(0);
  int x = 0, y = 0;  // y counts from the bottom row
  size_t p = 0;
  // put advances x even past the right edge, so the rest of a run stays clipped. Rows are flipped
  // because y counts from the bottom.
  auto put = [&](int value) {
    if (x < w && y < h) img.scanLine(h - 1 - y)[x] = uint8_t(value);
    ++x;
  };
  // Stops at the end of the data, on a lone trailing byte, or once y passes the top row.
  while (p + 1 < data.size() && y < h) {
    const uint8_t n = data[p], c = data[p + 1];
    p += 2;
    if (n > 0) {
      // Encoded run of n pixels of value c. In 4-bit data the pixels alternate high nibble, low
      // nibble, starting high for each run: n=3, c=0x12 gives 1, 2, 1.
      for (int i = 0; i < n && x < w; ++i) put(fourBit ? ((i & 1) ? (c & 0x0F) : (c >> 4)) : c);
      continue;
    }
    if (c == 0) {  // end of line
      x = 0;
      ++y;
    } else if (c == 1) {  // end of bitmap
      break;
    } else if (c == 2) {  // delta
      // Delta: the next two bytes move right and up; a delta cut off by the end of the data ends
      // decoding.
      if (p + 1 >= data.size()) break;
      x += data[p];
      y += data[p + 1];
      p += 2;
    } else {  // absolute run of c pixels, padded to a 16-bit boundary
      // In 4-bit data two pixels share a byte, so c=5 needs 3 bytes; a run longer than the
      // remaining data ends decoding.
      const size_t bytes = fourBit ? (size_t(c) + 1) / 2 : c;
      if (p + bytes > data.size()) break;
      for (int i = 0; i < c; ++i) {
        if (x >= w) break;
        put(fourBit ? ((i & 1) ? (data[p + size_t(i) / 2] & 0x0F) : (data[p + size_t(i) / 2] >> 4))
                    : data[p + size_t(i)]);
      }
      // Advances past the run rounded up to an even byte count: 3 bytes advance 4, and 5 advance
      // 6.
      p += (bytes + 1) & ~size_t(1);
    }
  }
}

// Copies uncompressed rows into a QImage in Qt's matching format and sets `format`. The last
// stored row comes first unless the height is negative. A null QImage (failed allocation) raises
// EInvalidGraphic.
QImage decodeRows(const Header &h, std::span<const uint8_t> pixels, size_t stride, const QVector<QRgb> &table,
                  uint32_t masks[3], PixelFormat &format) {
  const int w = int(h.width), hh = int(h.height < 0 ? -h.height : h.height);
  const bool topDown = h.height < 0;
  auto row = [&](int y) { return pixels.data() + size_t(topDown ? y : hh - 1 - y) * stride; };
  QImage img;
  switch (h.bitCount) {
    case 1:
    case 4:
    case 8: {
      img = QImage(w, hh, h.bitCount == 1 ? QImage::Format_Mono : QImage::Format_Indexed8);
      if (img.isNull()) invalid();
      img.setColorTable(table);
      for (int y = 0; y < hh; ++y) {
        const uint8_t *src = row(y);
        uint8_t *dst = img.scanLine(y);
        // Format_Mono and BMP both keep the leftmost pixel in the top bit, so 1-bit rows copy as
        // bytes; 4-bit rows are unpacked to one Indexed8 byte per pixel.
        if (h.bitCount == 1) std::memcpy(dst, src, (size_t(w) + 7) / 8);
        else if (h.bitCount == 8) std::memcpy(dst, src, size_t(w));
        else
          for (int x = 0; x < w; ++x) dst[x] = (x & 1) ? (src[x / 2] & 0x0F) : (src[x / 2] >> 4);
      }
      format = h.bitCount == 1 ? PixelFormat::Bit1 : h.bitCount == 4 ? PixelFormat::Bit4 : PixelFormat::Bit8;
      return img;
    }
    case 24: {
      // BMP stores 24-bit pixels as blue, green, red, the byte order of Format_BGR888, so rows
      // copy directly.
      img = QImage(w, hh, QImage::Format_BGR888);
      if (img.isNull()) invalid();
      for (int y = 0; y < hh; ++y) std::memcpy(img.scanLine(y), row(y), size_t(w) * 3);
      format = PixelFormat::Bit24;
      return img;
    }
    default: break;
  }
  // 16 and 32 bits: plain layouts are copied, other bit fields decoded.
  const bool is16 = h.bitCount == 16;
  if (is16 && masks[0] == 0x7C00 && masks[1] == 0x03E0 && masks[2] == 0x001F) {
    img = QImage(w, hh, QImage::Format_RGB555);
    if (img.isNull()) invalid();
    for (int y = 0; y < hh; ++y) {
      const uint8_t *src = row(y);
      auto *dst = reinterpret_cast<uint16_t *>(img.scanLine(y));
      // Pixels are little-endian; the unused top bit is cleared for Format_RGB555.
      for (int x = 0; x < w; ++x) dst[x] = uint16_t((src[2 * x] | (src[2 * x + 1] << 8)) & 0x7FFF);
    }
    format = PixelFormat::Bit15;
    return img;
  }
  if (is16 && masks[0] == 0xF800 && masks[1] == 0x07E0 && masks[2] == 0x001F) {
    img = QImage(w, hh, QImage::Format_RGB16);
    if (img.isNull()) invalid();
    for (int y = 0; y < hh; ++y) {
      const uint8_t *src = row(y);
      auto *dst = reinterpret_cast<uint16_t *>(img.scanLine(y));
      for (int x = 0; x < w; ++x) dst[x] = uint16_t(src[2 * x] | (src[2 * x + 1] << 8));
    }
    format = PixelFormat::Bit16;
    return img;
  }
  if (!is16 && masks[0] == 0xFF0000 && masks[1] == 0xFF00 && masks[2] == 0xFF) {
    // The usual 32-bit layout: blue, green, red and a byte that is not used.
    img = QImage(w, hh, QImage::Format_RGB32);
    if (img.isNull()) invalid();
    for (int y = 0; y < hh; ++y) {
      const uint8_t *src = row(y);
      auto *dst = reinterpret_cast<QRgb *>(img.scanLine(y));
      for (int x = 0; x < w; ++x, src += 4)
        dst[x] = 0xFF000000u | uint32_t(src[2]) << 16 | uint32_t(src[1]) << 8 | src[0];
    }
    format = PixelFormat::Bit32;
    return img;
  }
  // Any other masks: each channel is scaled to 8 bits by Channel. Pixels of 16-bit pictures are
  // read from two bytes and those of 32-bit pictures from four, little-endian.
  const Channel r(masks[0]), g(masks[1]), b(masks[2]);
  img = QImage(w, hh, QImage::Format_RGB32);
  if (img.isNull()) invalid();
  for (int y = 0; y < hh; ++y) {
    const uint8_t *src = row(y);
    auto *dst = reinterpret_cast<QRgb *>(img.scanLine(y));
    for (int x = 0; x < w; ++x) {
      uint32_t v;
      if (is16) {
        v = uint32_t(src[2 * x] | (src[2 * x + 1] << 8));
      } else {
        const uint8_t *s = src + 4 * size_t(x);
        v = uint32_t(s[0]) | uint32_t(s[1]) << 8 | uint32_t(s[2]) << 16 | uint32_t(s[3]) << 24;
      }
      dst[x] = qRgb(r(v), g(v), b(v));
    }
  }
  // A 16-bit picture with other masks is held as RGB565 and tagged Bit16, so the writer writes it
  // back with 565 bit fields instead of its own masks.
  if (is16) {
    img = img.convertToFormat(QImage::Format_RGB16);
    format = PixelFormat::Bit16;
  } else {
    format = PixelFormat::Bit32;
  }
  return img;
}

}  // namespace

namespace {

// Everything of a BMP but its decoded pixels: checked in full, so decoding
// it later cannot fail but for memory.
struct Layout {
  Header h;
  int64_t rows = 0;
  bool rle = false;
  QVector<QRgb> table;
  uint32_t masks[3] = {0, 0, 0};
  // Bytes per stored row, padded to a multiple of 4.
  uint64_t stride = 0;
  std::span<const uint8_t> pixels;
};

// Checks every field and takes every byte the BMP frames, raising EInvalidGraphic on any fault, so
// decoding the Layout later needs no more checks.
Layout parse(ByteReader &in) {
  if (in.u8() != 'B' || in.u8() != 'M') invalid();
  in.skip(12);  // file size, reserved words, pixel offset: not used for framing
  Layout l;
  const Header &h = l.h = readInfoHeader(in);

  // Negative widths are refused; a negative height means the rows are stored top-down.
  if (h.width < 0 || h.height == INT32_MIN) invalid();
  const int64_t rows = l.rows = h.height < 0 ? -h.height : h.height;
  const bool rle = l.rle = h.compression == kRle8 || h.compression == kRle4;
  // Run-length data must be bottom-up; a top-down RLE picture is refused.
  if (h.height < 0 && rle) invalid();
  // Each side is checked before the product, and || stops at the first failure, so width * rows
  // multiplies two values of at most 2^20 and cannot overflow.
  if (h.width > kMaxSide || rows > kMaxSide || h.width * rows > kMaxPixels) invalid();

  // Colour table or bit-field masks.
  uint32_t *masks = l.masks;
  if (h.bitCount <= 8) {
    const int full = 1 << h.bitCount;
    // colorsUsed may shorten the stored table but not exceed 2^bitCount, and 0 means the full
    // table. Example: 8 bits, colorsUsed 16 and a 40-byte header take 64 bytes, and the other 240
    // entries stay black.
    if (h.colorsUsed > uint32_t(full)) invalid();
    const int count = h.colorsUsed ? int(h.colorsUsed) : full;
    const int entry = h.core ? 3 : 4;
    l.table = colorTable(in.take(size_t(count) * size_t(entry)), entry, full);
  } else {
    // Bit-field masks follow the 40-byte header as three u32s. Without bit fields, 16 bits default
    // to 5-5-5 and 32 bits to 8-8-8. 24-bit pictures leave the masks zero, and decodeRows does not
    // read them.
    if (h.compression == kBitFields) {
      masks[0] = in.u32();
      masks[1] = in.u32();
      masks[2] = in.u32();
    } else if (h.bitCount == 16) {
      masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
    } else if (h.bitCount == 32) {
      masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
    }
    in.skip(size_t(h.colorsUsed) * 4);  // an optional palette, not used for these depths
  }

  // Pixels: the info header's image size, or whole rows when it is 0.
  l.stride = (uint64_t(h.width) * uint64_t(h.bitCount) + 31) / 32 * 4;
  // Bits per row rounded up to whole 32-bit words: 3 pixels at 24 bits are 72 bits, so 12 bytes;
  // 10 pixels at 1 bit take 4 bytes.
  const uint64_t needed = l.stride * uint64_t(rows);
  // Run-length data has no length without the header's image size. The next check allows at most
  // 255 pixels per two bytes: an image size of 100 allows 12750 pixels, so a 200 x 100 picture is
  // refused.
  if (rle && h.sizeImage == 0) invalid();
  // A run-length pair yields at most 255 pixels; a picture larger than its
  // pairs could fill would be mostly blank paid for by a declared size.
  if (rle && uint64_t(h.width) * uint64_t(rows) > kRlePixelsPerPair * (uint64_t(h.sizeImage) / 2)) invalid();
  // A declared image size is taken in full even when it exceeds the rows, so the reader ends after
  // it.
  const uint64_t count = h.sizeImage ? h.sizeImage : needed;
  l.pixels = in.take(size_t(count));
  // Row data must hold every row in full; empty pictures need no pixel bytes.
  if (!rle && h.width > 0 && rows > 0 && l.pixels.size() < needed) invalid();
  return l;
}

// Follows the tag decodeRows chooses, so frame reports what read gives. Empty pictures follow the
// writer's empty layouts: 24 bits read as Bit24, plain 16 bits as Bit15, and everything else as
// Bit32.
PixelFormat formatOf(const Layout &l) {
  const Header &h = l.h;
  if (h.width == 0 || l.rows == 0)
    return h.bitCount == 24   ? PixelFormat::Bit24
           : h.bitCount == 16 ? (h.compression == kRgb ? PixelFormat::Bit15 : PixelFormat::Bit16)
                              : PixelFormat::Bit32;
  // Both RLE kinds decode to Format_Indexed8; only the tag tells 4-bit from 8-bit.
  if (l.rle) return h.compression == kRle4 ? PixelFormat::Bit4 : PixelFormat::Bit8;
  switch (h.bitCount) {
    case 1: return PixelFormat::Bit1;
    case 4: return PixelFormat::Bit4;
    case 8: return PixelFormat::Bit8;
    case 24: return PixelFormat::Bit24;
    case 16:
      return l.masks[0] == 0x7C00 && l.masks[1] == 0x03E0 && l.masks[2] == 0x001F ? PixelFormat::Bit15
                                                                                  : PixelFormat::Bit16;
    default: return PixelFormat::Bit32;
  }
}

Decoded decode(const Layout &l) {
  const Header &h = l.h;
  Decoded out;
  // An empty picture decodes as a 0 x 0 RGB32 image whatever its depth.
  if (h.width == 0 || l.rows == 0) {
    out.image = QImage(0, 0, QImage::Format_RGB32);
    out.format = formatOf(l);
    return out;
  }
  if (l.rle) {
    QImage img(int(h.width), int(l.rows), QImage::Format_Indexed8);
    if (img.isNull()) invalid();
    img.setColorTable(l.table);
    decodeRle(l.pixels, h.compression == kRle4, img);
    out.image = img;
    out.format = formatOf(l);
    return out;
  }
  // decodeRows takes the masks as a non-const array, so they are copied out of the const Layout.
  uint32_t masks[3] = {l.masks[0], l.masks[1], l.masks[2]};
  out.image = decodeRows(h, l.pixels, size_t(l.stride), l.table, masks, out.format);
  return out;
}

}  // namespace

// read and frame both run parse in full, so for a given BMP they advance the reader by the same
// bytes and raise the same errors.
Decoded read(ByteReader &in) { return decode(parse(in)); }

Framed frame(ByteReader &in) {
  const Layout l = parse(in);
  return {int(l.h.width), int(l.rows), formatOf(l)};
}

}  // namespace qm::bmp
