// Reading a GIF file into frames: blocks, image descriptors, colour tables
// and the LZW pixel data. Every read is bounded by the data; sizes are
// 64-bit and held to the picture's pixel bounds before anything is
// allocated.
#include <algorithm>
#include <cstring>

#include "html/images/ViewerGIF.h"
#include "html/images/ViewerPalette.h"

namespace qm {

namespace {

// A read past the end of a descriptor, table or extension: ends the block loop.
struct Truncated {};
// Data no frame can come from (code size, pixel budget): the whole GIF fails.
struct Invalid {};

constexpr int kTableSize = 4096;

uint8_t disposalOf(uint8_t packed) {
  const uint8_t code = (packed >> 2) & 7;
  return code == 1 || code == 3 ? code : code == 0 ? 0 : 2;
}

// The codes of one frame's data sub-blocks, least significant bit first;
// -1 once the sub-blocks (or the data) end.
class CodeReader {
 public:
  CodeReader(std::span<const uint8_t> data, size_t &pos) : data_(data), pos_(pos) {}

  int read(int size) {
    while (bits_ < size) {
      if (left_ == 0 && !nextSubBlock()) return -1;
      acc_ |= uint32_t(data_[pos_++]) << bits_;
      bits_ += 8;
      --left_;
    }
    const int code = int(acc_ & ((1u << size) - 1));
    acc_ >>= size;
    bits_ -= size;
    return code;
  }

  // Passes what is left of the sub-blocks, up to and with the zero-length one.
  void skipRest() {
    while (left_ > 0 || nextSubBlock()) {
      const size_t n = std::min(left_, data_.size() - pos_);
      pos_ += n;
      left_ = 0;
    }
  }

 private:
  bool nextSubBlock() {
    if (ended_ || pos_ >= data_.size()) {
      ended_ = true;
      return false;
    }
    left_ = data_[pos_++];
    if (left_ == 0 || left_ > data_.size() - pos_) {
      // A block cut by the end of the data still gives the bytes it has.
      left_ = std::min(left_, data_.size() - pos_);
      if (left_ == 0) ended_ = true;
    }
    return left_ > 0;
  }

  std::span<const uint8_t> data_;
  size_t &pos_;
  size_t left_ = 0;  // bytes left in the current sub-block
  uint32_t acc_ = 0;
  int bits_ = 0;
  bool ended_ = false;
};

// GIF LZW with the table and stack bounded at 4096 entries. A first code at
// or above clear, or a code above the next free one, ends the frame's data.
class LzwDecoder {
 public:
  LzwDecoder(CodeReader &codes, int minSize) : codes_(codes), min_(minSize), clear_(1 << minSize) {
    for (int i = 0; i < clear_; ++i) suffix_[size_t(i)] = uint16_t(i);
    reset();
  }

  // The next pixel; negative when the data ends.
  int next() {
    if (sp_ > 0) return stack_[--sp_];
    if (!started_) return first();
    int c = codes_.read(size_);
    if (c < 0) return -1;
    if (c == clear_) {
      reset();
      return first();
    }
    if (c == clear_ + 1 || c > next_) return end();
    int code = c;
    if (c == next_) {
      push(firstChar_);
      code = prev_;
    }
    while (code >= clear_) {
      if (!push(suffix_[size_t(code)])) return end();
      code = prefix_[size_t(code)];
    }
    firstChar_ = code;
    push(firstChar_);
    if (next_ < kTableSize) {
      prefix_[size_t(next_)] = uint16_t(prev_);
      suffix_[size_t(next_)] = uint16_t(firstChar_);
      if (++next_ >= limit_ && limit_ < kTableSize) {
        limit_ *= 2;
        ++size_;
      }
    }
    prev_ = c;
    return sp_ > 0 ? stack_[--sp_] : end();
  }

 private:
  // Entries from next on are written before any code can reach them, and
  // those below clear never change, so a clear costs nothing: a file of
  // nothing but clear codes decodes in time linear in its size.
  void reset() {
    size_ = min_ + 1;
    limit_ = 2 * clear_;
    next_ = clear_ + 2;
    started_ = false;
  }

  // Clear codes are passed; the first other code is a pixel.
  int first() {
    int c;
    do c = codes_.read(size_);
    while (c == clear_);
    if (c < 0) return -1;
    if (c > clear_) return end();
    started_ = true;
    prev_ = firstChar_ = c;
    return c;
  }

  int end() {
    sp_ = 0;
    return -2;
  }

  bool push(int v) {
    if (sp_ >= stack_.size()) return false;
    stack_[sp_++] = uint16_t(v);
    return true;
  }

