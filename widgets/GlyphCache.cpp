/*
 * Stores masked images in slot-reusing lists, one list per glyph size, inside one process-wide
 * cache. acquire and release count users; the first acquire creates the cache, and it is destroyed
 * when the count returns to zero while it holds no lists. Callers fetch a list with GetList and
 * hand it back with ReturnList, which frees it only when empty.
 */
#include "widgets/GlyphCache.h"

#include <algorithm>

namespace qm {

int TGlyphList::AddMasked(const QImage &image, QRgb maskColor) {
  QImage masked = image.convertToFormat(QImage::Format_ARGB32);
  // Only RGB is compared, alpha ignored; matching pixels become fully transparent.
  const QRgb key = maskColor & 0xFFFFFF;
  for (int y = 0; y < masked.height(); ++y) {
    auto *line = reinterpret_cast<QRgb *>(masked.scanLine(y));
    for (int x = 0; x < masked.width(); ++x)
      if ((line[x] & 0xFFFFFF) == key) line[x] = 0;
  }
  // Freed slots are reused first, so other indexes stay valid: after Delete(1) among three slots,
  // the next add returns 1.
  auto free = std::find(used_.begin(), used_.end(), false);
  const int index = static_cast<int>(free - used_.begin());
  if (free == used_.end()) {
    used_.push_back(true);
    images_.push_back(masked);
  } else {
    *free = true;
    images_[static_cast<size_t>(index)] = masked;
  }
  ++count_;
  return index;
}

void TGlyphList::Delete(int index) {
  // Bad or already freed indexes are ignored, so count_ drops once per slot.
  if (index < 0 || index >= static_cast<int>(used_.size()) || !used_[static_cast<size_t>(index)]) return;
  used_[static_cast<size_t>(index)] = false;
  images_[static_cast<size_t>(index)] = QImage();
  --count_;
}

namespace {
std::unique_ptr<TGlyphCache> g_cache;
int g_users = 0;
}  // namespace

TGlyphCache *TGlyphCache::instance() { return g_cache.get(); }

void TGlyphCache::acquire() {
  if (!g_cache) g_cache = std::make_unique<TGlyphCache>();
  ++g_users;
}

void TGlyphCache::release() {
  // A cache still holding lists survives the last release and is reused by the next acquire.
  if (--g_users == 0 && g_cache && g_cache->Empty()) g_cache.reset();
}

TGlyphList *TGlyphCache::GetList(QSize size) {
  for (auto it = lists_.rbegin(); it != lists_.rend(); ++it)
    if ((*it)->size() == size) return it->get();
  lists_.push_back(std::make_unique<TGlyphList>(size));
  return lists_.back().get();
}

void TGlyphCache::ReturnList(TGlyphList *list) {
  if (!list || list->count() != 0) return;
  std::erase_if(lists_, [list](const auto &l) { return l.get() == list; });
}

}  // namespace qm
