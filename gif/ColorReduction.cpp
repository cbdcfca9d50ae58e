/*
 * Turns a 24-bit bitmap into an 8-bit palette bitmap. ChooseReductionPalette builds the palette
 * for a mode, either fixed, grey, a 6x6x6 cube or octree-quantized from the image, and pairs it
 * with a lookup that maps an RGB triple to a palette index and that entry's colour.
 * ConvertToPaletteBitmap then fills the indexed image in one of three ways: per-channel tables, a
 * plain engine, or a Floyd-Steinberg engine that carries each pixel's error onward. The engines
 * walk rows in serpentine order, and nextRow must run between rows because it reverses the
 * direction and resets the column.
 */
#include "gif/ColorReduction.h"

#include <algorithm>
#include <cstdlib>

#include "gif/GIFException.h"

namespace qm::gif {

namespace {
constexpr uint32_t kStock[20] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080,
                                 0xC0C0C0, 0xC0DCC0, 0xA6CAF0, 0xFFFBF0, 0xA0A0A4, 0x808080, 0xFF0000,
                                 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

// Splits a 0xRRGGBB value into its three channels, so 0x808000 gives red 128, green 128 and blue
// 0.
QRgb rgbOf(uint32_t hex) { return qRgb(int(hex >> 16), int((hex >> 8) & 0xFF), int(hex & 0xFF)); }

TPalette greys(std::initializer_list<int> levels) {
  TPalette p;
  for (int v : levels) p.append(qRgb(v, v, v));
  return p;
}
}  // namespace

// Entry r*36+g*6+b holds levels r, g and b times 51. For example, index 215 is (255,255,255). The
// Netscape lookup and table mapping compute the same index.
TPalette CubePalette() {
  TPalette p;
  p.reserve(216);
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b) p.append(qRgb(r * 51, g * 51, b * 51));
  return p;
}

TPalette StockPalette() {
  TPalette p;
  for (uint32_t c : kStock) p.append(rgbOf(c));
  return p;
}

// Gives 10 + 216 + 20 + 10 = 256 entries. The twenty greys run from (1*255)/21 = 12 to (20*255)/21
// = 242, so pure black and white come only from the stock and cube entries.
TPalette HalftonePalette() {
  TPalette p;
  for (int i = 0; i < 10; ++i) p.append(rgbOf(kStock[i]));
  p.append(CubePalette());
  for (int i = 0; i < 20; ++i) {
    const int v = (i + 1) * 255 / 21;
    p.append(qRgb(v, v, v));
  }
  for (int i = 10; i < 20; ++i) p.append(rgbOf(kStock[i]));
  return p;
}

LookupResult TMonochromeLookup::lookup(int r, int g, int b) {
  // The weights sum to 256, so the sum is 256 times a grey level. Grey 128 gives 32768 and maps to
  // white; grey 127 gives 32512 and maps to black.
  if (77 * r + 150 * g + 29 * b >= 32513) return {1, 255, 255, 255};
  return {0, 0, 0, 0};
}

LookupResult TGrayScaleLookup::lookup(int r, int g, int b) {
  // The weighted sum shifted right by 8 is a 0-255 level, which is both the index and the colour,
  // matching the 256-entry grey palette.
  const int i = (77 * r + 150 * g + 29 * b) >> 8;
  return {i, uint8_t(i), uint8_t(i), uint8_t(i)};
}

LookupResult TNetscapeColorLookup::lookup(int r, int g, int b) {
  // Deliberately not nearest: 26 still maps to level 0.
  const int lr = (r + 3) / 51, lg = (g + 3) / 51, lb = (b + 3) / 51;
  // For example, 48 gives (48+3)/51 = 1 and 255 gives 5, so the index stays in 0-215.
  return {lr * 36 + lg * 6 + lb, uint8_t(lr * 51), uint8_t(lg * 51), uint8_t(lb * 51)};
}

// Reads at most 256 palette entries. Each cell starts at -1 and caches a palette index.
TFastColorLookup::TFastColorLookup(const TPalette &palette) : cells_(32768, int16_t(-1)) {
  const int n = std::min<int>(int(palette.size()), 256);
  for (int i = 0; i < n; ++i) {
    const QRgb c = palette[i];
    palette_.push_back({uint8_t(qRed(c)), uint8_t(qGreen(c)), uint8_t(qBlue(c))});
    int16_t &cell = cells_[size_t(cellOf(qRed(c), qGreen(c), qBlue(c)))];
    // When several entries share a cell, the first one keeps it, so an exact palette colour may
    // still map to an earlier entry in its cell.
    if (cell == -1) cell = int16_t(i);
  }
}

