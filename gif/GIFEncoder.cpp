#include "gif/GIFEncoder.h"

#include <algorithm>

#include "gif/GIFException.h"

namespace qm::gif {

void TGIFWriter::writeWholeBlocks() {
  const size_t whole = fill_ / kBlock;
  if (whole == 0) return;
  std::array<uint8_t, kHeld / kBlock *(kBlock + 1)> blocks;
  uint8_t *to = blocks.data();
  for (size_t b = 0; b < whole; ++b) {
    *to++ = uint8_t(kBlock);
    to = std::copy_n(held_.data() + b * kBlock, kBlock, to);
  }
  target_.bytes(std::span<const uint8_t>(blocks.data(), size_t(to - blocks.data())));
  const size_t done = whole * kBlock;
  std::copy(held_.data() + done, held_.data() + fill_, held_.data());
  fill_ -= done;
}

void TGIFWriter::finish() {
  writeWholeBlocks();
  if (fill_ == 0) return;
  target_.u8(uint8_t(fill_));
  target_.bytes(std::span<const uint8_t>(held_.data(), fill_));
  fill_ = 0;
}

std::vector<int> interlacedRows(int height) {
  std::vector<int> rows;
  rows.reserve(size_t(std::max(height, 0)));
  static constexpr int kStart[4] = {0, 4, 2, 1};
  static constexpr int kStep[4] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass)
    for (int row = kStart[pass]; row < height; row += kStep[pass]) rows.push_back(row);
  return rows;
}

void TGIFEncoder::compress(ByteWriter &out, int codeSize, int colorCount, std::span<const uint8_t> pixels,
                           bool interlaced, int width, int height) {
  codeSize_ = std::max(codeSize, 2);
  colorCount_ = colorCount;
  interlaced_ = interlaced;
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  pixels_ = pixels.data();
  if (pixels.size() < size_t(width_) * size_t(height_)) width_ = height_ = 0;
  out.u8(uint8_t(codeSize_));
  initialWidth_ = currentWidth_ = codeSize_ + 1;
  largestCode_ = (1 << currentWidth_) - 1;
  clearCode_ = 1 << codeSize_;
  endCode_ = clearCode_ + 1;
  firstFree_ = clearCode_ + 2;
  bitBuffer_ = 0;
  bitCount_ = 0;
  // The writer holds many blocks: on the heap, away from the encoder's
  // hot fields.
  auto writer = std::make_unique<TGIFWriter>(out);
  writer_ = writer.get();
  try {
    if (width_ > 0 && height_ > 0) doCompress();
    output(endCode_);
  } catch (...) {
    // What was complete before the failure stays written: whole blocks.
    flushBits(false);
    writer->writeWholeBlocks();
    writer_ = nullptr;
    throw;
  }
  writer->finish();
  writer_ = nullptr;
  out.u8(0);
}

void TGIFEncoder::output(int code) { packCode(code); }

void TGIFEncoder::flushBits(bool padded) {
  while (bitCount_ >= 8 || (padded && bitCount_ > 0)) {
    writer_->writeByte(uint8_t(bitBuffer_));
    bitBuffer_ >>= 8;
    bitCount_ -= 8;
  }
  if (padded) bitCount_ = 0;
}

void TGIFEncoder::clear() {
  justCleared_ = true;
  output(clearCode_);
}

uint8_t TGIFEncoder::checked(uint8_t pixel) const {
  if (int(pixel) >= colorCount_) throw GIFException(msg::kColorNotInTable);
  return pixel;
}

template <typename F>
void TGIFEncoder::forEachSpan(F &&f) {
  const size_t w = size_t(width_);
  if (!interlaced_) {
    f(pixels_, pixels_ + w * size_t(height_));
    return;
  }
  for (int row : interlacedRows(height_)) f(pixels_ + size_t(row) * w, pixels_ + size_t(row + 1) * w);
}

template <typename F>
void TGIFEncoder::forEachPixel(F &&f) {
  forEachSpan([&](const uint8_t *p, const uint8_t *end) {
    for (; p != end; ++p) f(*p);
  });
}

