#pragma once
// One image of a GIF file: its extensions, descriptor, local colour map and
// pixels (one palette index a byte), with conversion from and to bitmaps.
#include <QImage>
#include <QRect>
#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "gif/GIFColorMap.h"
#include "gif/GIFExtensions.h"
#include "gif/GIFItem.h"
#include "platform/picture/Bitmap.h"

class QPainter;

namespace qm::gif {

class TGIFFrame;

class TGIFLocalColorMap : public TGIFColorMap {
 public:
  explicit TGIFLocalColorMap(TGIFFrame *frame) : frame_(frame) {}
  void warning(int severity, const std::string &message) override;
  void changed() override;
  bool optimize() override;

 private:
  TGIFFrame *frame_;
};

class TGIFFrame : public TGIFItem {
 public:
  explicit TGIFFrame(TGIFPicture *image);
  ~TGIFFrame() override;

  int left() const { return word(1); }
  int top() const { return word(3); }
  int width() const { return word(5); }
  int height() const { return word(7); }
  void setLeft(int v) { setWord(1, v); }
  void setTop(int v) { setWord(3, v); }
  bool interlaced() const { return descriptor_[9] & 0x40; }
  void setInterlaced(bool on) { descriptor_[9] = uint8_t(on ? descriptor_[9] | 0x40 : descriptor_[9] & ~0x40); }
  uint8_t packed() const { return descriptor_[9]; }
  int bitsPerPixel() const { return colorMap_.bitsPerPixel(); }

  TGIFExtensionList &extensions() { return extensions_; }
  TGIFLocalColorMap &colorMap() { return colorMap_; }
  const TGIFLocalColorMap &colorMap() const { return colorMap_; }
  const std::vector<uint8_t> &data() const { return pixels_; }
  std::vector<uint8_t> &data() { return pixels_; }

  bool transparent() const { return transparent_; }
  void setTransparentMark(bool on) { transparent_ = on; }
  TGIFGraphicControlExtension *graphicControlExtension() const { return gce_; }
  void setGraphicControlExtension(TGIFGraphicControlExtension *gce) { gce_ = gce; }
  // The transparent index, or -1 when the frame is not transparent.
  int transparentIndex() const;

  void clear();
  bool isEmpty() const;
  TGIFColorMap &activeColorMap();
  const TGIFColorMap &activeColorMap() const;

  TPalette palette();
  void setPalette(const TPalette &palette);
  // The frame as an 8-bit bitmap, built on demand; null for an empty frame.
  const TBitmap *bitmap();
  bool hasBitmap() const { return bitmap_ != nullptr; }
  // 1 = transparent, most significant bit first; null image when no pixel
  // is transparent.
  const QImage &mask();
  bool hasMask();

  void copyFrom(const TGIFFrame &source);
  // Bitmaps of more than 8 bits per pixel are reduced with the picture's
  // options, and are switched to 24 bits per pixel themselves.
  void copyFrom(TBitmap &source);
  void copyTo(TBitmap &target);

  int version() const override;
  void saveToStream(ByteWriter &out) override;
  void loadFromStream(ByteReader &in) override;
  void loadFromFile(const QString &path);

  void draw(QPainter &canvas, const QRect &rect, bool transparent, bool tile);

 private:
  friend class TGIFLocalColorMap;
  int word(int at) const { return descriptor_[size_t(at)] | descriptor_[size_t(at) + 1] << 8; }
  void setWord(int at, int v);
  void setSize(int width, int height);  // checks the range and the pixel budget
  void dropCaches();
  void readDevicePixels(const QImage &source);
  void renderDirect();
  void renderDithered();
  void progress(int stage, int percent, const char *message);
  QImage transparentImage();

  TGIFExtensionList extensions_;
  TGIFLocalColorMap colorMap_;
  std::array<uint8_t, 10> descriptor_{0x2C};
  std::vector<uint8_t> pixels_;
  std::unique_ptr<TBitmap> bitmap_;
  QImage mask_;
  bool needMask_ = true;
  bool transparent_ = false;
  TGIFGraphicControlExtension *gce_ = nullptr;
  TPalette palette_;
};

// Writes the image data of a frame with its picture's coder.
void writeFrameData(TGIFFrame &frame, ByteWriter &out);
// Reads the image data into the frame's pixels.
void readFrameData(TGIFFrame &frame, ByteReader &in);

// Largest frame area we allocate (the format allows 65535 x 65535).
inline constexpr int64_t kMaxFramePixels = int64_t(1) << 28;
// A stream of n bytes holds at most kFreeLoadPixels + n x kLoadPixelsPerByte
// pixels over all its frames, and never more than kMaxPicturePixels; a frame
// beyond that is refused before its pixels are allocated. LZW packs a flat
// picture into about 1,100 pixels a byte, so only nearly flat pictures of
// more than about 30 megapixels meet the first bound; the second keeps a
// stream padded to buy more (with a long comment, say) to 128 MB of frames.
inline constexpr int64_t kFreeLoadPixels = int64_t(1) << 22;
inline constexpr int64_t kLoadPixelsPerByte = 1024;
inline constexpr int64_t kMaxPicturePixels = int64_t(1) << 27;
inline int64_t loadPixelBudget(size_t streamBytes) {
  return std::min(kMaxPicturePixels,
                  kFreeLoadPixels + kLoadPixelsPerByte * int64_t(std::min<size_t>(streamBytes, size_t(1) << 40)));
}
// The composed picture of the logical screen is 32 bits per pixel.
inline constexpr int64_t kMaxComposedPixels = int64_t(1) << 26;

}  // namespace qm::gif