LookupResult TFastColorLookup::lookup(int r, int g, int b) {
  int16_t &cell = cells_[size_t(cellOf(r, g, b))];
  // On the first miss for a cell, this scans for the smallest sum of channel differences and
  // caches the result. Every later colour in that cell gets the cached entry without a new search,
  // even where another entry would be nearer.
  if (cell == -1) {
    // The start value exceeds any possible distance, whose maximum is 3*255 = 765.
    int best = 196608, bestIndex = 0;
    for (size_t i = 0; i < palette_.size(); ++i) {
      const auto &e = palette_[i];
      const int d = std::abs(e[0] - r) + std::abs(e[1] - g) + std::abs(e[2] - b);
      if (d < best) {
        best = d;
        bestIndex = int(i);
      }
    }
    cell = int16_t(bestIndex);
  }
  const auto &e = palette_[size_t(cell)];
  return {cell, e[0], e[1], e[2]};
}

// Every mapped pixel moves the column one step in the current direction. MapThroughEngine stops a
// row once the column leaves 0..width-1.
LookupResult TDitherEngine::lookupAndAdvance(int r, int g, int b) {
  const LookupResult res = lookup_.lookup(r, g, b);
  column_ += direction_;
  return res;
}

int TDitherEngine::mapPixel(int r, int g, int b) { return lookupAndAdvance(r, g, b).index; }

void TDitherEngine::nextRow() {
  direction_ = -direction_;
  // Reverses direction, so the next row starts at the opposite end from where this one finished.
  column_ = direction_ > 0 ? 0 : width_ - 1;
}

TFloydSteinbergEngine::TFloydSteinbergEngine(int width, TColorLookup &lookup) : TDitherEngine(width, lookup) {
  // Each channel keeps one row of error plus one padding slot at each end. Column x lives at slot
  // x+1, so reads ahead at either edge stay in range.
  for (auto &e : errors_) e.assign(size_t(width) + 2, 0);
}

int TFloydSteinbergEngine::mapPixel(int r, int g, int b) {
  const int in[3] = {r, g, b};
  int v[3];
  for (int c = 0; c < 3; ++c) {
    // The slot ahead still holds the previous row's error for this column. current_ adds the 7/16
    // share from the pixel just mapped, and +8 rounds the division by 16. For example, an error of
    // 16 adds 7 to the next pixel.
    const int32_t ahead = errors_[size_t(c)][size_t(pos_ + direction_)];
    v[c] = std::clamp(in[c] + (ahead + current_[size_t(c)] + 8) / 16, 0, 255);
  }
  const LookupResult res = lookupAndAdvance(v[0], v[1], v[2]);
  const int chosen[3] = {res.r, res.g, res.b};
  for (size_t c = 0; c < 3; ++c) {
    const int32_t e = v[c] - chosen[c];
    // Writes into the slot just read, finishing the 3/16 + 5/16 + 1/16 shares for the row below.
    // The running sums below_ and belowBehind_ carry the parts not yet complete.
    errors_[c][size_t(pos_)] = belowBehind_[c] + 3 * e;
    belowBehind_[c] = below_[c] + 5 * e;
    below_[c] = e;
    current_[c] = 7 * e;
  }
  pos_ += direction_;
  return res.index;
}

void TFloydSteinbergEngine::nextRow() {
  for (size_t c = 0; c < 3; ++c) {
    // Flushes the last pending share into the current slot. It then clears the running sums so no
    // error crosses from one row end into the next row's start.
    errors_[c][size_t(pos_)] = belowBehind_[c];
    current_[c] = below_[c] = belowBehind_[c] = 0;
  }
  TDitherEngine::nextRow();
  // Sets pos_ to the padding-adjusted slot for column 0 or column width-1.
  pos_ = direction_ > 0 ? 0 : width_ + 1;
}

TColorQuantizer::TColorQuantizer(int maxColors, int colorBits) : maxColors_(maxColors), colorBits_(colorBits) {}

// Reuses slots freed by reduce before growing nodes_. Nodes below colorBits_ are pushed onto their
// level's reducible list, and nodes at that depth are counted as leaves.
int TColorQuantizer::newNode(int level) {
  int i;
  if (!free_.empty()) {
    i = free_.back();
    free_.pop_back();
    nodes_[size_t(i)] = TOctreeNode{};
  } else {
    i = int(nodes_.size());
    nodes_.emplace_back();
  }
  if (level >= colorBits_) {
    nodes_[size_t(i)].leaf = true;
    ++leaves_;
  } else {
    nodes_[size_t(i)].next = reducible_[size_t(level)];
    reducible_[size_t(level)] = i;
  }
  return i;
}

