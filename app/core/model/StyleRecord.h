#pragma once
// A text style as one fixed 444-byte record, the same bytes in memory and in
// every file that holds it. It is copied whole and never repacked: accessors
// read and write the fields in place, little-endian.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/io/ByteStream.h"

namespace qm {

class StyleRecord {
 public:
  static constexpr size_t kSize = 444;
  static constexpr size_t kMaxName = 80;
  static constexpr size_t kMaxFontName = 50;

  StyleRecord() { bytes_.fill(0); }

  // Texts as stored; a length byte beyond the field's room is read as the
  // room, the record's bytes themselves stay as they are.
  std::string name() const { return text(kNameAt, kMaxName); }
  std::string fontName() const { return text(kFontAt, kMaxFontName); }
  // Cut to 80 and 50 bytes; the bytes after the text are left untouched.
  void setName(std::string_view name) { setText(kNameAt, kMaxName, name); }
  void setFontName(std::string_view font) { setText(kFontAt, kMaxFontName, font); }

  int32_t size() const { return static_cast<int32_t>(u32(kSizeAt)); }
  void setSize(int32_t points) { setU32(kSizeAt, static_cast<uint32_t>(points)); }
  uint32_t color() const { return u32(kColorAt); }
  void setColor(uint32_t color) { setU32(kColorAt, color); }

  // Any nonzero byte counts as set; the stored byte is kept as it is.
  bool bold() const { return bytes_[kBoldAt] != 0; }
  bool italic() const { return bytes_[kItalicAt] != 0; }
  bool underline() const { return bytes_[kUnderlineAt] != 0; }
  bool unchanged() const { return bytes_[kUnchangedAt] != 0; }
  void setBold(bool on) { bytes_[kBoldAt] = on ? 1 : 0; }
  void setItalic(bool on) { bytes_[kItalicAt] = on ? 1 : 0; }
  void setUnderline(bool on) { bytes_[kUnderlineAt] = on ? 1 : 0; }
  void setUnchanged(bool on) { bytes_[kUnchangedAt] = on ? 1 : 0; }

  const std::array<uint8_t, kSize> &bytes() const { return bytes_; }
  std::array<uint8_t, kSize> &bytes() { return bytes_; }

  void write(ByteWriter &out) const { out.bytes(bytes_); }
  void read(ByteReader &in) { in.read(bytes_.data(), kSize); }

  friend bool operator==(const StyleRecord &, const StyleRecord &) = default;

 private:
  static constexpr size_t kNameAt = 0;
  static constexpr size_t kFontAt = 81;
  static constexpr size_t kSizeAt = 132;
  static constexpr size_t kColorAt = 136;
  static constexpr size_t kBoldAt = 140;
  static constexpr size_t kItalicAt = 141;
  static constexpr size_t kUnderlineAt = 142;
  static constexpr size_t kUnchangedAt = 143;

  std::string text(size_t at, size_t room) const;
  void setText(size_t at, size_t room, std::string_view text);
  uint32_t u32(size_t at) const;
  void setU32(size_t at, uint32_t v);

  std::array<uint8_t, kSize> bytes_;
};

static_assert(sizeof(StyleRecord) == StyleRecord::kSize);

}  // namespace qm