TLZWDictionary::TLZWDictionary() : slots_(kSlots, kEmpty), lastChild_(kCodes, kEmpty) {}

void TLZWDictionary::reset() {
  std::fill(slots_.begin(), slots_.end(), kEmpty);
  std::fill(lastChild_.begin(), lastChild_.end(), kEmpty);
}

void TLZWDictionary::insert(int prefix, int pixel, int code) {
  const uint32_t key = uint32_t(prefix) << 8 | uint32_t(pixel);
  uint32_t i = slotOf(key);
  while (slots_[i] != kEmpty) i = (i + 1) & (kSlots - 1);
  slots_[i] = key << 12 | uint32_t(code);
  lastChild_[size_t(prefix)] = uint32_t(pixel) << 16 | uint32_t(code);
}

void TLZWEncoder::output(int code) {
  packCode(code);
  if (justCleared_) {
    currentWidth_ = initialWidth_;
    largestCode_ = (1 << initialWidth_) - 1;
    justCleared_ = false;
  } else if (nextFree_ > largestCode_) {
    ++currentWidth_;
    largestCode_ = currentWidth_ >= 12 ? 4096 : (1 << currentWidth_) - 1;
  }
}

void TLZWEncoder::clear() {
  TGIFEncoder::clear();
  table_.reset();
  nextFree_ = clearCode_ + 2;
}

void TLZWEncoder::doCompress() {
  clear();
  int prefix = -1;
  forEachSpan([&](const uint8_t *p, const uint8_t *end) { prefix = compressSpan(p, end, prefix); });
  output(prefix);
}

namespace {
[[noreturn]] void colorNotInTable() { throw GIFException(msg::kColorNotInTable); }
}  // namespace

int TLZWEncoder::compressSpan(const uint8_t *p, const uint8_t *end, int prefix) {
  if (prefix < 0 && p != end) prefix = checked(*p++);
  // Locals, not fields: the loop keeps them in registers.
  const int colors = colorCount_;
  const TLZWDictionary &table = table_;
  for (; p != end; ++p) {
    const int pixel = *p;
    if (pixel >= colors) colorNotInTable();
    const int found = table.lookup(prefix, pixel);
    if (found >= 0) {
      prefix = found;
    } else {
      addString(prefix, pixel);
      prefix = pixel;
    }
  }
  return prefix;
}

// A miss: the string matched so far is written, and the longer one entered
// unless the table is full, when it starts again.
void TLZWEncoder::addString(int prefix, int pixel) {
  TLZWEncoder::output(prefix);
  if (nextFree_ >= 4095) {
    clear();
  } else {
    table_.insert(prefix, pixel, nextFree_);
    ++nextFree_;
  }
}

int64_t TRLEEncoder::integerSquareRoot(int64_t x) {
  if (x <= 1) return x;
  int digits = 0;
  for (int64_t v = x; v > 0; v >>= 2) ++digits;
  int64_t r = int64_t(1) << digits;
  for (;;) {
    const int64_t v = (r + x / r) / 2;
    if (v == r || v == r + 1) return r;
    r = v;
  }
}

int64_t TRLEEncoder::runCodeCost(int64_t n, int64_t available) {
  const int64_t per = available * (available + 1) / 2;
  int64_t cost = 0;
  if (per > 0 && n >= per) {
    cost += (n / per) * available;
    n %= per;
  }
  if (n > 0) {
    int64_t k = integerSquareRoot(n);
    while (k > 0 && k * (k + 1) >= 2 * n) --k;
    while (k * (k + 1) < 2 * n) ++k;
    cost += k;
  }
  return cost;
}

void TRLEEncoder::clear() {
  growthPoint_ = initialGrowthPoint_;
  clearLimit_ = initialClearLimit_;
  codesOutput_ = 0;
  tableRunLength_ = 0;
  TGIFEncoder::clear();
  currentWidth_ = initialWidth_;
}

void TRLEEncoder::restoreClearLimit() {
  clearLimit_ = initialClearLimit_;
  if (codesOutput_ >= clearLimit_) clear();
}

