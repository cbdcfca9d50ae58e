/*
 * Writes a root line, then the blocks' own lines one level down, then each anchor name, each image
 * map with its area count, and each form by index with its method, action, target when set, and
 * control count.
 */
#include "html/doc/DocumentDump.h"

#include "html/doc/DumpWriter.h"
#include "html/doc/Forms.h"
#include "html/doc/ImageMap.h"
#include "html/doc/SectionList.h"

namespace qm {

std::string dumpDocument(const TSectionList &document, DumpOptions options) {
  DumpWriter out(options);
  out.line(0, "document");
  document.dump(out, 1);
  for (const auto &anchor : document.Anchors) out.line(1, "anchor " + anchor.first);
  for (const auto &map : document.MapItems)
    out.line(1, "map " + map->MapName + " areas=" + std::to_string(map->areaCount()));
  for (size_t i = 0; i < document.Forms.size(); ++i) {
    const ThtmlForm &f = *document.Forms[i];
    out.line(1, "form " + std::to_string(i) + " method=" + f.Method + " action=" + f.Action +
                    (f.Target.empty() ? "" : " target=" + f.Target) +
                    " controls=" + std::to_string(f.controls().size()));
  }
  return out.text();
}

}  // namespace qm
