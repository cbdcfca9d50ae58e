/*
 * Keeps a GIF colour table as packed RGB triples in entries_, with count_ entries in use inside a
 * capacity that only grows. add() answers an existing entry found by indexOf() or appends a new
 * one, while loading, copying and assigning replace the whole table. optimizeFor() reorders
 * entries by use and sets the sorted flag, which decides the direction indexOf() searches in. add,
 * copyFromPalette, assign and optimizeFor report through changed(), while clear, setCapacity and
 * loadFromStream do not.
 */
#include "gif/GIFColorMap.h"

#include <algorithm>
#include <array>
#include <numeric>

#include "gif/GIFException.h"

namespace qm::gif {

namespace {
uint8_t r8(uint32_t c) { return uint8_t(c); }
uint8_t g8(uint32_t c) { return uint8_t(c >> 8); }
uint8_t b8(uint32_t c) { return uint8_t(c >> 16); }
}  // namespace

void TGIFColorMap::clear() {
  entries_.clear();
  entries_.shrink_to_fit();
  count_ = 0;
  capacity_ = 0;
  sorted_ = false;
}

void TGIFColorMap::setCapacity(int n) {
  if (n < capacity_) return;
  // Rounds up to 16, then to a multiple of 32, capped at 256: n=17 gives 32, n=33 gives 64 and
  // n=250 gives 256.
  int cap = n <= 16 ? 16 : (n + 31) / 32 * 32;
  cap = std::min(cap, kMaxColors);
  entries_.resize(size_t(cap) * 3);
  capacity_ = cap;
}

int TGIFColorMap::indexOf(uint32_t color) const {
  const uint8_t r = r8(color), g = g8(color), b = b8(color);
  auto match = [&](int i) { return red(i) == r && green(i) == g && blue(i) == b; };
  // After optimizeFor the first of equal entries is the most used, so the search runs forward;
  // otherwise it runs backward and answers the most recently added.
  if (sorted_) {
    for (int i = 0; i < count_; ++i)
      if (match(i)) return i;
  } else {
    for (int i = count_ - 1; i >= 0; --i)
      if (match(i)) return i;
  }
  return -1;
}

int TGIFColorMap::add(uint32_t color) {
  const int found = indexOf(color);
  if (found >= 0) return found;
  // Only a colour not yet present overflows a full table; one already present is still answered.
  if (count_ >= kMaxColors) throw GIFException(msg::kTableOverflow);
  if (count_ >= capacity_) setCapacity(count_ + 1);
  const size_t at = size_t(count_) * 3;
  entries_[at] = r8(color);
  entries_[at + 1] = g8(color);
  entries_[at + 2] = b8(color);
  ++count_;
  sorted_ = false;
  changed();
  return count_ - 1;
}

uint32_t TGIFColorMap::colors(int index) {
  if (index < 0 || index >= count_) {
    warning(kWarning, msg::kBadColorIndex);
    if (count_ == 0) throw GIFException(msg::kTableEmpty);
    index = 0;
  }
  return uint32_t(red(index)) | uint32_t(green(index)) << 8 | uint32_t(blue(index)) << 16;
}

int TGIFColorMap::bitsFor(int count) {
  if (count <= 0) return 0;
  // Smallest width from 1 to 8 whose 2^b holds count: 1 gives 1, 3 gives 2, 5 gives 3, and
  // anything above 256 still gives 8.
  int b = 1;
  while (b < 8 && (1 << b) < count) ++b;
  return b;
}

void TGIFColorMap::saveToStream(ByteWriter &out) const {
  if (count_ == 0) return;
  out.bytes(std::span<const uint8_t>(entries_.data(), size_t(count_) * 3));
  // Pads to the size the width implies: 5 colours take 3 bits, so 3 zero entries (9 bytes) follow.
  out.zeros(size_t((1 << bitsPerPixel()) - count_) * 3);
}

void TGIFColorMap::loadFromStream(ByteReader &in, int count) {
  // Clearing first leaves the map empty when the length check throws.
  clear();
  count = std::clamp(count, 0, kMaxColors);
  if (in.remaining() < size_t(count) * 3) throw GIFException(msg::kPrematureEnd);
  setCapacity(count);
  const auto bytes = in.take(size_t(count) * 3);
  std::copy(bytes.begin(), bytes.end(), entries_.begin());
  count_ = count;
}

void TGIFColorMap::copyFromPalette(const TPalette &palette) {
  clear();
  const int n = std::min<int>(int(palette.size()), kMaxColors);
  if (n == 0) return;
  setCapacity(n);
  for (int i = 0; i < n; ++i) {
    entries_[size_t(i) * 3] = uint8_t(qRed(palette[i]));
    entries_[size_t(i) * 3 + 1] = uint8_t(qGreen(palette[i]));
    entries_[size_t(i) * 3 + 2] = uint8_t(qBlue(palette[i]));
  }
  count_ = n;
  changed();
}

TPalette TGIFColorMap::makePalette() const {
  TPalette p;
  p.reserve(count_);
  for (int i = 0; i < count_; ++i) p.append(qRgb(red(i), green(i), blue(i)));
  return p;
}

void TGIFColorMap::assign(const TGIFColorMap &other) {
  if (&other == this) return;
  entries_ = other.entries_;
  count_ = other.count_;
  capacity_ = other.capacity_;
  sorted_ = other.sorted_;
  changed();
}

bool TGIFColorMap::optimizeFor(std::span<uint8_t> pixels, int *transparent, bool truncate) {
  if (count_ <= 1) return false;
  // Set before the early return too, so an already ordered map also switches indexOf to forward
  // search.
  sorted_ = true;
  std::array<uint32_t, 256> uses{};
  for (uint8_t p : pixels) ++uses[p];
  std::vector<int> order(static_cast<size_t>(count_));
  std::iota(order.begin(), order.end(), 0);
  // Stable, so entries used equally keep their relative order.
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return uses[static_cast<size_t>(a)] > uses[static_cast<size_t>(b)]; });
  bool same = true;
  for (int i = 0; i < count_; ++i) same = same && order[size_t(i)] == i;
  // Already in order of use: nothing moves, nothing is cut and no change
  // is reported.
  if (same) return true;
  std::array<uint8_t, 256> remap{};
  for (int i = 0; i < 256; ++i) remap[size_t(i)] = uint8_t(i);  // out-of-map values stay
  // Uses of 1, 5 and 0 for entries 0, 1 and 2 give order 1, 0, 2: pixels of 1 become 0, pixels of
  // 0 become 1, and truncate keeps 2 entries.
  for (int i = 0; i < count_; ++i) remap[size_t(order[size_t(i)])] = uint8_t(i);
  for (uint8_t &p : pixels) p = remap[p];
  if (transparent && *transparent >= 0 && *transparent < 256) *transparent = remap[size_t(*transparent)];
  // Sized like entries_, so slots beyond count_ come back zeroed.
  std::vector<uint8_t> moved(entries_.size());
  for (int i = 0; i < count_; ++i) std::copy_n(entries_.begin() + order[size_t(i)] * 3, 3, moved.begin() + i * 3);
  entries_ = std::move(moved);
  if (truncate) {
    int used = 0;
    while (used < count_ && uses[size_t(order[size_t(used)])] > 0) ++used;
    // When no entry is used at all, the count stays as it was.
    if (used > 0) count_ = used;
  }
  changed();
  return true;
}

}  // namespace qm::gif
