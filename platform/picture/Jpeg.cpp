#include "platform/picture/Jpeg.h"

#include <algorithm>
// jpeglib.h needs size_t and FILE declared first.
#include <cstdio>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <jpeglib.h>
#include <jerror.h>

namespace qm {
namespace {

// libjpeg's own allocations (coefficient buffers of progressive files) are
// bounded too.
constexpr long kMaxJpegMemory = 256L * 1024 * 1024;
// A progressive file may repeat scans without end, each a pass over the
// whole picture; well-formed files need far fewer.
constexpr int kMaxJpegScans = 1000;
// Every 8 x 8 block costs at least a bit or two of data, so a picture far
// larger than its file could hold is refused before anything is allocated:
// a few pixels are free, beyond them at most this many a byte.
constexpr int64_t kFreeJpegPixels = int64_t(1) << 20;
constexpr int64_t kJpegPixelsPerByte = 512;
// Scans are counted as passes over the whole picture: always this many, or
// as many as come to a number of pixels proportional to the file's size.
constexpr int64_t kFreeJpegScans = 20;
constexpr int64_t kJpegScanPixelsPerByte = 1000;

// libjpeg reports errors through this manager. Its error_exit longjmps back
// to the step that armed `escape`; the steps hold only trivially destructible
// locals between setjmp and the library calls, so nothing is skipped.
struct ErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf escape;
  int code;
};

void errorExit(j_common_ptr cinfo) {
  auto *err = reinterpret_cast<ErrorManager *>(cinfo->err);
  err->code = err->pub.msg_code;
  std::longjmp(err->escape, 1);
}

// Warnings are dropped, except running out of data: a cut file is an error.
void emitMessage(j_common_ptr cinfo, int level) {
  if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) errorExit(cinfo);
}

void outputMessage(j_common_ptr) {}

// Called while the scans are read; stops a file whose scans would cost more
// passes over its picture than its size pays for.
struct ScanBudget {
  jpeg_progress_mgr pub;  // first, so libjpeg's pointer is this struct's
  int64_t pixels = 0;
  int64_t scanPixels = 0;  // what all scans together may cover
};

void limitScans(j_common_ptr cinfo) {
  if (!cinfo->is_decompressor) return;
  const auto *budget = reinterpret_cast<const ScanBudget *>(cinfo->progress);
  const int64_t scans = reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number;
  if (scans > kMaxJpegScans || scans * budget->pixels > budget->scanPixels) {
    cinfo->err->msg_code = JERR_IMAGE_TOO_BIG;
    errorExit(cinfo);
  }
}

void installErrors(ErrorManager &err) {
  jpeg_std_error(&err.pub);
  err.pub.error_exit = errorExit;
  err.pub.emit_message = emitMessage;
  err.pub.output_message = outputMessage;
  err.code = 0;
}

// Compression: one step under one setjmp; the output buffer is malloc'd by
// libjpeg and freed by the caller in every case.
int compressStep(jpeg_compress_struct *cinfo, ErrorManager *err, const uint8_t *rgb, int width, int height,
                 size_t stride, unsigned char **out, unsigned long *outSize) {
  if (setjmp(err->escape)) return err->code;
  jpeg_create_compress(cinfo);
  cinfo->mem->max_memory_to_use = kMaxJpegMemory;
  jpeg_mem_dest(cinfo, out, outSize);
  cinfo->image_width = JDIMENSION(width);
  cinfo->image_height = JDIMENSION(height);
  cinfo->input_components = 3;
  cinfo->in_color_space = JCS_RGB;
  jpeg_set_defaults(cinfo);
  jpeg_set_quality(cinfo, 90, TRUE);
  jpeg_start_compress(cinfo, TRUE);
  while (cinfo->next_scanline < cinfo->image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(rgb + size_t(cinfo->next_scanline) * stride);
    jpeg_write_scanlines(cinfo, &row, 1);
  }
  jpeg_finish_compress(cinfo);
  return 0;
}

int readHeaderStep(jpeg_decompress_struct *cinfo, ErrorManager *err, ScanBudget *budget, const uint8_t *data,
                   size_t size) {
  if (setjmp(err->escape)) return err->code;
  jpeg_create_decompress(cinfo);
  cinfo->progress = &budget->pub;
  cinfo->mem->max_memory_to_use = kMaxJpegMemory;
  jpeg_mem_src(cinfo, data, static_cast<unsigned long>(size));
  jpeg_read_header(cinfo, TRUE);
  cinfo->out_color_space = JCS_EXT_BGR;
  jpeg_calc_output_dimensions(cinfo);
  return 0;
}

// Eight bits per pixel: grey pictures as their grey levels, colour ones
// quantized by libjpeg, to `colormap` when one is given, else to at most 256
// colours of its own choosing.
int indexedHeaderStep(jpeg_decompress_struct *cinfo, ErrorManager *err, const std::array<QRgb, 256> *colormap) {
  if (setjmp(err->escape)) return err->code;
  if (cinfo->jpeg_color_space == JCS_GRAYSCALE) {
    cinfo->out_color_space = JCS_GRAYSCALE;
  } else {
    cinfo->out_color_space = JCS_RGB;
    cinfo->quantize_colors = TRUE;
    if (colormap) {
      JSAMPARRAY map = (*cinfo->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE, 256, 3);
      for (size_t i = 0; i < 256; ++i) {
        map[0][i] = JSAMPLE(qRed((*colormap)[i]));
        map[1][i] = JSAMPLE(qGreen((*colormap)[i]));
        map[2][i] = JSAMPLE(qBlue((*colormap)[i]));
      }
      cinfo->colormap = map;
      cinfo->actual_number_of_colors = 256;
    } else {
      cinfo->desired_number_of_colors = 256;
    }
  }
  jpeg_calc_output_dimensions(cinfo);
  return 0;
}

