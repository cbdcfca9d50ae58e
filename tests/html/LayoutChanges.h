#pragma once
// Changes after which a document laid out before must be laid out and
// drawn as if it were new: each with the picture setting it starts from.
#include <functional>
#include <vector>

#include "html/doc/SectionList.h"

namespace qm::test {

struct LayoutChange {
  const char *what;
  bool showImages;  // before the change
  std::function<void(TSectionList &)> apply;
};

inline std::vector<LayoutChange> layoutChanges() {
  return {
      {"width only", true, [](TSectionList &) {}},
      {"font size", true,
       [](TSectionList &d) { d.SetDefaults("Times New Roman", "Courier New", 0xFFFFFF, 0xFF0000, 0, 16); }},
      {"font names", true,
       [](TSectionList &d) { d.SetDefaults("Arial", "Times New Roman", 0xFFFFFF, 0xFF0000, 0, 12); }},
      {"pictures shown", false, [](TSectionList &d) { d.ShowImages = true; }},
  };
}

}  // namespace qm::test
