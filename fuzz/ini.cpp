// The INI reader on arbitrary bytes: unchanged text must write back byte for
// byte, and a written value must read back, whatever surrounds it. A stored
// window rectangle, whatever its numbers, fits the screens. The target reads
// a bounded number of sections and keys, each lookup a pass over the file,
// so its own work stays linear in the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "fuzz/InputBudget.h"
#include "platform/settings/IniDocument.h"
#include "platform/settings/PlacementFit.h"
#include "platform/text/StringList.h"
#include "platform/text/Words.h"

namespace {

int32_t word(const std::string &text, int n) {
  return qm::parseIniInteger(qm::trim(qm::nthWord(n, text, qm::CharSet{','}))).value_or(0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const qm::fuzz::InputBudget budget(size);
  const std::string_view text(reinterpret_cast<const char *>(data), size);
  qm::IniDocument doc = qm::IniDocument::parse(text);
  if (doc.bytes() != text) std::abort();
  const std::vector<std::string> sections = doc.readSections();
  for (size_t s = 0; s < sections.size() && s < 8; ++s) {
    const std::vector<std::string> keys = doc.readSection(sections[s]);
    for (size_t k = 0; k < keys.size() && k < 8; ++k) (void)doc.readInteger(sections[s], keys[k], 0);
  }
  const QRect screens(-1280, 0, 2560, 1024);
  for (const char *key : {"NormPos", "MinMaxPos"}) {
    const std::string rect = doc.readString("[main]", key, "");
    const auto f = qm::fitPlacement(word(rect, 1), word(rect, 2), word(rect, 3), word(rect, 4), screens);
    if (!f) continue;
    const bool fits = f->width() <= screens.width() && f->height() <= screens.height() &&
                      f->left() <= screens.right() && f->left() + f->width() > screens.left() &&
                      f->top() <= screens.bottom() + 1 && f->top() + f->height() >= screens.top();
    if (!fits) std::abort();
  }
  try {
    doc.writeString("[main]", "NormPos", "1,2,3,4");
    doc.writeString("x", "k", "v");
    doc.eraseSection("x");
  } catch (const qm::EIniFileError &) {
    std::abort();
  }
  if (qm::IniDocument::parse(doc.bytes()).readString("[main]", "NormPos", "") != "1,2,3,4") std::abort();
  return 0;
}
