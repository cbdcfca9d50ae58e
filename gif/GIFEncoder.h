#pragma once
// Image data of one frame: the code-size byte, LZW codes packed least
// significant bit first into data sub-blocks of at most 255 bytes, and the
// zero-length block. Two coders: greedy LZW (the default) and a run-length
// coder whose codes any LZW decoder reads back.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/io/ByteStream.h"

namespace qm::gif {

enum class Coder : uint8_t { LZW = 0, RLE = 1 };

// Collects bytes into sub-blocks: every block but the last holds 255 bytes,
// and an empty block is never written. Bytes are held until many blocks are
// complete, so the target sees a few large writes.
class TGIFWriter {
 public:
  explicit TGIFWriter(ByteWriter &target) : target_(target) {}
  TGIFWriter(const TGIFWriter &) = delete;
  TGIFWriter &operator=(const TGIFWriter &) = delete;

  void writeByte(uint8_t value) {
    held_[fill_++] = value;
    if (fill_ >= kHeld) writeWholeBlocks();
  }
  // Four bytes, least significant first.
  void writeWord(uint32_t value) {
    for (size_t i = 0; i < 4; ++i) held_[fill_ + i] = uint8_t(value >> (8 * i));
    fill_ += 4;
    if (fill_ >= kHeld) writeWholeBlocks();
  }
  void write(std::span<const uint8_t> bytes);
  // Writes every complete block held; the rest stays held.
  void writeWholeBlocks();
  // Writes everything held, the last block partial.
  void finish();

 private:
  static constexpr size_t kBlock = 255;
  static constexpr size_t kHeld = 64 * kBlock;
  ByteWriter &target_;
  std::array<uint8_t, kHeld + 4> held_{};
  size_t fill_ = 0;
};

class TGIFEncoder {
 public:
  virtual ~TGIFEncoder() = default;
  // colorCount is at most 2^codeSize (a frame's colour map gives both).
  // Raises GIFException "Color not in color table" for a pixel at or above
  // colorCount; the code-size byte and the whole sub-blocks of the codes
  // before that pixel stay written in `out`.
  void compress(ByteWriter &out, int codeSize, int colorCount, std::span<const uint8_t> pixels, bool interlaced,
                int width, int height);

 protected:
  virtual void output(int code);
  virtual void clear();
  virtual void doCompress() = 0;

  // Bit packing, least significant bit first; the end code flushes.
  void packCode(int code) {
    bitBuffer_ |= uint64_t(uint32_t(code)) << bitCount_;
    bitCount_ += currentWidth_;
    if (bitCount_ >= 32) {
      writer_->writeWord(uint32_t(bitBuffer_));
      bitBuffer_ >>= 32;
      bitCount_ -= 32;
    }
    if (code == endCode_) flushBits();
  }
  // Hands the whole bytes of the bit buffer to the writer; a partial byte is
  // padded with zero bits when `padded`.
  void flushBits(bool padded = true);

  // The pixels in walk order (interlaced passes when asked), as spans of
  // consecutive pixels: the whole frame, or one row at a time.
  template <typename F>
  void forEachSpan(F &&f);
  template <typename F>
  void forEachPixel(F &&f);
  uint8_t checked(uint8_t pixel) const;

  int colorCount_ = 0;
  int codeSize_ = 0;
  int width_ = 0;
  int height_ = 0;
  bool interlaced_ = false;
  const uint8_t *pixels_ = nullptr;
  TGIFWriter *writer_ = nullptr;
  uint64_t bitBuffer_ = 0;
  int bitCount_ = 0;
  bool justCleared_ = false;
  int currentWidth_ = 0;
  int largestCode_ = 0;
  int initialWidth_ = 0;
  int clearCode_ = 0;
  int endCode_ = 0;
  int firstFree_ = 0;
};

// The string table of the LZW coder: (prefix code, pixel) to code, exact.
// Runs of one pixel value (x, xx, xxx, ...) are kept apart by length, so
// that a coder matches a run of a flat area in one step: the run of n + 1
// pixels can only be entered after the run of n, so the runs of a value in
// the table are exactly those up to the longest. Every other string sits in
// 16,384 slots (at most a quarter in use) probed linearly from a
// multiplicative hash; a slot holds key << 12 | code with key = prefix << 8
// | pixel (codes stay below 4095, so no entry has all bits set, the mark of
// an empty slot).
// Contract: a run is looked up and entered through the run calls only;
// lookup() and insert() take the strings that are not runs.
class TLZWDictionary {
 public:
  static constexpr uint32_t kSlots = 1u << 14;
  static constexpr uint32_t kEmpty = 0xFFFFFFFFu;

  TLZWDictionary();
  // Forgets every string.
  void reset();

