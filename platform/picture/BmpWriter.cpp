/*
 * Writes a QImage as a complete BMP with a 40-byte info header, in the depth of its pixel-format
 * tag. Indexed depths carry a full colour table, Bit16 carries 565 bit-field masks, Bit15 is plain
 * 16-bit RGB, Bit24 is 24 bits, and Bit32 and Device become 32 bits. An image whose QImage format
 * or colour count no longer fits the tag is first converted by TBitmap::convertForTag. Rows are
 * written bottom-up with zeroed padding, which the reader maps back to the same tag.
 */
#include "platform/picture/BmpFormat.h"

namespace qm::bmp {
namespace {

int bitCountOf(PixelFormat format) {
  switch (format) {
    case PixelFormat::Bit1: return 1;
    case PixelFormat::Bit4: return 4;
    case PixelFormat::Bit8: return 8;
    // Bit15 and Bit16 share 16 bits; the header's compression field tells them apart.
    case PixelFormat::Bit15:
    case PixelFormat::Bit16: return 16;
    case PixelFormat::Bit24: return 24;
    case PixelFormat::Bit32:
    case PixelFormat::Device: return 32;
  }
  return 32;
}

void writeHeaders(ByteWriter &out, int width, int height, int bitCount, bool bitFields, uint32_t tableBytes,
                  uint32_t pixelBytes) {
  // Pixel data starts after the 14-byte file header, the 40-byte info header and the table: for 8
  // bits that is 14 + 40 + 1024 = 1078.
  const uint32_t offset = 14 + 40 + tableBytes;
  out.bytes(std::string_view("BM"));
  out.u32(offset + pixelBytes);
  out.u32(0);
  out.u32(offset);
  out.u32(40);
  out.i32(width);
  out.i32(height);
  out.u16(1);
  out.u16(uint16_t(bitCount));
  // Compression 3 marks bit fields and 0 plain RGB. Colours used stays 0, which the reader takes
  // as a full table, matching the 2^bitCount entries written.
  out.u32(bitFields ? 3 : 0);
  out.u32(pixelBytes);
  out.zeros(16);  // pels per metre, colours used and important
}

}  // namespace

void write(const QImage &source, PixelFormat format, ByteWriter &out) {
  const int w = source.width(), h = source.height();
  // Empty pictures get the headers only, 54 bytes, at a depth the reader maps back to Bit24, Bit15
  // or Bit32.
  if (w == 0 || h == 0) {
    const int bits = format == PixelFormat::Bit24 ? 24 : format == PixelFormat::Bit15 ? 16 : 32;
    writeHeaders(out, 0, 0, bits, false, 0, 0);
    return;
  }
  // Pixels changed through TBitmap::edit() may no longer fit the tag.
  const bool fits = source.format() == TBitmap::qtFormat(format) &&
                    (format != PixelFormat::Bit1 || source.colorCount() <= 2) &&
                    (format != PixelFormat::Bit4 || source.colorCount() <= 16);
  const QImage img = fits ? source : TBitmap::convertForTag(source, format);
  const int bits = bitCountOf(format);
  const uint32_t stride = (uint32_t(w) * uint32_t(bits) + 31) / 32 * 4;
  const uint32_t pixelBytes = stride * uint32_t(h);
  const bool indexed = bits <= 8;
  const bool bitFields = format == PixelFormat::Bit16;
  // Table sizes are 8 bytes for 1 bit, 64 for 4 bits and 1024 for 8 bits; Bit16 puts its three
  // masks where the table would be.
  const uint32_t tableBytes = indexed ? (4u << bits) : bitFields ? 12 : 0;
  writeHeaders(out, w, h, bits, bitFields, tableBytes, pixelBytes);

  if (indexed) {
    const QVector<QRgb> table = img.colorTable();
    for (int i = 0; i < (1 << bits); ++i) {
      // Missing entries are black, except that a 1-bit picture with fewer than two colours gets
      // white as entry 1.
      const QRgb c = i < table.size() ? table[i] : (bits == 1 && i == 1 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
      out.u8(uint8_t(qBlue(c)));
      out.u8(uint8_t(qGreen(c)));
      out.u8(uint8_t(qRed(c)));
      out.u8(0);
    }
  } else if (bitFields) {
    out.u32(0xF800);
    out.u32(0x07E0);
    out.u32(0x001F);
  }

  std::vector<uint8_t> row(stride);
  // Bottom-up, to match the positive height in the header; the zeroed row leaves the padding and
  // the 32-bit reserved byte as 0.
  for (int y = h - 1; y >= 0; --y) {
    std::fill(row.begin(), row.end(), 0);
    const uint8_t *src = img.constScanLine(y);
    switch (bits) {
      case 1: {
        const size_t bytes = (size_t(w) + 7) / 8;
        std::copy(src, src + bytes, row.begin());
        // Clears the bits past the last pixel: w = 10 leaves 2 pixels in the last byte, and 0xFF
        // << 6 truncates to the mask 0xC0.
        if (w % 8) row[bytes - 1] &= uint8_t(0xFF << (8 - w % 8));
        break;
      }
      case 4:
        // Indexed8 indices are packed two to a byte, with the left pixel in the high nibble.
        for (int x = 0; x < w; ++x) row[size_t(x) / 2] |= uint8_t((src[x] & 0x0F) << ((x & 1) ? 0 : 4));
        break;
      case 8:
      case 24: std::copy(src, src + size_t(w) * size_t(bits / 8), row.begin()); break;
      case 16: {
        const auto *px = reinterpret_cast<const uint16_t *>(src);
        // Bit15 clears the top bit; Bit16 keeps all 16 bits for its 565 masks.
        const uint16_t keep = bitFields ? 0xFFFF : 0x7FFF;
        for (int x = 0; x < w; ++x) {
          const uint16_t v = px[x] & keep;
          row[2 * size_t(x)] = uint8_t(v);
          row[2 * size_t(x) + 1] = uint8_t(v >> 8);
        }
        break;
      }
      default: {
        const auto *px = reinterpret_cast<const QRgb *>(src);
        for (int x = 0; x < w; ++x) {
          row[4 * size_t(x)] = uint8_t(qBlue(px[x]));
          row[4 * size_t(x) + 1] = uint8_t(qGreen(px[x]));
          row[4 * size_t(x) + 2] = uint8_t(qRed(px[x]));
        }
        break;
      }
    }
    out.bytes(row);
  }
}

}  // namespace qm::bmp
