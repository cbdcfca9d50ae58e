/*
 * Keeps decoded pictures in a map ordered by key, each entry counting the documents using it and
 * the document loads since its last use. An entry can leave only while its use count is below one:
 * by age past the count limit, by a purge, or when makeRoom needs space. Replacing a key or
 * clear() removes entries regardless.
 */
#include "html/images/ImageCache.h"

#include "html/images/UrlNames.h"
#include "platform/text/StringList.h"

namespace qm {

void TStringBitmapList::addObject(const std::string &key, std::unique_ptr<TBitmapItem> item) {
  ++item->UseCount;
  items_[key] = std::move(item);
}

int TStringBitmapList::indexOf(const std::string &key) const {
  auto it = items_.find(key);
  // The index is the entry's position in key order, so it shifts as other keys come and go.
  return it == items_.end() ? -1 : static_cast<int>(std::distance(items_.begin(), it));
}

TBitmapItem *TStringBitmapList::get(const std::string &key) {
  auto it = items_.find(key);
  if (it == items_.end()) return nullptr;
  it->second->Age = 0;
  ++it->second->UseCount;
  return it->second.get();
}

const TBitmapItem *TStringBitmapList::peek(const std::string &key) const {
  auto it = items_.find(key);
  return it == items_.end() ? nullptr : it->second.get();
}

void TStringBitmapList::release(const std::string &key) {
  auto it = items_.find(key);
  if (it != items_.end()) --it->second->UseCount;
}

void TStringBitmapList::setCacheCount(int n) {
  // Entries are judged against the new limit n before it takes effect.
  std::erase_if(items_, [n](const auto &e) { return e.second->Age > n && e.second->UseCount <= 0; });
  limit_ = n;
}

void TStringBitmapList::age() {
  for (auto it = items_.begin(); it != items_.end();) {
    TBitmapItem &item = *it->second;
    ++item.Age;
    // With the limit 4, an unused entry goes at the fifth age() after its last get, when Age
    // reaches 5.
    if (item.Age > limit_ && item.UseCount < 1) it = items_.erase(it);
    else ++it;
  }
}

void TStringBitmapList::purgeCache() {
  std::erase_if(items_, [](const auto &e) { return e.second->UseCount < 1; });
}

// Summed afresh on each call, so it always matches the entries present.
int64_t TStringBitmapList::heldPixels() const {
  int64_t held = 0;
  for (const auto &[key, item] : items_) held += item->Pixels;
  return held;
}

bool TStringBitmapList::makeRoom(int64_t pixels) {
  // Only an overflow purges; unused entries stay as long as the new picture fits beside them.
  if (heldPixels() + pixels > pixelLimit_) purgeCache();
  return heldPixels() + pixels <= pixelLimit_;
}

std::string imageCacheKey(std::string_view source) { return upperCase(trimBlanks(source)); }

TStringBitmapList &imageCache() {
  static TStringBitmapList cache;
  return cache;
}

}  // namespace qm
