#pragma once
// Turns a bitmap of more than 8 bits per pixel into an 8-bit palette
// bitmap: a palette by reduction mode, a colour lookup, and a row walk that
// maps each pixel (nearest colour or Floyd-Steinberg error diffusion).
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "gif/GIFColorMap.h"
#include "platform/picture/Bitmap.h"

namespace qm::gif {

// Colour reduction modes; the values are the option's stored bytes.
enum class ReductionMode : uint8_t {
  None = 0,               // a copy at 24 bits per pixel, no palette
  Stock = 1,              // the 20 stock colours
  Halftone = 2,           // our halftone table
  FourGrays = 3,          // greys 0, 128, 192, 255
  Monochrome = 4,         // black and white
  GrayScale = 5,          // 256 greys
  Netscape = 6,           // the 216-colour cube
  Quantize = 7,           // octree of 2^bits colours
  QuantizeWithStock = 8,  // octree of 236 colours plus the 20 stock colours
};

// Dither 0 maps to the nearest colour, 1 diffuses the error. The source is
// switched to 24 bits per pixel (modes other than None). Options outside
// these ranges raise GIFException.
std::unique_ptr<TBitmap> ConvertToPaletteBitmap(TBitmap &source, ReductionMode mode, int dither, int bits);

// Entry r*36 + g*6 + b is (51r, 51g, 51b).
TPalette CubePalette();
// The usual 20 static colours of a palette display.
TPalette StockPalette();
// Our fixed halftone table: stock 0-9, the cube, 20 greys, stock 10-19.
TPalette HalftonePalette();

struct LookupResult {
  int index;
  uint8_t r, g, b;
};

class TColorLookup {
 public:
  virtual ~TColorLookup() = default;
  virtual int colors() const = 0;
  virtual LookupResult lookup(int r, int g, int b) = 0;
};

class TMonochromeLookup : public TColorLookup {
 public:
  int colors() const override { return 2; }
  LookupResult lookup(int r, int g, int b) override;
};

class TGrayScaleLookup : public TColorLookup {
 public:
  int colors() const override { return 256; }
  LookupResult lookup(int r, int g, int b) override;
};

class TNetscapeColorLookup : public TColorLookup {
 public:
  int colors() const override { return 216; }
  LookupResult lookup(int r, int g, int b) override;
};

// Any palette: an inverse table of 15-bit colour cells, each answered once
// by the first colour that falls into it (entries seed their own cells,
// lowest index first).
class TFastColorLookup : public TColorLookup {
 public:
  explicit TFastColorLookup(const TPalette &palette);
  int colors() const override { return int(palette_.size()); }
  LookupResult lookup(int r, int g, int b) override;

 private:
  static int cellOf(int r, int g, int b) { return (b >> 3) * 1024 + (g >> 3) * 32 + (r >> 3); }
  std::vector<std::array<uint8_t, 3>> palette_;
  std::vector<int16_t> cells_;
};

// Maps pixels walking the rows in serpentine order, the first left to right.
class TDitherEngine {
 public:
  TDitherEngine(int width, TColorLookup &lookup) : lookup_(lookup), width_(width) {}
  virtual ~TDitherEngine() = default;
  virtual int mapPixel(int r, int g, int b);
  virtual void nextRow();
  int column() const { return column_; }
  int direction() const { return direction_; }

 protected:
  LookupResult lookupAndAdvance(int r, int g, int b);
  TColorLookup &lookup_;
  int width_;
  int direction_ = 1;
  int column_ = 0;
};

class TFloydSteinbergEngine : public TDitherEngine {
 public:
  TFloydSteinbergEngine(int width, TColorLookup &lookup);
  int mapPixel(int r, int g, int b) override;
  void nextRow() override;

 private:
  std::array<std::vector<int32_t>, 3> errors_;
  int pos_ = 0;  // index into the row buffers
  std::array<int32_t, 3> current_{}, below_{}, belowBehind_{};
};

// The palette of a mode other than None and the lookup that maps onto it.
// The quantizing modes read every pixel of `bgr888`.
struct ReductionPalette {
  TPalette palette;
  std::unique_ptr<TColorLookup> lookup;
};
ReductionPalette ChooseReductionPalette(ReductionMode mode, const QImage &bgr888, int bits);

// The two row walks from a 24-bit image into an 8-bit one. The nearest
// colour of the Monochrome, GrayScale and Netscape lookups, which keep no
// state, through one table per channel; any order will do.
void MapThroughChannelTables(ReductionMode mode, const QImage &bgr888, QImage &indexed8);
// Any lookup through an engine, in the engine's walking order.
void MapThroughEngine(TDitherEngine &engine, const QImage &bgr888, QImage &indexed8);

// Octree colour quantizer with leaves at level 8.
class TColorQuantizer {
 public:
  TColorQuantizer(int maxColors, int colorBits = 8);
  void addColor(uint8_t r, uint8_t g, uint8_t b);
  // Every pixel of a 24-bit image, row by row.
  void processImage(const QImage &bgr888);
  std::vector<std::array<uint8_t, 3>> colorTable() const;
  int leaves() const { return leaves_; }

 private:
  struct TOctreeNode {
    bool leaf = false;
    uint32_t count = 0, r = 0, g = 0, b = 0;
    int next = -1;  // next in its level's reducible list
    std::array<int, 8> children{-1, -1, -1, -1, -1, -1, -1, -1};
  };
  int newNode(int level);
  void reduce();
  void walk(int node, std::vector<std::array<uint8_t, 3>> &out) const;

  std::vector<TOctreeNode> nodes_;
  std::vector<int> free_;
  std::array<int, 8> reducible_{-1, -1, -1, -1, -1, -1, -1, -1};
  int root_ = -1;
  int leaves_ = 0;
  int maxColors_;
  int colorBits_;
};

}  // namespace qm::gif
