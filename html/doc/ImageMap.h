#pragma once
// A client-side image map: areas tested in the order added. Points are
// tested against each shape directly, so an area costs its coordinates'
// count whatever their values.
#include <memory>
#include <string>
#include <vector>

#include "html/markup/Attributes.h"

namespace qm {

class TMapItem {
 public:
  std::string MapName;

  // From one AREA tag; an area with too few coordinates is dropped.
  void addArea(const TAttributeList &attributes);
  // The link of the first area holding the point; null when that area has
  // no link or no area holds it.
  std::unique_ptr<TUrlTarget> getURL(int x, int y) const;
  size_t areaCount() const { return areas_.size(); }

 private:
  enum class Shape { Rect, Circle, Poly };
  struct Area {
    std::string href;
    std::string target;
    Shape shape = Shape::Rect;
    std::vector<int> coords;  // clamped; the polygon's x, y pairs
    bool contains(int x, int y) const;
  };
  std::vector<Area> areas_;
};

}  // namespace qm
