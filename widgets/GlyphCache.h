#pragma once
// Per-state glyph images, shared by every button painter with the same glyph
// size: one TGlyphList per size, in one process-wide TGlyphCache that lives
// while painters use it.
#include <QImage>
#include <QSize>
#include <memory>
#include <vector>

namespace qm {

class TGlyphList {
 public:
  explicit TGlyphList(QSize size) : size_(size) {}
  QSize size() const { return size_; }
  // Stores the image in the first free slot, its pixels of `maskColor`
  // transparent; returns the slot.
  int AddMasked(const QImage &image, QRgb maskColor);
  void Delete(int index);
  const QImage &image(int index) const { return images_.at(static_cast<size_t>(index)); }
  int count() const { return count_; }

 private:
  QSize size_;
  std::vector<QImage> images_;
  std::vector<bool> used_;
  int count_ = 0;
};

class TGlyphCache {
 public:
  // The process's cache, or none while no painter exists.
  static TGlyphCache *instance();
  // Painters hold the cache: the first makes it, the last frees it when empty.
  static void acquire();
  static void release();

  // The list for the size, searched from the newest; made when missing.
  TGlyphList *GetList(QSize size);
  // Frees the list when nothing is left in it.
  void ReturnList(TGlyphList *list);
  bool Empty() const { return lists_.empty(); }

 private:
  std::vector<std::unique_ptr<TGlyphList>> lists_;
};

}  // namespace qm
