/*
 * Reads and writes fields inside a style record's raw byte array. Short texts are a length byte
 * followed by the bytes. 32-bit values are stored low byte first.
 */
#include "app/core/model/StyleRecord.h"

#include <algorithm>

namespace qm {

std::string StyleRecord::text(size_t at, size_t room) const {
  // The stored length is clamped to room. For example, a length byte of 40 in a 31-byte field
  // yields 31 bytes.
  const size_t n = std::min<size_t>(bytes_[at], room);
  return std::string(reinterpret_cast<const char *>(&bytes_[at + 1]), n);
}

void StyleRecord::setText(size_t at, size_t room, std::string_view text) {
  // Longer text is cut to room. Bytes past the new length keep their old contents.
  const size_t n = std::min(text.size(), room);
  bytes_[at] = static_cast<uint8_t>(n);
  std::copy_n(text.begin(), n, bytes_.begin() + static_cast<std::ptrdiff_t>(at + 1));
}

uint32_t StyleRecord::u32(size_t at) const {
  // Example: the bytes 78 56 34 12 (hex) give 0x12345678.
  return uint32_t(bytes_[at]) | (uint32_t(bytes_[at + 1]) << 8) | (uint32_t(bytes_[at + 2]) << 16) |
         (uint32_t(bytes_[at + 3]) << 24);
}

void StyleRecord::setU32(size_t at, uint32_t v) {
  for (size_t i = 0; i < 4; ++i) bytes_[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace qm
