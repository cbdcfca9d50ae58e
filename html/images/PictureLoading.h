#pragma once
// Pictures for the viewer from files and from host streams, with their
// transparency masks, and the image request that goes through the cache.
// Loading never raises: every failure yields no picture.
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "html/images/ImageCache.h"
#include "platform/picture/Bitmap.h"
#include "platform/picture/Color.h"

namespace qm {

enum class PictureKind { Unknown = 0, Bmp = 1, Gif87 = 2, Gif89 = 3, Png = 4, Jpeg = 5 };

PictureKind sniffPicture(std::span<const uint8_t> head);
// From the file's first 11 bytes; Unknown when it cannot be read.
PictureKind sniffPictureFile(const QString &fileName);

// The colour of a GIF 89a's transparent index, when its graphic control
// extension follows the global colour table.
std::optional<TColor> gifTransparentColor(std::span<const uint8_t> file);
// Palette entry 0 of an indexed PNG whose tRNS (after PLTE) makes it
// mostly transparent.
std::optional<TColor> pngTransparentColor(std::span<const uint8_t> file);

// White where the picture has the colour (the bottom-left pixel's when
// none is given), black elsewhere; null for an empty picture.
std::unique_ptr<TBitmap> makeMask(const TBitmap &picture, std::optional<TColor> color = std::nullopt);

struct LoadedPicture {
  std::unique_ptr<TGraphic> picture;
  std::unique_ptr<TBitmap> mask;
  Transparency transp = Transparency::None;
};

// BMP and JPEG content of a file; GIF and PNG files only decide the mask.
LoadedPicture loadPictureFile(const QString &fileName, Transparency requested);
// BMP and JPEG content of a host stream of at least 20 bytes.
LoadedPicture loadPictureStream(std::span<const uint8_t> data, Transparency requested);
// A GIF through the viewer's own decoder: a single frame becomes a still
// bitmap with its own mask; an animation stays a viewer GIF.
LoadedPicture loadGifPicture(std::span<const uint8_t> data, Transparency requested);

// A host's answer to an image request.
struct HostStream {
  std::vector<uint8_t> data;
};
// The stream that marks an image as delayed.
const HostStream &waitStream();
// The host's image source: given the source as written, a stream or null.
using ImageRequestHandler = std::function<const HostStream *(const std::string &source)>;

struct ImageFetch {
  TGraphic *picture = nullptr;  // owned by the cache (or null)
  TBitmap *mask = nullptr;
  Transparency transp = Transparency::None;
  bool fromCache = false;
  bool delayed = false;
};

// Cache first, then the host handler (when given) or the file named by the
// source; a new picture is added to the cache, or given up (no picture)
// when it does not fit within the cache's pixel limit.
ImageFetch requestImage(TStringBitmapList &cache, const std::string &source, Transparency requested,
                        const ImageRequestHandler &onImageRequest);

}  // namespace qm