void TRLEEncoder::emitRunCode(int code) {
  justCleared_ = false;
  output(code);
  ++codesOutput_;
  if (codesOutput_ == growthPoint_) {
    growthPoint_ += int64_t(1) << currentWidth_;
    ++currentWidth_;
  }
  if (codesOutput_ == clearLimit_) clear();
}

void TRLEEncoder::emitRun(int64_t n) {
  if (n == 1) emitRunCode(runPixel_);
  else if (justCleared_) emitRunAfterClear(n);
  else if (tableRunLength_ > 1 && tableRunPixel_ == runPixel_) emitRunFromTable(n);
  else emitRunPlainOrClear(n);
}

void TRLEEncoder::emitRunAfterClear(int64_t n) {
  raiseClearLimit();
  tableRunPixel_ = runPixel_;
  int64_t k = 1;
  while (n > 0) {
    if (k == 1) {
      tableRunLength_ = 1;
      emitRunCode(runPixel_);
      n -= 1;
    } else if (n >= k) {
      tableRunLength_ = k;
      emitRunCode(int(firstFree_ + k - 2));
      n -= k;
    } else if (n == 1) {
      ++tableRunLength_;
      emitRunCode(runPixel_);
      n = 0;
    } else {
      ++tableRunLength_;
      emitRunCode(int(firstFree_ + n - 2));
      n = 0;
    }
    k = codesOutput_ == 0 ? 1 : k + 1;
  }
  restoreClearLimit();
}

void TRLEEncoder::emitRunPlainOrClear(int64_t n) {
  if (1 + runCodeCost(n, codesAvailable_) < n) {
    clear();
    emitRunAfterClear(n);
  } else {
    for (int64_t i = 0; i < n; ++i) emitRunCode(runPixel_);
  }
}

void TRLEEncoder::emitRunFromTable(int64_t n) {
  int64_t repeats = n / tableRunLength_;
  int64_t left = n % tableRunLength_;
  int64_t extra = left > 0 ? 1 : 0;
  if (codesOutput_ + repeats + extra > codesAvailable_) {
    repeats = codesAvailable_ - codesOutput_;
    left = n - repeats * tableRunLength_;
    extra = 1 + runCodeCost(left, codesAvailable_);
  }
  if (1 + runCodeCost(n, codesAvailable_) < repeats + extra) {
    clear();
    emitRunAfterClear(n);
    return;
  }
  raiseClearLimit();
  const int runCode = int(firstFree_ + tableRunLength_ - 2);
  for (int64_t i = 0; i < repeats; ++i) emitRunCode(runCode);
  if (justCleared_) emitRunAfterClear(left);
  else if (left == 1) emitRunCode(runPixel_);
  else if (left > 1) emitRunCode(int(firstFree_ + left - 2));
  restoreClearLimit();
}

void TRLEEncoder::doCompress() {
  initialGrowthPoint_ = clearCode_ - 1;
  initialClearLimit_ = codeSize_ <= 3 ? 9 : clearCode_ - 2;
  codesAvailable_ = 4095 - firstFree_;
  clear();
  runPixel_ = -1;
  int64_t runLength = 0;
  forEachPixel([&](uint8_t px) {
    const int pixel = checked(px);
    if (runLength > 0 && pixel != runPixel_) {
      emitRun(runLength);
      runLength = 0;
    }
    if (pixel == runPixel_) {
      ++runLength;
    } else {
      runPixel_ = pixel;
      runLength = 1;
    }
  });
  emitRun(runLength);
}

void compressImageData(ByteWriter &out, Coder coder, int codeSize, int colorCount, std::span<const uint8_t> pixels,
                       bool interlaced, int width, int height) {
  std::unique_ptr<TGIFEncoder> encoder;
  if (coder == Coder::RLE) encoder = std::make_unique<TRLEEncoder>();
  else encoder = std::make_unique<TLZWEncoder>();
  encoder->compress(out, codeSize, colorCount, pixels, interlaced, width, height);
}

}  // namespace qm::gif
