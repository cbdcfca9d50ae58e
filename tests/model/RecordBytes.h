#pragma once
// Expected record bytes, built by hand from the field layout.
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace qm::test {

using Bytes = std::vector<uint8_t>;

inline Bytes le32(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }
inline Bytes le16(uint16_t v) { return {uint8_t(v), uint8_t(v >> 8)}; }
inline Bytes text(std::string_view s) { return Bytes(s.begin(), s.end()); }
inline Bytes str32(std::string_view s) {
  Bytes b = le32(uint32_t(s.size()));
  b.insert(b.end(), s.begin(), s.end());
  return b;
}
inline Bytes str8(std::string_view s) {
  Bytes b{uint8_t(s.size())};
  b.insert(b.end(), s.begin(), s.end());
  return b;
}
inline Bytes zeros(size_t n) { return Bytes(n, 0); }
// n bytes, zero but for the first and last.
inline Bytes block(size_t n, uint8_t first, uint8_t last) {
  Bytes b(n, 0);
  b.front() = first;
  b.back() = last;
  return b;
}
inline Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes b;
  for (const Bytes &p : parts) b.insert(b.end(), p.begin(), p.end());
  return b;
}

// A 1 by 1 picture of a device bitmap: 32 bits, bottom-up, fourth byte 0.
inline Bytes bmp1x1(uint8_t r, uint8_t g, uint8_t b) {
  return cat({text("BM"), le32(58), le32(0), le32(54), le32(40), le32(1), le32(1), le16(1), le16(32), le32(0), le32(4),
              zeros(16), Bytes{b, g, r, 0}});
}

}  // namespace qm::test