void TColorQuantizer::addColor(uint8_t r, uint8_t g, uint8_t b) {
  if (root_ < 0) root_ = newNode(0);
  int node = root_;
  for (int level = 0;; ++level) {
    TOctreeNode &n = nodes_[size_t(node)];
    if (n.leaf) {
      ++n.count;
      n.r += r;
      n.g += g;
      n.b += b;
      return;
    }
    // Takes bit 7-level of each channel. At level 0, r=200, g=100, b=255 gives child (1*4)+(0*2)+1
    // = 5.
    const int m = 0x80 >> level, s = 7 - level;
    const int idx = ((r & m) >> s) * 4 + ((g & m) >> s) * 2 + ((b & m) >> s);
    int child = n.children[size_t(idx)];
    if (child < 0) {
      child = newNode(level + 1);
      nodes_[size_t(node)].children[size_t(idx)] = child;
    }
    node = child;
  }
}

void TColorQuantizer::reduce() {
  int level = 7;
  while (level > 0 && reducible_[size_t(level)] < 0) --level;
  const int node = reducible_[size_t(level)];
  if (node < 0) return;
  reducible_[size_t(level)] = nodes_[size_t(node)].next;
  int children = 0;
  for (int &c : nodes_[size_t(node)].children) {
    if (c < 0) continue;
    const TOctreeNode child = nodes_[size_t(c)];
    TOctreeNode &n = nodes_[size_t(node)];
    n.count += child.count;
    n.r += child.r;
    n.g += child.g;
    n.b += child.b;
    free_.push_back(c);
    c = -1;
    ++children;
  }
  nodes_[size_t(node)].leaf = true;
  // Merging k children into one new leaf changes the leaf count by 1-k.
  leaves_ += 1 - children;
}

void TColorQuantizer::processImage(const QImage &bgr888) {
  for (int y = 0; y < bgr888.height(); ++y) {
    const uint8_t *p = bgr888.constScanLine(y);
    for (int x = 0; x < bgr888.width(); ++x, p += 3) {
      // Reducing after every pixel keeps the leaf count at or below maxColors_ throughout.
      addColor(p[2], p[1], p[0]);
      while (leaves_ > maxColors_) reduce();
    }
  }
}

void TColorQuantizer::walk(int node, std::vector<std::array<uint8_t, 3>> &out) const {
  const TOctreeNode &n = nodes_[size_t(node)];
  if (n.leaf) {
    // A leaf that never received a colour, such as a freshly reduced node with no counted
    // children, yields black.
    if (n.count == 0) out.push_back({0, 0, 0});
    else out.push_back({uint8_t(n.r / n.count), uint8_t(n.g / n.count), uint8_t(n.b / n.count)});
    return;
  }
  for (int c : n.children)
    if (c >= 0) walk(c, out);
}

std::vector<std::array<uint8_t, 3>> TColorQuantizer::colorTable() const {
  std::vector<std::array<uint8_t, 3>> out;
  if (root_ >= 0) walk(root_, out);
  return out;
}

namespace {

// Entries beyond the colours found are black.
TPalette quantized(const QImage &src, int colors) {
  TColorQuantizer q(colors);
  q.processImage(src);
  const auto table = q.colorTable();
  TPalette p;
  // The palette always has exactly `colors` entries. The octree may produce fewer, and the rest
  // are padded with black.
  for (int i = 0; i < colors; ++i) {
    if (size_t(i) < table.size()) p.append(qRgb(table[size_t(i)][0], table[size_t(i)][1], table[size_t(i)][2]));
    else p.append(qRgb(0, 0, 0));
  }
  return p;
}

}  // namespace

ReductionPalette ChooseReductionPalette(ReductionMode mode, const QImage &bgr888, int bits) {
  ReductionPalette chosen;
  TPalette &palette = chosen.palette;
  switch (mode) {
    case ReductionMode::None: break;
    case ReductionMode::Stock: palette = StockPalette(); break;
    case ReductionMode::Halftone: palette = HalftonePalette(); break;
    case ReductionMode::FourGrays: palette = greys({0, 128, 192, 255}); break;
    case ReductionMode::Monochrome:
      palette = greys({0, 255});
      chosen.lookup = std::make_unique<TMonochromeLookup>();
      break;
    case ReductionMode::GrayScale:
      for (int i = 0; i < 256; ++i) palette.append(qRgb(i, i, i));
      chosen.lookup = std::make_unique<TGrayScaleLookup>();
      break;
    case ReductionMode::Netscape:
      palette = CubePalette();
      chosen.lookup = std::make_unique<TNetscapeColorLookup>();
      break;
    case ReductionMode::Quantize: palette = quantized(bgr888, 1 << bits); break;
    case ReductionMode::QuantizeWithStock: {
      const TPalette stock = StockPalette();
      // 10 stock + 236 quantized + 10 stock = 256 entries.
      palette = stock.mid(0, 10);
      palette.append(quantized(bgr888, 236));
      palette.append(stock.mid(10));
      break;
    }
  }
  // Every mode without a lookup of its own, including None, searches its palette through the
  // cached nearest lookup.
  if (!chosen.lookup) chosen.lookup = std::make_unique<TFastColorLookup>(palette);
  return chosen;
}

