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
};

class TStringBitmapList {
 public:
  static constexpr int kDefaultLimit = 4;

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
  void clear() { items_.clear(); }
  size_t count() const { return items_.size(); }

 private:
  std::map<std::string, std::unique_ptr<TBitmapItem>> items_;
  int limit_ = kDefaultLimit;
};

// The cache key of an image source: upper case, blanks trimmed.
std::string imageCacheKey(std::string_view source);

// The cache, created on first use.
TStringBitmapList &imageCache();

}  // namespace qm
