/*
 * Turns a frame's pixel indices into GIF image data: compress() writes the code-size byte, sets up
 * the code widths and the clear and end codes, runs the subclass's doCompress(), then writes the
 * end code and the zero-length block. Codes are packed through packCode() into a 64-bit bit
 * buffer, which hands them to TGIFWriter four bytes at a time, and TGIFWriter cuts them into
 * 255-byte sub-blocks. TLZWEncoder matches pixels against TLZWDictionary and queues codes for
 * packPending(). TRLEEncoder writes only pixel codes and codes of runs that its own earlier codes
 * put in the table. The width bookkeeping after each code lives in the output() overrides and, for
 * queued codes, in packPending().
 */
#include "gif/GIFEncoder.h"

#include <algorithm>

#include "gif/GIFException.h"

namespace qm::gif {

// Copies each complete 255-byte stretch of held_, behind its length byte, into one local buffer
// and writes that buffer in a single call; the partial remainder moves to the front of held_.
// Example: fill_ 16325 gives 64 blocks of 256 bytes each and leaves 5 bytes held.
void TGIFWriter::writeWholeBlocks() {
  const size_t whole = fill_ / kBlock;
  if (whole == 0) return;
  // Sized for 64 blocks: fill_ stays below kHeld + 4, so whole never exceeds 64.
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

// Fills held_ up to kHeld per step and drains whole blocks whenever it is full, so input of any
// length passes through the fixed buffer; after a drain fill_ is below 255, which leaves room for
// the next step.
void TGIFWriter::write(std::span<const uint8_t> bytes) {
  while (!bytes.empty()) {
    const size_t n = std::min(bytes.size(), kHeld - fill_);
    std::copy_n(bytes.data(), n, held_.data() + fill_);
    fill_ += n;
    bytes = bytes.subspan(n);
    if (fill_ >= kHeld) writeWholeBlocks();
  }
}

// After the drain at most 254 bytes remain, and they go out as one block with their count as the
// length byte; the zero-length terminator is written by compress().
void TGIFWriter::finish() {
  writeWholeBlocks();
  if (fill_ == 0) return;
  target_.u8(uint8_t(fill_));
  target_.bytes(std::span<const uint8_t>(held_.data(), fill_));
  fill_ = 0;
}

// Example: height 10 gives 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9, so every row appears once;
// a height of zero or less gives an empty list.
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
  // Code sizes below 2 are raised to 2. Example: codeSize 8 gives clear code 256, end code 257,
  // first free code 258, and an initial width of 9 bits with largest code 511.
  codeSize_ = std::max(codeSize, 2);
  colorCount_ = colorCount;
  interlaced_ = interlaced;
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  pixels_ = pixels.data();
  // Too few pixels for width x height zeroes both sizes, so doCompress() is skipped and only the
  // end code goes out.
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
  // writer_ is a plain pointer into the unique_ptr's object, and it is nulled on both paths before
  // that object is destroyed.
  writer_ = writer.get();
  try {
    if (width_ > 0 && height_ > 0) doCompress();
    output(endCode_);
  } catch (...) {
    // What was complete before the failure stays written: whole blocks.
    flushBits(false);
    // flushBits(false) moves only whole bytes of the bit buffer, and this call writes only whole
    // blocks, so no partial block and no terminator follow.
    writer->writeWholeBlocks();
    writer_ = nullptr;
    throw;
  }
  // finish() must come after the end code, because that code's packCode() call flushed the padded
  // last byte into the writer.
  writer->finish();
  writer_ = nullptr;
  out.u8(0);
}

// The base output() only packs; TLZWEncoder adds the width bookkeeping.
void TGIFEncoder::output(int code) { packCode(code); }

// Takes bytes one at a time from the low end of bitBuffer_. When padded, the loop also takes the
// last partial byte, whose high bits are zero, and bitCount_, which is then negative, is set back
// to zero.
void TGIFEncoder::flushBits(bool padded) {
  while (bitCount_ >= 8 || (padded && bitCount_ > 0)) {
    writer_->writeByte(uint8_t(bitBuffer_));
    bitBuffer_ >>= 8;
    bitCount_ -= 8;
  }
  if (padded) bitCount_ = 0;
}

// justCleared_ is set before output() so that an override sees it while handling the clear code
// itself.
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
  // Interlaced frames are walked row by row in interlacedRows() order, each span being one row of
  // width_ pixels.
  for (int row : interlacedRows(height_)) f(pixels_ + size_t(row) * w, pixels_ + size_t(row + 1) * w);
}