// Handles only the Monochrome, GrayScale and Netscape modes. The tables precompute each channel's
// share: cube offsets for Netscape, and luminance weights otherwise, which are then shifted for
// grey or thresholded to 0/1 for monochrome.
void MapThroughChannelTables(ReductionMode mode, const QImage &bgr888, QImage &indexed8) {
  std::array<uint16_t, 256> lr{}, lg{}, lb{};
  for (int v = 0; v < 256; ++v) {
    if (mode == ReductionMode::Netscape) {
      lr[size_t(v)] = uint16_t((v + 3) / 51 * 36);
      lg[size_t(v)] = uint16_t((v + 3) / 51 * 6);
      lb[size_t(v)] = uint16_t((v + 3) / 51);
    } else {
      lr[size_t(v)] = uint16_t(77 * v);
      lg[size_t(v)] = uint16_t(150 * v);
      lb[size_t(v)] = uint16_t(29 * v);
    }
  }
  const int w = bgr888.width();
  for (int y = 0; y < bgr888.height(); ++y) {
    const uint8_t *p = bgr888.constScanLine(y);
    uint8_t *dst = indexed8.scanLine(y);
    if (mode == ReductionMode::Netscape)
      for (int x = 0; x < w; ++x, p += 3) dst[x] = uint8_t(lr[p[2]] + lg[p[1]] + lb[p[0]]);
    else if (mode == ReductionMode::GrayScale)
      for (int x = 0; x < w; ++x, p += 3) dst[x] = uint8_t((lr[p[2]] + lg[p[1]] + lb[p[0]]) >> 8);
    else
      for (int x = 0; x < w; ++x, p += 3) dst[x] = lr[p[2]] + lg[p[1]] + lb[p[0]] >= 32513;
  }
}

void MapThroughEngine(TDitherEngine &engine, const QImage &bgr888, QImage &indexed8) {
  const int w = bgr888.width();
  for (int y = 0; y < bgr888.height(); ++y) {
    const uint8_t *in = bgr888.constScanLine(y);
    uint8_t *dst = indexed8.scanLine(y);
    // The row runs from the engine's own column in its current direction, so alternate rows are
    // filled right to left.
    for (int x = engine.column(); x >= 0 && x < w; x = engine.column()) {
      const uint8_t *p = in + size_t(x) * 3;
      dst[x] = uint8_t(engine.mapPixel(p[2], p[1], p[0]));
    }
    engine.nextRow();
  }
}

std::unique_ptr<TBitmap> ConvertToPaletteBitmap(TBitmap &source, ReductionMode mode, int dither, int bits) {
  if (uint8_t(mode) > uint8_t(ReductionMode::QuantizeWithStock) ||
      (mode != ReductionMode::None && dither != 0 && dither != 1) ||
      (mode == ReductionMode::Quantize && (bits < 1 || bits > 8)))
    throw GIFException(msg::kBadReduction);
  // Only this branch leaves the source untouched. Every other mode converts the caller's bitmap to
  // 24 bits in place before reading it.
  if (mode == ReductionMode::None) {
    auto copy = std::make_unique<TBitmap>(source);
    copy->setPixelFormat(PixelFormat::Bit24);
    return copy;
  }
  source.setPixelFormat(PixelFormat::Bit24);
  const QImage &src = source.image();
  ReductionPalette chosen = ChooseReductionPalette(mode, src, bits);
  QImage out(src.width(), src.height(), QImage::Format_Indexed8);
  out.setColorTable(chosen.palette);
  const bool stateless =
      mode == ReductionMode::Monochrome || mode == ReductionMode::GrayScale || mode == ReductionMode::Netscape;
  // Undithered cube, grey and monochrome modes skip the lookup entirely, because their index is a
  // fixed function of the pixel.
  if (dither == 0 && stateless) {
    MapThroughChannelTables(mode, src, out);
  } else if (dither == 1) {
    TFloydSteinbergEngine engine(src.width(), *chosen.lookup);
    MapThroughEngine(engine, src, out);
  } else {
    // Undithered palette modes map each pixel independently through the lookup. The serpentine
    // walk affects only which cells fill first.
    TDitherEngine engine(src.width(), *chosen.lookup);
    MapThroughEngine(engine, src, out);
  }
  auto result = std::make_unique<TBitmap>();
  result->assign(out, PixelFormat::Bit8);
  return result;
}

}  // namespace qm::gif
