#include "html/images/ImageCache.h"

#include "html/images/UrlNames.h"

namespace qm {

void TStringBitmapList::addObject(const std::string &key, std::unique_ptr<TBitmapItem> item) {
  ++item->UsageCount;
  items_[key] = std::move(item);
}

int TStringBitmapList::indexOf(const std::string &key) const {
  auto it = items_.find(key);
  return it == items_.end() ? -1 : static_cast<int>(std::distance(items_.begin(), it));
}

TBitmapItem *TStringBitmapList::get(const std::string &key) {
  auto it = items_.find(key);
  if (it == items_.end()) return nullptr;
  it->second->AccessCount = 0;
  ++it->second->UsageCount;
  return it->second.get();
}

const TBitmapItem *TStringBitmapList::peek(const std::string &key) const {
  auto it = items_.find(key);
  return it == items_.end() ? nullptr : it->second.get();
}

void TStringBitmapList::decUsage(const std::string &key) {
  auto it = items_.find(key);
  if (it != items_.end()) --it->second->UsageCount;
}

void TStringBitmapList::setCacheCount(int n) {
  std::erase_if(items_, [n](const auto &e) { return e.second->AccessCount > n && e.second->UsageCount <= 0; });
  limit_ = n;
}

void TStringBitmapList::bumpAndCheck() {
  for (auto it = items_.begin(); it != items_.end();) {
    TBitmapItem &item = *it->second;
    ++item.AccessCount;
    if (item.AccessCount > limit_ && item.UsageCount < 1)
      it = items_.erase(it);
    else
      ++it;
  }
}

void TStringBitmapList::purgeCache() {
  std::erase_if(items_, [](const auto &e) { return e.second->UsageCount < 1; });
}

std::string imageCacheKey(std::string_view source) {
  std::string key = trimBlanks(source);
  for (char &c : key)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return key;
}

TStringBitmapList &imageCache() {
  static TStringBitmapList cache;
  return cache;
}

}  // namespace qm
