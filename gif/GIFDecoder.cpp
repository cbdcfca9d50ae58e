#include "gif/GIFDecoder.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "gif/GIFEncoder.h"
#include "gif/GIFException.h"

namespace qm::gif {

void skipSubBlocks(ByteReader &in) {
  while (!in.atEnd()) {
    const size_t count = in.u8();
    if (count == 0) return;
    in.skip(std::min(count, in.remaining()));
  }
}

namespace {

constexpr int kTableSize = 4096;

class LZWDecoder {
 public:
  LZWDecoder(ByteReader &in, const WarningSink &warn, int codeSize)
      : in_(in), warn_(warn), codeSize_(codeSize), clear_(1 << codeSize), end_(clear_ + 1) {}

  // Fills `out` in stream order; answers the pixels written.
  size_t decode(uint8_t *out, size_t total);
  // After the pixels: reads on to the zero-length block.
  void finish();

 private:
  int readCode();
  void reset() {
    width_ = codeSize_ + 1;
    limit_ = clear_ * 2;
    next_ = clear_ + 2;
  }

  ByteReader &in_;
  const WarningSink &warn_;
  const int codeSize_;
  const int clear_;
  const int end_;
  int width_ = 0;
  int limit_ = 0;
  int next_ = 0;
  std::array<uint16_t, kTableSize> prefix_{};
  std::array<uint8_t, kTableSize> suffix_{};
  std::array<uint8_t, 2 * kTableSize> stack_{};
  // Bit reader: bits waiting, low bits first.
  uint64_t bits_ = 0;
  int bitCount_ = 0;
  size_t blockLeft_ = 0;
  bool zeroBlockSeen_ = false;
  bool endOfData_ = false;  // no more bytes can come
  bool ended_ = false;      // the end code was read
};

int LZWDecoder::readCode() {
  while (bitCount_ < width_) {
    if (blockLeft_ == 0) {
      if (endOfData_) {
        if (zeroBlockSeen_) warn_(kWarning, msg::kUnderrun);
        return -1;
      }
      if (in_.atEnd()) {
        endOfData_ = true;
        return -1;
      }
      blockLeft_ = in_.u8();
      if (blockLeft_ == 0) {
        zeroBlockSeen_ = endOfData_ = true;
        continue;
      }
      if (blockLeft_ > in_.remaining()) {
        warn_(kWarning, msg::kPrematureEnd);
        blockLeft_ = in_.remaining();
        if (blockLeft_ == 0) {
          endOfData_ = true;
          return -1;
        }
      }
    }
    bits_ |= uint64_t(in_.u8()) << bitCount_;
    bitCount_ += 8;
    --blockLeft_;
  }
  const int code = int(bits_ & ((1u << width_) - 1));
  bits_ >>= width_;
  bitCount_ -= width_;
  return code;
}

size_t LZWDecoder::decode(uint8_t *out, size_t total) {
  size_t done = 0;
  int old = -1;
  uint8_t first = 0;
  reset();
  while (done < total) {
    int code = readCode();
    if (code < 0) return done;
    if (code == clear_) {
      reset();
      std::fill(prefix_.begin() + clear_, prefix_.end(), 0);
      std::fill(suffix_.begin() + clear_, suffix_.end(), 0);
      do code = readCode();
      while (code == clear_);
      if (code == end_) ended_ = true;
      if (code < 0 || code == end_) return done;
      old = -1;  // the code after a clear starts afresh
    } else if (code == end_) {
      ended_ = true;
      return done;
    }
    if (old < 0) {  // after a clear, or data without a leading clear code
      if (code > clear_) {
        warn_(kWarning, msg::kBadCode);
        return done;
      }
      first = uint8_t(code);
      old = code;
      out[done++] = first;
      continue;
    }
    const int inCode = code;
    int top = 0;
    if (code >= next_) {
      stack_[size_t(top++)] = first;
      code = old;
    }
    int steps = 0;
    while (code >= clear_) {
      if (++steps > kTableSize) throw GIFException(msg::kCircular);
      stack_[size_t(top++)] = suffix_[size_t(code)];
      if (prefix_[size_t(code)] == code) throw GIFException(msg::kCircular);
      code = prefix_[size_t(code)];
    }
    first = uint8_t(code);
    stack_[size_t(top++)] = first;
    if (next_ < kTableSize) {
      prefix_[size_t(next_)] = uint16_t(old);
      suffix_[size_t(next_)] = first;
      ++next_;
      if (next_ >= limit_ && limit_ < kTableSize) {
        limit_ *= 2;
        ++width_;
      }
    }
    old = inCode;
    const size_t n = std::min(size_t(top), total - done);
    for (size_t i = 0; i < n; ++i) out[done++] = stack_[size_t(top - 1) - i];
  }
  return done;
}

void LZWDecoder::finish() {
  if (!ended_ && !zeroBlockSeen_) {
    const int code = readCode();
    if (code < 0) return;
  }
  if (zeroBlockSeen_) return;
  // Rest of the current block, then the following ones.
  in_.skip(std::min(blockLeft_, in_.remaining()));
  blockLeft_ = 0;
  skipSubBlocks(in_);
  zeroBlockSeen_ = true;
}

}  // namespace

void decompressImageData(ByteReader &in, std::span<uint8_t> pixels, int width, int height,
                         bool interlaced, const WarningSink &warn) {
  if (in.atEnd()) return;
  const int codeSize = in.u8();
  if (codeSize < 1 || codeSize > 8) {
    warn(kWarning, msg::kBadCodeSize);
    skipSubBlocks(in);
    return;
  }
  width = std::max(width, 0);
  height = std::max(height, 0);
  const size_t total = std::min(pixels.size(), size_t(width) * size_t(height));
  auto decoder = std::make_unique<LZWDecoder>(in, warn, codeSize);
  if (!interlaced || width == 0) {
    decoder->decode(pixels.data(), total);
  } else {
    // Decode in stream order, then put the rows in place.
    std::vector<uint8_t> stream(pixels.begin(), pixels.begin() + ptrdiff_t(total));
    const auto rows = interlacedRows(height);
    // Rows not reached keep their fill value: start from the rows' own bytes.
    for (size_t i = 0; i < rows.size(); ++i)
      std::copy_n(pixels.begin() + ptrdiff_t(size_t(rows[i]) * size_t(width)), width,
                  stream.begin() + ptrdiff_t(i * size_t(width)));
    decoder->decode(stream.data(), total);
    for (size_t i = 0; i < rows.size(); ++i)
      std::copy_n(stream.begin() + ptrdiff_t(i * size_t(width)), width,
                  pixels.begin() + ptrdiff_t(size_t(rows[i]) * size_t(width)));
  }
  decoder->finish();
}

}  // namespace qm::gif
