/*
 * Implements the bounds-checked little-endian reader and the growing writer. Every reader accessor
 * goes through require, which on a short read runs the optional handler and then throws
 * EReadError. take hands out subspans of the caller's data without copying.
 */
#include "platform/io/ByteStream.h"

#include <cstring>

#include "platform/base/Exceptions.h"

namespace qm {

ByteReader::ByteReader(std::span<const uint8_t> data, ShortReadHandler onShort) : data_(data), onShort_(onShort) {}

ByteReader::ByteReader(std::span<const uint8_t> data, std::shared_ptr<const void> owner)
    : data_(data), onShort_(nullptr), owner_(std::move(owner)) {}

// The handler is expected to throw its own error; if it returns, EReadError is thrown anyway.
void ByteReader::fail() const {
  if (onShort_) onShort_();
  throw EReadError();
}

void ByteReader::require(size_t n) const {
  if (n > remaining()) fail();
}

// A pos equal to size is allowed and leaves the reader at its end.
void ByteReader::seek(size_t pos) {
  if (pos > data_.size()) fail();
  pos_ = pos;
}

uint8_t ByteReader::u8() {
  require(1);
  return data_[pos_++];
}

uint16_t ByteReader::u16() {
  require(2);
  // Low byte first: the bytes 0x34 0x12 give 0x1234.
  const uint16_t v = static_cast<uint16_t>(data_[pos_] | (data_[pos_ + 1] << 8));
  pos_ += 2;
  return v;
}

uint32_t ByteReader::u32() {
  require(4);
  const uint32_t v = uint32_t(data_[pos_]) | (uint32_t(data_[pos_ + 1]) << 8) | (uint32_t(data_[pos_ + 2]) << 16) |
                     (uint32_t(data_[pos_ + 3]) << 24);
  pos_ += 4;
  return v;
}

std::span<const uint8_t> ByteReader::take(size_t n) {
  require(n);
  auto s = data_.subspan(pos_, n);
  pos_ += n;
  return s;
}

std::string ByteReader::takeString(size_t n) {
  auto s = take(n);
  return std::string(reinterpret_cast<const char *>(s.data()), s.size());
}

void ByteReader::read(void *dst, size_t n) {
  auto s = take(n);
  if (n) std::memcpy(dst, s.data(), n);
}

void ByteWriter::u16(uint16_t v) {
  buf_.push_back(static_cast<uint8_t>(v));
  buf_.push_back(static_cast<uint8_t>(v >> 8));
}

void ByteWriter::u32(uint32_t v) {
  for (int i = 0; i < 4; ++i) buf_.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Overwrites four bytes already written, low byte first; at() throws std::out_of_range if any of
// them lies past the end.
void ByteWriter::patchU32(size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) buf_.at(at + static_cast<size_t>(i)) = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace qm
