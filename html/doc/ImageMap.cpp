#include "html/doc/ImageMap.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstdint>

#include "html/markup/Symbols.h"
#include "platform/text/StringList.h"

namespace qm {

namespace {

constexpr size_t kMaxCoords = 201;
constexpr size_t kMaxPiece = 20;
// Far beyond any picture, and small enough that squares and cross products
// of differences stay inside 64 bits.
constexpr int kMaxCoordinate = 1 << 28;

int pieceValue(std::string piece) {
  while (!piece.empty() && static_cast<unsigned char>(piece.back()) <= 32) piece.pop_back();
  size_t b = 0;
  while (b < piece.size() && piece[b] == ' ') ++b;
  int value = 0;
  const char *first = piece.data() + b, *last = piece.data() + piece.size();
  if (first != last && *first == '+') ++first;
  auto [ptr, ec] = std::from_chars(first, last, value);
  if (ec != std::errc() || ptr != last) return 0;
  return value;
}

std::vector<int> coordinates(const std::string &text) {
  std::vector<int> out;
  size_t pos = 0;
  while (pos <= text.size() && out.size() < kMaxCoords) {
    size_t comma = text.find(',', pos);
    if (comma == std::string::npos) comma = text.size();
    out.push_back(
        std::clamp(pieceValue(text.substr(pos, std::min(comma - pos, kMaxPiece))), -kMaxCoordinate, kMaxCoordinate));
    pos = comma + 1;
  }
  return out;
}

}  // namespace

// Rectangle (left, top, right, bottom): both edges included; reversed
// edges hold nothing. Circle (x, y, r): the disc inscribed in the square
// from x - r to x + r + 1, pixels counted by their centres. Polygon: the
// winding rule, a pixel counted by its top-left corner, with edges that
// rise or fall taken half-open, so adjoining polygons share no pixel.
bool TMapItem::Area::contains(int px, int py) const {
  const std::vector<int> &c = coords;
  const int64_t x = std::clamp(px, -2 * kMaxCoordinate, 2 * kMaxCoordinate);
  const int64_t y = std::clamp(py, -2 * kMaxCoordinate, 2 * kMaxCoordinate);
  switch (shape) {
    case Shape::Rect: return x >= c[0] && x <= c[2] && y >= c[1] && y <= c[3];
    case Shape::Circle: {
      const int64_t dx = x - c[0], dy = y - c[1], d = 2 * int64_t(c[2]) + 1;
      if (c[2] < 0 || std::max(std::abs(dx), std::abs(dy)) > c[2]) return false;
      return 4 * (dx * dx + dy * dy) <= d * d;
    }
    case Shape::Poly: {
      const size_t n = c.size() / 2;
      int winding = 0;
      for (size_t i = 0; i < n; ++i) {
        const size_t j = (i + 1) % n;
        const int64_t x1 = c[2 * i], y1 = c[2 * i + 1], x2 = c[2 * j], y2 = c[2 * j + 1];
        const int64_t side = (x2 - x1) * (y - y1) - (x - x1) * (y2 - y1);
        if (y1 <= y) {
          if (y2 > y && side > 0) ++winding;
        } else if (y2 <= y && side < 0) {
          --winding;
        }
      }
      return winding != 0;
    }
  }
  return false;
}

void TMapItem::addArea(const TAttributeList &attributes) {
  Area area;
  std::vector<int> c;
  for (const TAttribute &a : attributes) {
    switch (a.Which) {
      case HrefSy: area.href = a.Text; break;
      case NoHrefSy: area.href.clear(); break;
      case TargetSy: area.target = a.Text; break;
      case ShapeSy: {
        const std::string s = lowerCase(std::string_view(a.Text).substr(0, 4));
        area.shape = s == "circ" ? Shape::Circle : s == "poly" ? Shape::Poly : Shape::Rect;
        break;
      }
      case CoordsSy: c = coordinates(a.Text); break;
      default: break;
    }
  }
  const size_t needed = area.shape == Shape::Rect ? 4 : area.shape == Shape::Circle ? 3 : 6;
  if (c.size() < needed) return;
  if (area.shape == Shape::Poly) c.resize(c.size() / 2 * 2);
  else c.resize(needed);
  area.coords = std::move(c);
  areas_.push_back(std::move(area));
}

std::unique_ptr<TUrlTarget> TMapItem::getURL(int x, int y) const {
  for (const Area &a : areas_) {
    if (!a.contains(x, y)) continue;
    if (a.href.empty()) return nullptr;
    auto t = std::make_unique<TUrlTarget>();
    t->Url = a.href;
    t->Target = a.target;
    return t;
  }
  return nullptr;
}

}  // namespace qm
