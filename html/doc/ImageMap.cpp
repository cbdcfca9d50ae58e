#include "html/doc/ImageMap.h"

#include <QPolygon>
#include <charconv>

#include "html/doc/Symbols.h"

namespace qm {

namespace {

constexpr size_t kMaxCoords = 201;
constexpr size_t kMaxPiece = 20;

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
    out.push_back(pieceValue(text.substr(pos, std::min(comma - pos, kMaxPiece))));
    pos = comma + 1;
  }
  return out;
}

std::string lowerPrefix(const std::string &s, size_t n) {
  std::string out = s.substr(0, n);
  for (char &c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

}  // namespace

void TMapItem::addArea(const TAttributeList &attributes) {
  enum { Rect, Circle, Poly } shape = Rect;
  std::string href, target;
  std::vector<int> c;
  for (const TAttribute &a : attributes) {
    switch (a.Which) {
      case HrefSy: href = a.Text; break;
      case NoHrefSy: href.clear(); break;
      case TargetSy: target = a.Text; break;
      case ShapeSy: {
        const std::string s = lowerPrefix(a.Text, 4);
        shape = s == "circ" ? Circle : s == "poly" ? Poly : Rect;
        break;
      }
      case CoordsSy: c = coordinates(a.Text); break;
      default: break;
    }
  }
  QRegion region;
  switch (shape) {
    case Rect:
      if (c.size() < 4) return;
      region = QRegion(QRect(QPoint(c[0], c[1]), QPoint(c[2], c[3])));
      break;
    case Circle:
      if (c.size() < 3) return;
      region = QRegion(c[0] - c[2], c[1] - c[2], 2 * c[2] + 1, 2 * c[2] + 1, QRegion::Ellipse);
      break;
    case Poly: {
      if (c.size() < 6) return;
      QPolygon poly;
      for (size_t i = 0; i + 1 < c.size(); i += 2) poly << QPoint(c[i], c[i + 1]);
      region = QRegion(poly, Qt::WindingFill);
      break;
    }
  }
  areas_.push_back({href, region, target});
}

std::unique_ptr<TUrlTarget> TMapItem::getURL(int x, int y) const {
  for (const Area &a : areas_) {
    if (!a.region.contains(QPoint(x, y))) continue;
    if (a.href.empty()) return nullptr;
    auto t = std::make_unique<TUrlTarget>();
    t->Url = a.href;
    t->Target = a.target;
    return t;
  }
  return nullptr;
}

}  // namespace qm