  CodeReader &codes_;
  const int min_, clear_;
  int size_ = 0, limit_ = 0, next_ = 0;
  int prev_ = 0, firstChar_ = 0;
  bool started_ = false;
  std::array<uint16_t, kTableSize> prefix_{}, suffix_{}, stack_{};
  size_t sp_ = 0;
};

// Row order of a frame: top to bottom, or the four interlace passes; passes
// that start beyond the height are skipped.
class RowOrder {
 public:
  RowOrder(int height, bool interlaced) : height_(height), interlaced_(interlaced) {
    if (interlaced_) startPass(0);
  }
  int row() const { return row_; }
  bool done() const { return row_ >= height_ || pass_ >= 4; }
  void advance() {
    if (!interlaced_) {
      ++row_;
      return;
    }
    row_ += kStep[pass_];
    if (row_ >= height_) startPass(pass_ + 1);
  }

 private:
  static constexpr int kStart[4] = {0, 4, 2, 1};
  static constexpr int kStep[4] = {8, 8, 4, 2};
  void startPass(int pass) {
    for (pass_ = pass; pass_ < 4; ++pass_)
      if (kStart[pass_] < height_) {
        row_ = kStart[pass_];
        return;
      }
  }
  int height_;
  bool interlaced_;
  int row_ = 0;
  int pass_ = 0;
};

QRgb opaque(const uint8_t *rgb) { return qRgb(rgb[0], rgb[1], rgb[2]); }

}  // namespace

// Fills a TViewerGIF from a file held in memory.
class ViewerGifReader {
 public:
  ViewerGifReader(TViewerGIF &gif, std::span<const uint8_t> data) : gif_(gif), d_(data) {}

  // False when the data is not a GIF, holds no frame or breaks a rule that
  // no frame survives.
  bool run() {
    try {
      if (d_.size() < 3 || std::memcmp(d_.data(), "GIF", 3) != 0) return false;
      pos_ = 6;
      if (d_.size() < 13) return false;
      gif_.ScreenWidth_ = u16At(6);
      gif_.ScreenHeight_ = u16At(8);
      const uint8_t packed = d_[10];
      pos_ = 13;
      if (packed & 0x80) {
        gif_.GlobalBits_ = (packed & 7) + 1;
        readColours(gif_.GlobalBits_, gif_.GlobalColours_);
      }
      readBlocks();
      if (gif_.Frames_.empty()) return false;
      int64_t w = gif_.ScreenWidth_, h = gif_.ScreenHeight_;
      for (const auto &f : gif_.Frames_) {
        w = std::max<int64_t>(w, int64_t(f->FrameLeft) + f->FrameWidth);
        h = std::max<int64_t>(h, int64_t(f->FrameTop) + f->FrameHeight);
      }
      if (w * h > TViewerGIF::kMaxPixels || budgetPixels_ + w * h > TViewerGIF::kMaxPicturePixels) return false;
      gif_.ScreenWidth_ = int(w);
      gif_.ScreenHeight_ = int(h);
      gif_.FramePixels_ = totalPixels_;
      gif_.SurfacePixels_ = budgetPixels_ - totalPixels_ + w * h;
      return true;
    } catch (const Truncated &) {
      return false;
    } catch (const Invalid &) {
      return false;
    }
  }

 private:
  struct Control {
    bool present = false;
    uint8_t packed = 0;
    int delay = 0;
    uint8_t transparentIndex = 0;
  };

  uint8_t u8() {
    if (pos_ >= d_.size()) throw Truncated{};
    return d_[pos_++];
  }
  int u16At(size_t at) const { return d_[at] | d_[at + 1] << 8; }
  int u16() {
    const int lo = u8();
    return lo | u8() << 8;
  }
  std::span<const uint8_t> take(size_t n) {
    if (n > d_.size() - pos_) throw Truncated{};
    auto s = d_.subspan(pos_, n);
    pos_ += n;
    return s;
  }
  void skipSubBlocks() {
    while (const uint8_t n = u8()) take(n);
  }
  std::string readSubBlocks() {
    std::string text;
    while (const uint8_t n = u8()) {
      const auto s = take(n);
      text.append(reinterpret_cast<const char *>(s.data()), s.size());
    }
    return text;
  }
  void readColours(int bits, std::array<QRgb, 256> &table) {
    const size_t entries = size_t(1) << bits;
    const auto raw = take(3 * entries);
    table.fill(qRgb(0, 0, 0));
    for (size_t i = 0; i < entries; ++i) table[i] = opaque(&raw[3 * i]);
  }

  void readBlocks() {
    Control control;
    std::string comment;
    try {
      while (pos_ < d_.size()) {
        const uint8_t b = d_[pos_++];
        if (b == '!') {
          const uint8_t label = u8();
          if (label == 0x01) {
            skipSubBlocks();
          } else if (label == 0xF9) {
            control = readControl();
          } else if (label == 0xFE) {
            comment += readSubBlocks();
          } else if (label == 0xFF) {
            readApplication();
          } else {
            return;
          }
        } else if (b == ',') {
          if (gif_.FrameCount() >= TViewerGIF::kMaxFrames) return;
          --pos_;
          auto frame = loadFrame(control);
          gif_.GlobalBits_ = std::max(gif_.GlobalBits_, frame->LocalBits);
          gif_.AnyTransparent_ = gif_.AnyTransparent_ || frame->FrameTransparent;
          frame->Comment = std::move(comment);
          comment.clear();
          control = Control{};
          gif_.Frames_.push_back(std::move(frame));
        } else {
          return;  // the trailer, or anything else
        }
      }
    } catch (const Truncated &) {
      // The frames read so far stay.
    }
  }