  // The longest run of `pixel` in the table: 1 (the pixel itself) or more.
  size_t longestRun(int pixel) const { return runs_[size_t(pixel)].size() + 1; }
  // The code of the run of `length` pixels, 1 <= length <= longestRun.
  int runCode(int pixel, size_t length) const { return length == 1 ? pixel : runs_[size_t(pixel)][length - 2]; }
  // Enters the run one longer than the longest.
  void addRun(int pixel, int code) { runs_[size_t(pixel)].push_back(uint16_t(code)); }

  // The code of a string that is not a run, or -1; `slot` is where its
  // probe ended, where insert() puts it unless the table changes meanwhile.
  int lookup(int prefix, int pixel, uint32_t &slot) const {
    const uint32_t key = uint32_t(prefix) << 8 | uint32_t(pixel);
    for (uint32_t i = slotOf(key);; i = (i + 1) & (kSlots - 1)) {
      const uint32_t s = slots_[i];
      if ((s >> 12) == key) return int(s & 0xFFF);
      if (s == kEmpty) {
        slot = i;
        return -1;
      }
    }
  }
  int lookup(int prefix, int pixel) const {
    uint32_t slot;
    return lookup(prefix, pixel, slot);
  }
  // Enters a string that is not a run and that lookup does not find, at
  // the slot that lookup gave.
  void insert(int prefix, int pixel, int code, uint32_t slot) {
    slots_[slot] = (uint32_t(prefix) << 8 | uint32_t(pixel)) << 12 | uint32_t(code);
  }
  void insert(int prefix, int pixel, int code) {
    uint32_t slot = 0;
    if (lookup(prefix, pixel, slot) < 0) insert(prefix, pixel, code, slot);
  }

 private:
  static uint32_t slotOf(uint32_t key) { return (key * 0x9E3779B1u) >> 18; }
  std::vector<uint32_t> slots_;
  std::array<std::vector<uint16_t>, 256> runs_;  // codes of the runs of 2, 3, ... pixels
};

// Matching runs ahead of packing: the codes of a stretch of pixels wait in a
// small buffer and are then packed in one go, each at the width its place
// in the stream gives it.
class TLZWEncoder : public TGIFEncoder {
 protected:
  void output(int code) override;
  void clear() override;
  void doCompress() override;

 private:
  static constexpr size_t kPending = 4096;
  static constexpr uint16_t kPendingClear = 0xFFFF;  // no code has this value

  // Codes the pixels [p, end) after `prefix` (-1 before the first pixel);
  // answers the prefix matched at the end. Raises "Color not in color
  // table" at the first pixel outside the colours.
  int compressSpan(const uint8_t *p, const uint8_t *end, int prefix);
  // The same for pixels known to lie inside the colours.
  int matchSpan(const uint8_t *p, const uint8_t *end, int prefix);
  void packPending();

  int nextFree_ = 0;    // as of the code being packed
  int nextString_ = 0;  // the code of the next string entered
  // The string matched so far is a run of runPixel_ of runLength_ pixels;
  // runPixel_ is -1 when it is not a run.
  int runPixel_ = -1;
  size_t runLength_ = 0;
  TLZWDictionary table_;
  std::array<uint16_t, kPending + 2> pending_{};
  size_t pendingCount_ = 0;
};

class TRLEEncoder : public TGIFEncoder {
 protected:
  void clear() override;
  void doCompress() override;

 public:
  static int64_t runCodeCost(int64_t n, int64_t available);
  static int64_t integerSquareRoot(int64_t x);

 private:
  void emitRunCode(int code);
  void emitRun(int64_t n);
  void emitRunAfterClear(int64_t n);
  void emitRunPlainOrClear(int64_t n);
  void emitRunFromTable(int64_t n);
  void raiseClearLimit() { clearLimit_ = codesAvailable_; }
  void restoreClearLimit();

  int64_t codesAvailable_ = 0;
  int64_t initialGrowthPoint_ = 0;
  int64_t initialClearLimit_ = 0;
  int runPixel_ = -1;
  int64_t tableRunLength_ = 0;
  int tableRunPixel_ = -1;
  int64_t codesOutput_ = 0;
  int64_t clearLimit_ = 0;
  int64_t growthPoint_ = 0;
};

// Writes the image data with the chosen coder.
void compressImageData(ByteWriter &out, Coder coder, int codeSize, int colorCount, std::span<const uint8_t> pixels,
                       bool interlaced, int width, int height);

// Rows of an interlaced frame in stored order: 0, 8, ...; 4, 12, ...;
// 2, 6, ...; 1, 3, ....
std::vector<int> interlacedRows(int height);

}  // namespace qm::gif