// The colours of a quantized picture, padded with black to 256; grey
// pictures get the grey ramp.
void copyColourTable(const jpeg_decompress_struct &cinfo, std::array<QRgb, 256> &table) {
  for (int i = 0; i < 256; ++i) {
    const size_t at = size_t(i);
    if (!cinfo.quantize_colors) table[at] = qRgb(i, i, i);
    else if (i < cinfo.actual_number_of_colors)
      table[at] = qRgb(cinfo.colormap[0][at], cinfo.colormap[1][at], cinfo.colormap[2][at]);
    else table[at] = qRgb(0, 0, 0);
  }
}

// Decodes into `pixels`; an 8-bit picture's colours go to `table` before
// libjpeg frees the colour map it chose.
int decodeStep(jpeg_decompress_struct *cinfo, ErrorManager *err, uint8_t *pixels, size_t stride,
               std::array<QRgb, 256> *table) {
  if (setjmp(err->escape)) return err->code;
  jpeg_start_decompress(cinfo);
  while (cinfo->output_scanline < cinfo->output_height) {
    JSAMPROW row = pixels + size_t(cinfo->output_scanline) * stride;
    jpeg_read_scanlines(cinfo, &row, 1);
  }
  if (table) copyColourTable(*cinfo, *table);
  jpeg_finish_decompress(cinfo);
  return 0;
}

}  // namespace

std::vector<uint8_t> compressJpeg(const QImage &image) {
  const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
  jpeg_compress_struct cinfo;
  ErrorManager err;
  std::memset(&cinfo, 0, sizeof cinfo);
  installErrors(err);
  cinfo.err = &err.pub;
  unsigned char *out = nullptr;
  unsigned long outSize = 0;
  const int code = compressStep(&cinfo, &err, rgb.constBits(), rgb.width(), rgb.height(), size_t(rgb.bytesPerLine()),
                                &out, &outSize);
  jpeg_destroy_compress(&cinfo);
  std::vector<uint8_t> bytes;
  if (!code && out) bytes.assign(out, out + outSize);
  std::free(out);
  if (code) throw EJPEGError(code);
  return bytes;
}

namespace {

enum class Depth { Full, Palette, OwnColours };

QImage decompress(std::span<const uint8_t> data, Depth depth, const std::array<QRgb, 256> *colormap = nullptr) {
  jpeg_decompress_struct cinfo;
  ErrorManager err;
  std::memset(&cinfo, 0, sizeof cinfo);
  installErrors(err);
  cinfo.err = &err.pub;
  ScanBudget budget{};
  budget.pub.progress_monitor = limitScans;
  struct Destroy {
    jpeg_decompress_struct *c;
    ~Destroy() { jpeg_destroy_decompress(c); }
  } destroy{&cinfo};

  if (const int code = readHeaderStep(&cinfo, &err, &budget, data.data(), data.size())) throw EJPEGError(code);
  const bool indexed = depth != Depth::Full;
  if (indexed)
    if (const int code = indexedHeaderStep(&cinfo, &err, colormap)) throw EJPEGError(code);
  const int64_t w = cinfo.output_width, h = cinfo.output_height, bytes = int64_t(data.size());
  if (w * h > kMaxJpegPixels || w * h > kFreeJpegPixels + kJpegPixelsPerByte * bytes)
    throw EJPEGError(JERR_IMAGE_TOO_BIG);
  budget.pixels = w * h;
  budget.scanPixels = std::max(kFreeJpegScans * w * h, kJpegScanPixelsPerByte * bytes);
  QImage img(int(cinfo.output_width), int(cinfo.output_height),
             indexed ? QImage::Format_Indexed8 : QImage::Format_BGR888);
  if (img.isNull()) throw EJPEGError(JERR_OUT_OF_MEMORY);
  std::array<QRgb, 256> table{};
  if (const int code = decodeStep(&cinfo, &err, img.bits(), size_t(img.bytesPerLine()), indexed ? &table : nullptr))
    throw EJPEGError(code);
  if (indexed) img.setColorTable(QList<QRgb>(table.begin(), table.end()));
  return img;
}

}  // namespace

QImage decompressJpeg(std::span<const uint8_t> data) { return decompress(data, Depth::Full); }

QImage decompressJpegIndexed(std::span<const uint8_t> data, const std::array<QRgb, 256> &colormap) {
  return decompress(data, Depth::Palette, &colormap);
}

QImage decompressJpegQuantized(std::span<const uint8_t> data) { return decompress(data, Depth::OwnColours); }

void TJPEGImage::assign(const TBitmap &bitmap) {
  bitmap_ = bitmap;
  data_.clear();
}

void TJPEGImage::loadFromStream(ByteReader &in) {
  const std::span<const uint8_t> data = in.rest();
  TBitmap decoded;
  decoded.assign(decompressJpeg(data), PixelFormat::Bit24);
  in.skip(data.size());
  data_.assign(data.begin(), data.end());
  bitmap_ = std::move(decoded);
}

void TJPEGImage::saveToStream(ByteWriter &out) const {
  if (!data_.empty()) {
    out.bytes(data_);
    return;
  }
  out.bytes(compressJpeg(bitmap_.image()));
}

void TJPEGImage::draw(QPainter &painter, const QRect &rect) const { bitmap_.draw(painter, rect); }

}  // namespace qm
