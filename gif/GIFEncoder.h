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
// and an empty block is never written.
class TGIFWriter {
 public:
  explicit TGIFWriter(ByteWriter &target) : target_(target) {}
  ~TGIFWriter();
  TGIFWriter(const TGIFWriter &) = delete;
  TGIFWriter &operator=(const TGIFWriter &) = delete;

  void writeByte(uint8_t value) {
    block_[static_cast<size_t>(++fill_)] = value;
    written_ = true;
    if (fill_ == 255) flushBlock();
  }
  void flushBlock();
  // Drops a partial block (after a failure only full blocks stay written).
  void discard() {
    written_ = false;
    fill_ = 0;
  }

 private:
  ByteWriter &target_;
  std::array<uint8_t, 256> block_{};
  int fill_ = 0;
  bool written_ = false;
};

class TGIFEncoder {
 public:
  virtual ~TGIFEncoder() = default;
  // Raises GIFException "Color not in color table" for a pixel at or above
  // colorCount; the bytes already written stay in `out`.
  void compress(ByteWriter &out, int codeSize, int colorCount, std::span<const uint8_t> pixels, bool interlaced,
                int width, int height);

 protected:
  virtual void output(int code);
  virtual void clear();
  virtual void doCompress() = 0;

  // Bit packing, least significant bit first; the end code flushes.
  void packCode(int code) {
    bitBuffer_ =
        bitCount_ > 0 ? (uint32_t(code) << bitCount_) | (bitBuffer_ & ((1u << bitCount_) - 1)) : uint32_t(code);
    bitCount_ += currentWidth_;
    while (bitCount_ >= 8) {
      writer_->writeByte(uint8_t(bitBuffer_));
      bitBuffer_ >>= 8;
      bitCount_ -= 8;
    }
    if (code == endCode_) flushBits();
  }
  void flushBits();

  // The pixels in walk order (interlaced passes when asked), row by row.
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
  uint32_t bitBuffer_ = 0;
  int bitCount_ = 0;
  bool justCleared_ = false;
  int currentWidth_ = 0;
  int largestCode_ = 0;
  int initialWidth_ = 0;
  int clearCode_ = 0;
  int endCode_ = 0;
  int firstFree_ = 0;
};

// Dictionary of the LZW coder: string (prefix code << 8 | pixel) to code,
// by open addressing over 8009 slots. A slot holds key << 12 | code; an
// empty one has its top 20 bits set.
class THashTable {
 public:
  static constexpr uint32_t kSlots = 8009;
  static constexpr uint32_t kEmpty = 0xFFFFFFFFu;
  // Doubling steps that reach every slot a probe can reach that way.
  static constexpr uint32_t kDoublingSteps = 4005;

  THashTable();
  void reset();
  void insert(uint32_t key, int code);
  // The code of `key`, or -1.
  int lookup(uint32_t key) const;
  uint32_t slot(uint32_t index) const { return slots_[index]; }

  static uint32_t hashKey(uint32_t key) { return (key ^ (key >> 4)) % kSlots; }
  // Each step doubles the index modulo the (prime) slot count, which visits
  // only 4004 slots from any start; a probe that has come round falls back
  // to the slots in order, so that neither insert nor lookup can loop.
  static uint32_t nextSlot(uint32_t index) {
    const uint32_t step = index == 0 ? 1 : kSlots - index;
    return index >= step ? index - step : index + kSlots - step;
  }

 private:
  static bool isEmpty(uint32_t slot) { return (slot >> 12) == 0xFFFFFu; }
  std::vector<uint32_t> slots_;
};

class TLZWEncoder : public TGIFEncoder {
 protected:
  void output(int code) override;
  void clear() override;
  void doCompress() override;

 private:
  int nextFree_ = 0;
  THashTable table_;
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