  Control readControl() {
    Control c;
    const auto body = take(u8());
    c.present = true;
    if (body.size() >= 1) c.packed = body[0];
    if (body.size() >= 3) c.delay = body[1] | body[2] << 8;
    if (body.size() >= 4) c.transparentIndex = body[3];
    skipSubBlocks();
    return c;
  }

  void readApplication() {
    const auto id = take(u8());
    if (id.size() < 11 || std::memcmp(id.data(), "NETSCAPE2.0", 11) != 0) return skipSubBlocks();
    const auto sub = take(u8());
    if (sub.empty()) return;  // that was the terminator
    if (sub.size() >= 3) gif_.LoopCount_ = sub[1] | sub[2] << 8;
    skipSubBlocks();
  }

  std::unique_ptr<TFrame> loadFrame(const Control &control) {
    auto f = std::make_unique<TFrame>();
    if (u8() != ',') throw Truncated{};
    f->FrameLeft = u16();
    f->FrameTop = u16();
    f->FrameWidth = u16();
    f->FrameHeight = u16();
    const uint8_t packed = u8();
    f->Colours = gif_.GlobalColours_;
    if (packed & 0x80) {
      f->HasLocalColours = true;
      f->LocalBits = (packed & 7) + 1;
      if (gif_.ScanOnly_) take(3 * (size_t(1) << f->LocalBits));
      else readColours(f->LocalBits, f->Colours);
    }
    f->FrameInterlaced = packed & 0x40;
    if (control.present) {
      f->FrameDisposal = disposalOf(control.packed);
      f->FrameDelay = control.delay * 10;
      f->FrameTransparent = control.packed & 1;
      f->FrameTransparentIndex = control.transparentIndex;
      const QRgb t = f->Colours[f->FrameTransparentIndex];
      f->TransparentRed = uint8_t(qRed(t));
      f->TransparentGreen = uint8_t(qGreen(t));
      f->TransparentBlue = uint8_t(qBlue(t));
    }
    const int64_t pixels = int64_t(f->FrameWidth) * f->FrameHeight;
    totalPixels_ += pixels;
    // A frame that restores what it covers keeps a copy of that too.
    budgetPixels_ += f->FrameDisposal == 3 ? 2 * pixels : pixels;
    if (pixels > TViewerGIF::kMaxPixels || totalPixels_ > TViewerGIF::kMaxTotalPixels ||
        budgetPixels_ > TViewerGIF::kMaxPicturePixels)
      throw Invalid{};

    const int minSize = u8();
    if (minSize < 1 || minSize > 8) throw Invalid{};
    CodeReader codes(d_, pos_);
    if (gif_.ScanOnly_) {
      codes.skipRest();
      while (pos_ < d_.size() && d_[pos_] == 0) ++pos_;
      return f;
    }
    decodePixels(*f, codes, minSize);
    codes.skipRest();
    return f;
  }

  // Pixels not in the data stay colour 0, opaque.
  static void decodePixels(TFrame &f, CodeReader &codes, int minSize) {
    const int w = f.FrameWidth, h = f.FrameHeight;
    if (w == 0 || h == 0) return;
    f.Image = QImage(w, h, f.FrameTransparent ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (f.Image.isNull()) throw Invalid{};
    std::array<QRgb, 256> colours = f.Colours;
    // On an 8-bit screen every index shows the viewer palette's nearest entry.
    if (const ViewerPalette *palette = viewerPalette())
      for (QRgb &c : colours) c = (*palette)[nearestPaletteIndex(*palette, c)];
    f.Image.fill(colours[0]);
    if (f.FrameTransparent) colours[f.FrameTransparentIndex] = 0;
    LzwDecoder lzw(codes, minSize);
    for (RowOrder rows(h, f.FrameInterlaced); !rows.done(); rows.advance()) {
      QRgb *line = reinterpret_cast<QRgb *>(f.Image.scanLine(rows.row()));
      for (int x = 0; x < w; ++x) {
        const int pixel = lzw.next();
        if (pixel < 0) return;
        line[x] = colours[size_t(pixel & 0xFF)];
      }
    }
  }

  TViewerGIF &gif_;
  std::span<const uint8_t> d_;
  size_t pos_ = 0;
  int64_t totalPixels_ = 0;
  int64_t budgetPixels_ = 0;  // 32-bit pictures: frames, their saved copies, the screen
};

bool TViewerGIF::Decode(std::span<const uint8_t> data) {
  clear();
  if (!ViewerGifReader(*this, data).run()) {
    clear();
    return false;
  }
  if (!ScanOnly_) makeSurface();
  Animated_ = Frames_.size() > 1;
  Empty_ = false;
  Compose();
  return true;
}

}  // namespace qm
