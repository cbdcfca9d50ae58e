/*
 * Identifies pictures by their leading bytes, decodes BMP and JPEG into bitmaps and GIFs through
 * the viewer GIF class, and derives one-bit masks from a transparent colour or from the
 * bottom-left pixel. requestImage joins these: it answers from the cache when the key is present;
 * otherwise it loads from the host's stream or from a file, checks the cache's pixel bound and
 * stores the result with one use. A picture that does not decode leaves the result empty.
 */
#include "html/images/PictureLoading.h"

#include <QFile>
#include <QFileInfo>

#include "html/images/PictureFile.h"
#include "html/images/ViewerGIF.h"
#include "html/images/ViewerPalette.h"
#include "platform/io/ByteStream.h"
#include "platform/io/FileIO.h"
#include "platform/picture/Jpeg.h"

namespace qm {

namespace {

// Four bytes read most significant first, as PNG stores chunk lengths; bytes at through at+3 must
// lie inside d.
uint32_t bigEndian32(std::span<const uint8_t> d, size_t at) {
  return uint32_t(d[at]) << 24 | uint32_t(d[at + 1]) << 16 | uint32_t(d[at + 2]) << 8 | d[at + 3];
}

// Three bytes stored red, green, blue become 0x00BBGGRR; the bytes FF 80 00 give 0x0080FF.
TColor colorAt(std::span<const uint8_t> d, size_t at) { return TColor(d[at] | d[at + 1] << 8 | d[at + 2] << 16); }

// Any other kind, an empty decode or a decoder's exception gives null.
std::unique_ptr<TBitmap> decodeBitmap(std::span<const uint8_t> data) {
  try {
    switch (sniffPicture(data)) {
      case PictureKind::Bmp: {
        auto bmp = std::make_unique<TBitmap>();
        ByteReader in(data);
        bmp->loadFromStream(in);
        return bmp->isEmpty() ? nullptr : std::move(bmp);
      }
      case PictureKind::Jpeg: {
        auto bmp = std::make_unique<TBitmap>();
        // Screens of 8 bits or fewer get 8-bit pictures, quantized by libjpeg
        // to the viewer palette where there is one (depth class 8) and to
        // colours of its own choosing where there is none (depth class 4).
        if (viewerDepthClass() > 8) bmp->assign(decompressJpeg(data), PixelFormat::Bit24);
        else if (const ViewerPalette *palette = viewerPalette())
          bmp->assign(decompressJpegIndexed(data, *palette), PixelFormat::Bit8);
        else bmp->assign(decompressJpegQuantized(data), PixelFormat::Bit8);
        return bmp->isEmpty() ? nullptr : std::move(bmp);
      }
      default: return nullptr;
    }
  } catch (const std::exception &) {
    return nullptr;
  }
}

// Cut to ten characters and lower-cased, so "A.GIF" compares as "gif".
QString lowerExtension(const QString &fileName) { return QFileInfo(fileName).suffix().left(10).toLower(); }

// BMP and JPEG content of a file's bytes; GIF and PNG files only decide the mask.
LoadedPicture pictureFromFileBytes(std::span<const uint8_t> data, const QString &ext, Transparency requested) {
  LoadedPicture out;
  std::optional<TColor> color;
  Transparency mode = requested;
  // A colour is sought only when the extension matches, and a found colour overrides the requested
  // mode.
  if (ext == "gif" && (color = gifTransparentColor(data))) mode = Transparency::GifColor;
  if (ext == "png" && (color = pngTransparentColor(data))) mode = Transparency::PngColor;
  std::unique_ptr<TBitmap> bmp = decodeBitmap(data);
  if (!bmp) return out;
  // For LeftBottom no colour is passed, so the bottom-left pixel becomes the key; the mode is
  // recorded only when a mask came out.
  if (mode != Transparency::None) {
    out.mask = makeMask(*bmp, mode == Transparency::LeftBottom ? std::nullopt : color);
    if (out.mask) out.transp = mode;
  }
  out.picture = std::move(bmp);
  return out;
}

// The pixels a loaded picture holds: a viewer GIF its frames and surfaces,
// any other picture its size.
int64_t heldPixels(const TGraphic &picture) {
  if (auto *gif = dynamic_cast<const TViewerGIF *>(&picture)) return gif->PicturePixels();
  return int64_t(picture.width()) * picture.height();
}

}  // namespace

// Each check needs only its signature's bytes; shorter input matches nothing. After "GIF8", a '9'
// at byte 4 means Gif89, anything else Gif87.
PictureKind sniffPicture(std::span<const uint8_t> h) {
  auto starts = [&](std::initializer_list<uint8_t> bytes) {
    if (h.size() < bytes.size()) return false;
    return std::equal(bytes.begin(), bytes.end(), h.begin());
  };
  if (starts({'G', 'I', 'F', '8'})) return h.size() > 4 && h[4] == '9' ? PictureKind::Gif89 : PictureKind::Gif87;
  if (starts({'B', 'M'})) return PictureKind::Bmp;
  if (starts({0x89, 'P', 'N', 'G'})) return PictureKind::Png;
  if (starts({0xFF, 0xD8})) return PictureKind::Jpeg;
  return PictureKind::Unknown;
}

PictureKind sniffPictureFile(const QString &fileName) {
  // A FIFO would hold the open up.
  if (!QFileInfo(fileName).isFile()) return PictureKind::Unknown;
  QFile f(fileName);
  if (!f.open(QIODevice::ReadOnly)) return PictureKind::Unknown;
  // Eleven bytes cover every signature sniffPicture checks.
  const QByteArray head = f.read(11);
  return sniffPicture(std::span(reinterpret_cast<const uint8_t *>(head.constData()), size_t(head.size())));
}

std::optional<TColor> gifTransparentColor(std::span<const uint8_t> d) {
  // A GIF starts with a 6-byte header and a 7-byte screen descriptor whose byte 10 holds the
  // global table flag and size; only a graphic control extension right after the global table is
  // examined.
  if (sniffPicture(d) != PictureKind::Gif89 || d.size() < 13) return std::nullopt;
  const uint8_t packed = d[10];
  if (!(packed & 0x80)) return std::nullopt;
  // Low bits 7 give 256 entries and the extension at 13 + 768 = 781; low bits 0 give 2 entries and
  // 19.
  const size_t table = 13, entries = size_t(1) << ((packed & 7) + 1);
  const size_t gce = table + 3 * entries;
  if (d.size() < gce + 8) return std::nullopt;
  // The extension must be 0x21 0xF9 with block size 4 and the transparency flag in bit 0; the
  // index follows the two delay bytes at offset 6.
  if (d[gce] != 0x21 || d[gce + 1] != 0xF9 || d[gce + 2] != 4 || !(d[gce + 3] & 1)) return std::nullopt;
  const size_t index = d[gce + 6];
  if (index >= entries) return std::nullopt;
  return colorAt(d, table + 3 * index);
}

// Walks the chunks after the 8-byte signature up to the first IDAT or IEND. Only a palette picture
// (IHDR colour type 3) whose tRNS gives entry 0 an alpha below 127 yields a colour, that of entry
// 0.
std::optional<TColor> pngTransparentColor(std::span<const uint8_t> d) {
  if (sniffPicture(d) != PictureKind::Png) return std::nullopt;
  int colorType = -1;
  std::optional<TColor> entry0;
  // The size test comes first so that d.size() - 8 cannot wrap; each step keeps the 8 chunk header
  // bytes in range.
  for (size_t at = 8; d.size() >= 8 && at <= d.size() - 8;) {
    const uint32_t length = bigEndian32(d, at);
    const std::string type(reinterpret_cast<const char *>(&d[at + 4]), 4);
    const size_t data = at + 8;
    if (type == "IEND" || type == "IDAT") break;
    // A length running past the data ends the walk.
    if (length > d.size() - data) break;
    if (type == "IHDR" && length >= 10) colorType = d[data + 9];
    if (type == "PLTE" && length >= 3) entry0 = colorAt(d, data);
    // tRNS counts only after both IHDR and PLTE have been seen.
    if (type == "tRNS" && entry0 && colorType == 3 && length >= 1 && d[data] < 127) return entry0;
    // A missing 4-byte CRC ends the walk; otherwise the next chunk follows data and CRC, so IHDR
    // at 8 with length 13 puts the next chunk at 8 + 8 + 13 + 4 = 33.
    if (d.size() - data - length < 4) break;
    at = data + length + 4;
  }
  return std::nullopt;
}

std::unique_ptr<TBitmap> makeMask(const TBitmap &picture, std::optional<TColor> color) {
  if (picture.isEmpty()) return nullptr;
  const QImage src = picture.image().convertToFormat(QImage::Format_RGB32);
  QRgb key;
  if (color) {
    const TColor c = *color;
    // The 0x00BBGGRR colour is unpacked into QRgb order.
    key = qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
  } else {
    key = src.pixel(0, src.height() - 1);
  }
  // Alpha is dropped from the key as from every compared pixel.
  key &= 0xFFFFFF;
  QImage mask(src.size(), QImage::Format_Mono);
  // Index 1 is white, the transparent value maskedPicture looks for, set where a pixel matches the
  // key; every other pixel is black.
  mask.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
  for (int y = 0; y < src.height(); ++y) {
    const QRgb *row = reinterpret_cast<const QRgb *>(src.constScanLine(y));
    for (int x = 0; x < src.width(); ++x) mask.setPixel(x, y, (row[x] & 0xFFFFFF) == key ? 1 : 0);
  }
  auto out = std::make_unique<TBitmap>();
  out->assign(mask, PixelFormat::Bit1);
  return out;
}

LoadedPicture loadPictureFile(const QString &fileName, Transparency requested) {
  // An unreadable or oversized file gives empty bytes, which decode to no picture.
  return pictureFromFileBytes(readPictureFile(fileName).span(), lowerExtension(fileName), requested);
}

LoadedPicture loadPictureStream(std::span<const uint8_t> data, Transparency requested) {
  LoadedPicture out;
  // Fewer than 20 bytes count as no picture.
  if (data.size() < 20) return out;
  std::unique_ptr<TBitmap> bmp = decodeBitmap(data);
  if (!bmp) return out;
  // A host's JPEG is never transparent.
  if (sniffPicture(data) == PictureKind::Jpeg) requested = Transparency::None;
  // Only LeftBottom yields a mask here; other requested modes get none.
  if (requested == Transparency::LeftBottom) {
    out.mask = makeMask(*bmp);
    if (out.mask) out.transp = Transparency::LeftBottom;
  }
  out.picture = std::move(bmp);
  return out;
}

LoadedPicture loadGifPicture(std::span<const uint8_t> data, Transparency requested) {
  LoadedPicture out;
  bool notAnimated = false;
  std::unique_ptr<TViewerGIF> gif = TViewerGIF::CreateGifFromStream(data, notAnimated);
  if (!gif || gif->width() == 0 || gif->height() == 0) return out;
  // An animated GIF is kept whole and gets no mask here.
  if (!notAnimated) {
    out.picture = std::move(gif);
    return out;
  }
  std::unique_ptr<TBitmap> bmp = gif->StillPicture();
  // A still GIF's own transparency takes precedence over a LeftBottom request.
  if (gif->AnyTransparent()) {
    out.mask = gif->StillMask();
    out.transp = Transparency::GifColor;
  } else if (requested == Transparency::LeftBottom) {
    out.mask = makeMask(*bmp);
    if (out.mask) out.transp = Transparency::LeftBottom;
  }
  out.picture = std::move(bmp);
  return out;
}

const HostStream &waitStream() {
  // Only its address matters: a handler returns it to say the picture comes later.
  static const HostStream wait;
  return wait;
}

ImageFetch requestImage(TStringBitmapList &cache, const std::string &source, Transparency requested,
                        const ImageRequestHandler &onImageRequest) {
  ImageFetch result;
  // An empty source is neither loaded nor cached.
  if (source.empty()) return result;
  const std::string key = imageCacheKey(source);
  // get raises the use count and resets the age. For a bitmap the LeftBottom mask is built on
  // first request and kept in the entry for later hits.
  if (TBitmapItem *item = cache.get(key)) {
    result.fromCache = true;
    result.picture = item->Picture.get();
    if (auto *bmp = dynamic_cast<TBitmap *>(item->Picture.get())) {
      if (item->Transp == Transparency::GifColor || item->Transp == Transparency::PngColor)
        result.transp = item->Transp;
      if (requested == Transparency::LeftBottom && !item->Mask) {
        item->Mask = makeMask(*bmp);
        if (item->Mask) item->Transp = Transparency::LeftBottom;
      }
    }
    result.mask = item->Mask.get();
    return result;
  }
  LoadedPicture loaded;
  if (onImageRequest) {
    const HostStream *stream = onImageRequest(source);
    // A delayed fetch leaves the cache untouched.
    if (stream == &waitStream()) {
      result.delayed = true;
      return result;
    }
    // A null or empty stream gives no picture; GIF bytes try the GIF loader first, anything left
    // over the stream loader.
    if (stream && !stream->data.empty()) {
      const PictureKind kind = sniffPicture(stream->data);
      if (kind == PictureKind::Gif87 || kind == PictureKind::Gif89) loaded = loadGifPicture(stream->data, requested);
      if (!loaded.picture) loaded = loadPictureStream(stream->data, requested);
    }
  } else {
    // Without a handler the source is a local file name in the 8-bit file name encoding.
    const QString fileName = QFile::decodeName(QByteArray::fromStdString(source));
    const SharedBytes bytes = readPictureFile(fileName);
    const QString ext = lowerExtension(fileName);
    if (ext == "gif") loaded = loadGifPicture(bytes.span(), requested);
    if (!loaded.picture) loaded = pictureFromFileBytes(bytes.span(), ext, requested);
  }
  if (!loaded.picture) return result;
  // The pictures of the pages shown stay within the cache's bound together.
  const int64_t pixels = heldPixels(*loaded.picture);
  // A picture that does not fit even after the purge is freed with loaded and the fetch comes back
  // empty.
  if (!cache.makeRoom(pixels)) return result;
  auto item = std::make_unique<TBitmapItem>();
  item->Pixels = pixels;
  item->Picture = std::move(loaded.picture);
  item->Mask = std::move(loaded.mask);
  // An entry without a mask records None whatever mode was loaded.
  item->Transp = item->Mask ? loaded.transp : Transparency::None;
  result.picture = item->Picture.get();
  result.mask = item->Mask.get();
  result.transp = item->Transp;
  // addObject raises the use count to 1 for the requesting document, undone through release.
  cache.addObject(key, std::move(item));
  return result;
}

}  // namespace qm
