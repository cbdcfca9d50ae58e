#pragma once
// One tag's parsed attributes, and a link's URL and target.
#include <cstdint>
#include <string>
#include <vector>

#include "html/markup/Symbols.h"

namespace qm {

struct TAttribute {
  uint8_t Which = 0;  // attribute symbol
  int32_t Value = 0;  // numeric reading of the value
  std::string Text;
};

class TAttributeList {
 public:
  void clear() { items_.clear(); }
  void add(TAttribute a) { items_.push_back(std::move(a)); }
  size_t count() const { return items_.size(); }
  const TAttribute &operator[](size_t i) const { return items_.at(i); }
  // The first attribute with the symbol, or null.
  const TAttribute *find(uint8_t which) const {
    for (const TAttribute &a : items_)
      if (a.Which == which) return &a;
    return nullptr;
  }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  std::vector<TAttribute> items_;
};

struct TUrlTarget {
  std::string Url;
  std::string Target;
  // Takes only the parts that are given (non-empty).
  void assign(const std::string &url, const std::string &target) {
    if (!url.empty()) Url = url;
    if (!target.empty()) Target = target;
  }
  void clear() {
    Url.clear();
    Target.clear();
  }
};

}  // namespace qm
