#pragma once
// Bounded byte streams. Every read is checked against what remains: a short
// read raises the reader's error (EReadError, "Stream read error", unless the
// format names another) before anything is allocated. Integers are
// little-endian, read and written byte by byte, never by copying structs.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

class ByteReader {
 public:
  using ShortReadHandler = void (*)();  // must throw

  explicit ByteReader(std::span<const uint8_t> data, ShortReadHandler onShort = nullptr);
  // Over data that `owner` keeps alive: a reader of the stream that keeps
  // part of the data (a loaded bitmap) shares it instead of copying it.
  ByteReader(std::span<const uint8_t> data, std::shared_ptr<const void> owner);

  // The data's owner, or null when the data lives only as long as the caller
  // says.
  const std::shared_ptr<const void> &owner() const { return owner_; }

  size_t size() const { return data_.size(); }
  size_t position() const { return pos_; }
  size_t remaining() const { return data_.size() - pos_; }
  bool atEnd() const { return pos_ >= data_.size(); }
  void seek(size_t pos);  // beyond the end is a short read

  uint8_t u8();
  uint16_t u16();
  uint32_t u32();
  int32_t i32() { return static_cast<int32_t>(u32()); }
  // The next n bytes, checked first; the span stays valid while the data does.
  std::span<const uint8_t> take(size_t n);
  std::string takeString(size_t n);
  void read(void *dst, size_t n);
  void skip(size_t n) { take(n); }
  // Throws unless n bytes remain; for checking a count before allocating.
  void require(size_t n) const;
  std::span<const uint8_t> rest() const { return data_.subspan(pos_); }

 private:
  [[noreturn]] void fail() const;

  std::span<const uint8_t> data_;
  size_t pos_ = 0;
  ShortReadHandler onShort_;
  std::shared_ptr<const void> owner_;
};

class ByteWriter {
 public:
  void u8(uint8_t v) { buf_.push_back(v); }
  void u16(uint16_t v);
  void u32(uint32_t v);
  void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
  void bytes(std::span<const uint8_t> b) { buf_.insert(buf_.end(), b.begin(), b.end()); }
  void bytes(std::string_view s) { buf_.insert(buf_.end(), s.begin(), s.end()); }
  void zeros(size_t n) { buf_.insert(buf_.end(), n, 0); }
  // The text, then CR LF.
  void writeLine(std::string_view s) {
    bytes(s);
    bytes(std::string_view("\r\n"));
  }
  void patchU32(size_t at, uint32_t v);

  size_t size() const { return buf_.size(); }
  const std::vector<uint8_t> &data() const { return buf_; }
  std::vector<uint8_t> take() { return std::move(buf_); }

 private:
  std::vector<uint8_t> buf_;
};

}  // namespace qm
