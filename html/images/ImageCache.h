#pragma once
// The process-wide cache of decoded pictures with their masks, kept across
// page loads while some document uses them or until they age out.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/picture/Bitmap.h"
#include "platform/picture/Graphic.h"

namespace qm {

enum class Transparency : uint8_t { None = 0, LeftBottom = 1, GifColor = 2, PngColor = 3 };

struct TBitmapItem {
  int32_t Age = 0;       // document loads since its last use
  int32_t UseCount = 0;  // documents using it
  Transparency Transp = Transparency::None;
  std::unique_ptr<TGraphic> Picture;
  std::unique_ptr<TBitmap> Mask;
  int64_t Pixels = 0;  // what the picture holds, counted against the cache's bound
};

class TStringBitmapList {
 public:
  static constexpr int kDefaultLimit = 4;
  // The pixels the cached pictures may hold together: what the pages shown
  // at once may hold, 512 MB of 32-bit pixels.
  static constexpr int64_t kDefaultPixelLimit = int64_t(1) << 27;

  // Raises the new entry's use count; a key already present is replaced.
  void addObject(const std::string &key, std::unique_ptr<TBitmapItem> item);
  int indexOf(const std::string &key) const;
  // Marks the entry used; null for an absent key.
  TBitmapItem *get(const std::string &key);
  const TBitmapItem *peek(const std::string &key) const;
  // A document stops using the entry.
  void release(const std::string &key);
  void setCacheCount(int n);
  int cacheCount() const { return limit_; }
  // One document load: every entry ages; unused ones past the limit go.
  void age();
  // Frees every entry no document uses.
  void purgeCache();
  // The pixels the entries hold together.
  int64_t heldPixels() const;
  void setPixelLimit(int64_t n) { pixelLimit_ = n; }
  int64_t pixelLimit() const { return pixelLimit_; }
  // Whether a picture of `pixels` more fits within the limit, once the
  // entries no document uses are freed when it does not fit as things are.
  bool makeRoom(int64_t pixels);
  void clear() { items_.clear(); }
  size_t count() const { return items_.size(); }

 private:
  std::map<std::string, std::unique_ptr<TBitmapItem>> items_;
  int limit_ = kDefaultLimit;
  int64_t pixelLimit_ = kDefaultPixelLimit;
};

// The cache key of an image source: upper case, blanks trimmed.
std::string imageCacheKey(std::string_view source);

// The cache, created on first use.
TStringBitmapList &imageCache();

}  // namespace qm