template <typename F>
void TGIFEncoder::forEachPixel(F &&f) {
  forEachSpan([&](const uint8_t *p, const uint8_t *end) {
    for (; p != end; ++p) f(*p);
  });
}

TLZWDictionary::TLZWDictionary() : slots_(kSlots, kEmpty) {}

// Both parts are emptied together, so no run code survives a clear in runs_.
void TLZWDictionary::reset() {
  std::fill(slots_.begin(), slots_.end(), kEmpty);
  for (auto &runs : runs_) runs.clear();
}

// The code is packed at the current width first. Only then does a clear restore the initial width,
// or a nextFree_ past largestCode_ widen it by one bit. At 12 bits largestCode_ becomes 4096,
// above any code, so the width stops growing.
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

// The base clear() writes the clear code through the override above, which resets the width; the
// table and both next-code counters then restart at clearCode_ + 2.
void TLZWEncoder::clear() {
  TGIFEncoder::clear();
  table_.reset();
  nextFree_ = nextString_ = clearCode_ + 2;
}

// Queued codes are packed before the final prefix goes out through output(), so widths follow
// stream order; compress() then writes the end code.
void TLZWEncoder::doCompress() {
  clear();
  int prefix = -1;
  forEachSpan([&](const uint8_t *p, const uint8_t *end) { prefix = compressSpan(p, end, prefix); });
  packPending();
  output(prefix);
}

namespace {
// The first pixel at or above `colors`, or `end`; a whole chunk is looked
// at before any pixel of it.
const uint8_t *firstOutside(const uint8_t *p, const uint8_t *end, int colors) {
  // More than 255 colours admit every byte value.
  if (colors > 255) return end;
  const auto limit = uint8_t(std::max(colors, 0));
  constexpr size_t kChunk = 64;
  // Example: colors 16 and the first value 20 at offset 100. The chunk at 0 passes and the chunk
  // at 64 holds 20, so the byte-wise scan resumes at 64 and stops at 100.
  while (size_t(end - p) >= kChunk) {
    uint8_t highest = 0;
    for (size_t i = 0; i < kChunk; ++i) highest = std::max(highest, p[i]);
    if (highest >= limit) break;
    p += kChunk;
  }
  while (p != end && *p < limit) ++p;
  return p;
}
}  // namespace

int TLZWEncoder::compressSpan(const uint8_t *p, const uint8_t *end, int prefix) {
  // Only the pixels before the first outside one are matched; the string then left in prefix is
  // not written before the throw.
  const uint8_t *outside = firstOutside(p, end, colorCount_);
  prefix = matchSpan(p, outside, prefix);
  if (outside != end) {
    // What was matched before stays written.
    packPending();
    throw GIFException(msg::kColorNotInTable);
  }
  return prefix;
}

