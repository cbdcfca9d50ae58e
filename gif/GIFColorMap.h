#pragma once
// A GIF colour table: up to 256 RGB entries, a capacity grown in steps and a
// sorted flag. Colours given or taken are 0x00BBGGRR.
#include <QList>
#include <QRgb>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/io/ByteStream.h"

namespace qm::gif {

// A palette as the bitmaps hold it (the colour table of an indexed QImage);
// empty means none.
using TPalette = QList<QRgb>;

class TGIFColorMap {
 public:
  static constexpr int kMaxColors = 256;

  virtual ~TGIFColorMap() = default;

  void clear();
  int capacity() const { return capacity_; }
  void setCapacity(int n);  // grows only
  int count() const { return count_; }
  bool sorted() const { return sorted_; }

  int indexOf(uint32_t color) const;
  int add(uint32_t color);
  // An index outside the map warns and answers entry 0.
  uint32_t colors(int index);
  int bitsPerPixel() const { return bitsFor(count_); }
  static int bitsFor(int count);

  void saveToStream(ByteWriter &out) const;
  void loadFromStream(ByteReader &in, int count);
  void copyFromPalette(const TPalette &palette);
  TPalette makePalette() const;
  void assign(const TGIFColorMap &other);

  uint8_t red(int i) const { return entries_[size_t(i) * 3]; }
  uint8_t green(int i) const { return entries_[size_t(i) * 3 + 1]; }
  uint8_t blue(int i) const { return entries_[size_t(i) * 3 + 2]; }

  virtual void warning(int severity, const std::string &message) = 0;
  virtual void changed() = 0;
  virtual bool optimize() = 0;

 protected:
  // Orders the entries by use over `pixels` (most used first), remaps the
  // pixels and `*transparent` (when given), and with `truncate` drops unused
  // entries. Values outside the map are left as they are.
  bool optimizeFor(std::span<uint8_t> pixels, int *transparent, bool truncate);

 private:
  std::vector<uint8_t> entries_;
  int count_ = 0;
  int capacity_ = 0;
  bool sorted_ = false;
};

}  // namespace qm::gif
