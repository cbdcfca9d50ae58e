#include "gif/GIFDecoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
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

// Decodes one frame's codes. Valid data takes the fast path: every code is
// at most the next free one, so every entry is defined and its length is
// known, and a string is written straight from the table into the frame.
// The first code beyond the next free one (damaged data, whose table may
// then point at itself) switches the rest of the frame to the careful path,
// which unwinds strings onto a stack and stops at a circular entry.
class LZWDecoder {
 public:
  LZWDecoder(ByteReader &in, const WarningSink &warn, int codeSize)
      : in_(in), warn_(warn), codeSize_(codeSize), clear_(1 << codeSize), end_(clear_ + 1) {
    // Entries at and above the clear code start as zero, roots below it are
    // never looked up.
    std::fill(prefix_.begin() + clear_, prefix_.end(), 0);
    std::fill(suffix_.begin() + clear_, suffix_.end(), 0);
  }

  // Fills `out` in stream order; answers the pixels written.
  size_t decode(uint8_t *out, size_t total);
  // After the pixels: reads on to the zero-length block.
  void finish();

 private:
  // The bits of the current sub-block, least significant first, in locals
  // of decode() while it runs; refill() takes the next sub-block when the
  // current one is used up.
  struct Bits {
    uint64_t bits = 0;
    int count = 0;
    const uint8_t *next = nullptr;
    const uint8_t *end = nullptr;
  };
  // Makes at least `width` bits ready; false at the end of the data.
  bool refill(Bits &b, int width);
  int readCode();
  void reset() {
    width_ = codeSize_ + 1;
    limit_ = clear_ * 2;
    next_ = clear_ + 2;
  }
  int lengthOf(int code) const { return code < clear_ ? 1 : length_[size_t(code)]; }
  // The first `n` pixels of the string of `code` (`length` pixels long) into
  // dst; answers its first pixel.
  uint8_t writeString(int code, int length, uint8_t *dst, int n) const;

  ByteReader &in_;
  const WarningSink &warn_;
  const int codeSize_;
  const int clear_;
  const int end_;
  int width_ = 0;
  int limit_ = 0;
  int next_ = 0;
  std::array<uint16_t, kTableSize> prefix_;
  std::array<uint8_t, kTableSize> suffix_;
  std::array<uint16_t, kTableSize> length_;
  std::array<uint8_t, 2 * kTableSize> stack_;
  Bits bits_;
  bool zeroBlockSeen_ = false;
  bool endOfData_ = false;  // no more bytes can come
  bool ended_ = false;      // the end code was read
};

bool LZWDecoder::refill(Bits &b, int width) {
  while (b.count < width) {
    if (b.next != b.end) {
      while (b.count <= 56 && b.next != b.end) {
        b.bits |= uint64_t(*b.next++) << b.count;
        b.count += 8;
      }
      continue;
    }
    if (endOfData_) {
      if (zeroBlockSeen_) warn_(kWarning, msg::kUnderrun);
      return false;
    }
    if (in_.atEnd()) {
      endOfData_ = true;
      return false;
    }
    size_t count = in_.u8();
    if (count == 0) {
      zeroBlockSeen_ = endOfData_ = true;
      continue;
    }
    if (count > in_.remaining()) {
      warn_(kWarning, msg::kPrematureEnd);
      count = in_.remaining();
      if (count == 0) {
        endOfData_ = true;
        return false;
      }
    }
    const std::span<const uint8_t> block = in_.take(count);
    b.next = block.data();
    b.end = block.data() + block.size();
  }
  return true;
}

int LZWDecoder::readCode() {
  if (bits_.count < width_ && !refill(bits_, width_)) return -1;
  const int code = int(bits_.bits & ((1u << width_) - 1));
  bits_.bits >>= width_;
  bits_.count -= width_;
  return code;
}

uint8_t LZWDecoder::writeString(int code, int length, uint8_t *dst, int n) const {
  int k = length - 1;  // the pixel `code` itself adds
  for (; k >= n; --k) code = prefix_[size_t(code)];
  for (; k > 0; --k) {
    dst[k] = suffix_[size_t(code)];
    code = prefix_[size_t(code)];
  }
  dst[0] = uint8_t(code);
  return uint8_t(code);
}

// Eight bytes as a little-endian number.
uint64_t load64(const uint8_t *p) {
  uint64_t v = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&v, p, sizeof v);
  } else {
    for (int i = 7; i >= 0; --i) v = v << 8 | p[i];
  }
  return v;
}

size_t LZWDecoder::decode(uint8_t *out, size_t total) {
  // The bit reader and the code state live in locals here (the frame's
  // bytes may alias any member) and go back to the members on the way out.
  Bits b = bits_;
  reset();
  int width = width_, next = next_, limit = limit_;
  struct Keep {
    LZWDecoder &d;
    Bits &b;
    int &width, &next, &limit;
    ~Keep() {
      d.bits_ = b;
      d.width_ = width;
      d.next_ = next;
      d.limit_ = limit;
    }
  } keep{*this, b, width, next, limit};
  auto readCode = [&]() -> int {
    if (b.count < width) {
      if (b.end - b.next >= 8) {
        // Whole bytes up to 63 bits, without reading past the sub-block.
        const int take = (63 - b.count) >> 3;
        const int filled = b.count + 8 * take;
        b.bits |= (load64(b.next) << b.count) & ((uint64_t(1) << filled) - 1);
        b.next += take;
        b.count = filled;
      } else if (!refill(b, width)) {
        return -1;
      }
    }
    const int code = int(b.bits & ((1u << width) - 1));
    b.bits >>= width;
    b.count -= width;
    return code;
  };
  size_t done = 0;
  int old = -1;
  uint8_t first = 0;
  bool careful = false;
  while (done < total) {
    int code = readCode();
    if (code < 0) return done;
    if (code == clear_) {
      reset();
      width = width_, next = next_, limit = limit_;
      std::fill(prefix_.begin() + clear_, prefix_.end(), 0);
      std::fill(suffix_.begin() + clear_, suffix_.end(), 0);
      careful = false;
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
    if (code > next) careful = true;
    const int inCode = code;
    if (!careful) {
      // Every entry below next is defined: write the string in place.
      const int oldLength = lengthOf(old);
      const int length = code == next ? oldLength + 1 : lengthOf(code);
      const int n = int(std::min<size_t>(size_t(length), total - done));
      uint8_t *dst = out + done;
      if (code == next) {
        if (n == length) dst[length - 1] = first;
        first = writeString(old, length - 1, dst, std::min(n, length - 1));
      } else {
        first = writeString(code, length, dst, n);
      }
      done += size_t(n);
      if (next < kTableSize) {
        prefix_[size_t(next)] = uint16_t(old);
        suffix_[size_t(next)] = first;
        length_[size_t(next)] = uint16_t(oldLength + 1);
        ++next;
        if (next >= limit && limit < kTableSize) {
          limit *= 2;
          ++width;
        }
      }
      old = inCode;
      continue;
    }
    int top = 0;
    if (code >= next) {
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
    if (next < kTableSize) {
      prefix_[size_t(next)] = uint16_t(old);
      suffix_[size_t(next)] = first;
      ++next;
      if (next >= limit && limit < kTableSize) {
        limit *= 2;
        ++width;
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
  // The rest of the current block was taken with it; then the following ones.
  bits_.next = bits_.end;
  skipSubBlocks(in_);
  zeroBlockSeen_ = true;
}

}  // namespace

void decompressImageData(ByteReader &in, std::span<uint8_t> pixels, int width, int height, bool interlaced,
                         const WarningSink &warn) {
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