int TLZWEncoder::matchSpan(const uint8_t *p, const uint8_t *end, int prefix) {
  // A fresh start takes the first pixel as the prefix, which is a run of length 1.
  if (prefix < 0 && p != end) {
    prefix = *p++;
    runPixel_ = prefix;
    runLength_ = 1;
  }
  // Locals, not fields: the loop keeps them in registers.
  TLZWDictionary &table = table_;
  uint16_t *const pending = pending_.data();
  size_t count = pendingCount_;
  int next = nextString_;
  int runPixel = runPixel_;
  size_t runLength = runLength_;
  // A miss: the string matched so far is written, and the longer one is
  // entered unless the table is full, when it starts again. Answers whether
  // the table was cleared.
  auto written = [&](int code) {
    pending[count++] = uint16_t(code);
    // A true answer tells the caller to enter nothing, since its probe slot and run counts refer
    // to the table just reset.
    if (next < 4095) return false;
    pending[count++] = kPendingClear;
    table.reset();
    next = clearCode_ + 2;
    return true;
  };
  while (p != end) {
    const int pixel = *p;
    if (pixel == runPixel) {
      // The run goes on: take as much of it as the table holds at once.
      const size_t room = table.longestRun(pixel) - runLength;
      // room is how many more pixels the table's runs of this value can absorb. runLength never
      // exceeds longestRun, because each clear also sets it back to 1.
      const uint8_t *stop = size_t(end - p) > room ? p + room : end;
      const uint8_t *q = p;
      while (q != stop && *q == pixel) ++q;
      runLength += size_t(q - p);
      p = q;
      // Example: the table holds runs of x up to xxx, and five x come in a row. The first x starts
      // the run and the scan takes two more (room 2). The fourth x finds the longest run used up,
      // so xxx's code is queued, xxxx is entered, and the fourth x starts anew; the fifth x then
      // extends it to xx.
      prefix = table.runCode(pixel, runLength);
      // A run cut short by another pixel, or by the span's end, keeps its code as the prefix; the
      // other pixel is handled on the next pass through the else branch.
      if (p == end || *p != pixel) continue;
      // One pixel more than the longest run.
      if (!written(prefix)) table.addRun(pixel, next++);
      prefix = pixel;
      runLength = 1;
      ++p;
    } else {
      uint32_t slot;
      // A run prefix is looked up here too, since a run followed by another pixel is not a run.
      const int found = table.lookup(prefix, pixel, slot);
      if (found >= 0) {
        prefix = found;
        runPixel = -1;
      } else {
        // On a miss the new string goes into the slot where the failed probe ended, which still
        // holds because nothing was entered in between.
        if (!written(prefix)) table.insert(prefix, pixel, next++, slot);
        prefix = runPixel = pixel;
        runLength = 1;
      }
      ++p;
    }
    // Checked after each step, which queues at most two entries (a code and a clear marker), so
    // pending_'s two spare places are enough.
    if (count >= kPending) {
      pendingCount_ = count;
      packPending();
      count = 0;
    }
  }
  pendingCount_ = count;
  nextString_ = next;
  runPixel_ = runPixel;
  runLength_ = runLength;
  return prefix;
}

// Replays, for each queued code, the width rules of TLZWEncoder::output(). A clear marker packs
// the clear code and restarts the width and nextFree; any other code is packed, may widen the
// width, and counts one string. The array holds kPending + 1 codes of at most 12 bits, about 6146
// bytes. Bytes leave in groups of four, and fewer than 32 bits stay in bitBuffer_.
void TLZWEncoder::packPending() {
  // The packing of output(), with the state in locals.
  std::array<uint8_t, kPending * 12 / 8 + 16> bytes;
  size_t n = 0;
  uint64_t buffer = bitBuffer_;
  int bits = bitCount_, width = currentWidth_, largest = largestCode_, nextFree = nextFree_;
  for (size_t i = 0; i < pendingCount_; ++i) {
    const uint16_t code = pending_[i];
    if (code == kPendingClear) {
      buffer |= uint64_t(clearCode_) << bits;
      bits += width;
      width = initialWidth_;
      largest = (1 << width) - 1;
      nextFree = clearCode_ + 2;
    } else {
      buffer |= uint64_t(code) << bits;
      bits += width;
      if (nextFree > largest) {
        ++width;
        largest = width >= 12 ? 4096 : (1 << width) - 1;
      }
      ++nextFree;
    }
    if (bits >= 32) {
      for (size_t k = 0; k < 4; ++k) bytes[n + k] = uint8_t(buffer >> (8 * k));
      n += 4;
      buffer >>= 32;
      bits -= 32;
    }
  }
  pendingCount_ = 0;
  writer_->write(std::span<const uint8_t>(bytes.data(), n));
  bitBuffer_ = buffer;
  bitCount_ = bits;
  currentWidth_ = width;
  largestCode_ = largest;
  nextFree_ = nextFree;
}

// Newton's method starting from 2^d, where d is the number of base-4 digits of x; that start is at
// or above the root. The r + 1 test stops the swing between r and r + 1, as for x = 3: 2, 1, then
// 2 again, answer 1. Example: x = 10 goes 4, 3, answer 3.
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

// Counts the codes a run of n pixels needs when written as growing runs 1, 2, 3, and so on. Each
// full cycle of per = 1 + ... + available pixels costs available codes, and the rest costs the
// smallest k with k(k + 1)/2 at or above it. Example: n = 7 with a large available gives k = 4
// (runs 1, 2, 3, then 1).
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

// Limits and counters are reset before the base clear() packs the clear code, which still goes out
// at the old width; only then does the width return to its initial value.
void TRLEEncoder::clear() {
  growthPoint_ = initialGrowthPoint_;
  clearLimit_ = initialClearLimit_;
  codesOutput_ = 0;
  tableRunLength_ = 0;
  TGIFEncoder::clear();
  currentWidth_ = initialWidth_;
}

// A counter already at or past the restored limit clears the table at once.
void TRLEEncoder::restoreClearLimit() {
  clearLimit_ = initialClearLimit_;
  if (codesOutput_ >= clearLimit_) clear();
}

// Counts codes since the last clear. At growthPoint_ the width widens and the next growth point is
// set 2^width codes further on; at clearLimit_ the table clears. Example: codeSize 8 starts with
// growth point 255 and clear limit 254, so plain codes clear before they ever widen.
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

// Picks the case: one pixel is its own code, a fresh table builds runs from scratch, a table whose
// latest run is of this pixel reuses that run, and otherwise the cheaper of plain codes and a
// clear wins.
void TRLEEncoder::emitRun(int64_t n) {
  if (n == 1) emitRunCode(runPixel_);
  else if (justCleared_) emitRunAfterClear(n);
  else if (tableRunLength_ > 1 && tableRunPixel_ == runPixel_) emitRunFromTable(n);
  else emitRunPlainOrClear(n);
}

// Writes runs of lengths 1, 2, 3, and so on, with code firstFree_ + k - 2 for a run of k, which
// the codes before it in this call put in the table. A shorter remainder uses the code of its own
// length, or the pixel for a length of 1. If a clear still comes while the limit is raised,
// codesOutput_ is back at 0 and k restarts at 1. Example: n = 7 writes pixel, run 2, run 3, pixel,
// and tableRunLength_ ends at 4.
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

// Example: n = 10 costs 1 + 4 codes after a clear against 10 plain ones, so the table is cleared;
// n = 3 costs 1 + 2, which is not fewer than 3, so three pixel codes are written.
void TRLEEncoder::emitRunPlainOrClear(int64_t n) {
  if (1 + runCodeCost(n, codesAvailable_) < n) {
    clear();
    emitRunAfterClear(n);
  } else {
    for (int64_t i = 0; i < n; ++i) emitRunCode(runPixel_);
  }
}

// Repeats the code of the table's longest run of this pixel, then ends with a shorter run code or
// the pixel. When that would pass codesAvailable_, the repeats stop at the limit and the rest is
// priced as a clear plus growing runs. Example: a longest run of 4 and n = 10 gives two run-4
// codes and one run-2 code, three codes against 1 + 4 after a clear.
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
  // A clear during the repeats, once the raised limit is reached, leaves the remainder to be built
  // from a fresh table.
  if (justCleared_) emitRunAfterClear(left);
  else if (left == 1) emitRunCode(runPixel_);
  else if (left > 1) emitRunCode(int(firstFree_ + left - 2));
  restoreClearLimit();
}

void TRLEEncoder::doCompress() {
  // Example: codeSize 8 gives growth point 255, clear limit 254, and 4095 - 258 = 3837 codes
  // available before the table is full.
  initialGrowthPoint_ = clearCode_ - 1;
  initialClearLimit_ = codeSize_ <= 3 ? 9 : clearCode_ - 2;
  codesAvailable_ = 4095 - firstFree_;
  clear();
  runPixel_ = -1;
  int64_t runLength = 0;
  // Pixels are checked one by one, so a colour outside the table raises only after the earlier
  // runs were emitted. The last run is emitted after the walk, and it has at least one pixel
  // because compress() calls this only for a non-empty frame.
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
  // Any coder other than RLE gets LZW.
  if (coder == Coder::RLE) encoder = std::make_unique<TRLEEncoder>();
  else encoder = std::make_unique<TLZWEncoder>();
  encoder->compress(out, codeSize, colorCount, pixels, interlaced, width, height);
}

}  // namespace qm::gif
