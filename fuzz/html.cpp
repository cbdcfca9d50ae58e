// The HTML tokenizer (all sources, include commands, colour values, image
// map areas, link names) and the viewer's picture sniffing and stream
// loading on arbitrary bytes: the parse error is fine, crashes, hangs and
// unbounded allocations are not.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "html/doc/HtmlErrors.h"
#include "html/parse/HtmlTokenizer.h"
#include "html/doc/ImageMap.h"
#include "html/images/PictureLoading.h"
#include "html/images/UrlNames.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  const uint8_t mode = data[0];
  const std::string text(reinterpret_cast<const char *>(data + 1), size - 1);
  qm::HtmlTokenizer t;
  int includes = 0;
  if (mode & 1)
    t.OnInclude = [&](const std::string &, const std::vector<std::string> &params) {
      return ++includes < 4 ? text.substr(0, 64 + params.size()) : std::string();
    };
  qm::TMapItem map;
  try {
    if (mode & 2) {
      std::vector<std::string> lines;
      size_t start = 0;
      for (size_t i = 0; i <= text.size(); ++i)
        if (i == text.size() || text[i] == '\n') {
          lines.push_back(text.substr(start, i - start));
          start = i + 1;
        }
      t.setStrings(lines);
    } else {
      t.setBuffer(text);
    }
    for (size_t n = 0; n < 4 * size + 16; ++n) {
      const qm::Symbol s = t.next();
      if (s == qm::EofSy) break;
      if (s == qm::AreaSy) map.addArea(t.Attributes);
      for (const qm::TAttribute &a : t.Attributes) {
        qm::TColor c;
        qm::parseColor(a.Text, c);
        qm::htmlToDos(a.Text);
      }
    }
    map.getURL(5, 5);
  } catch (const qm::EParseError &) {
  }
  const std::span<const uint8_t> bytes(data + 1, size - 1);
  qm::gifTransparentColor(bytes);
  qm::pngTransparentColor(bytes);
  if (mode & 4) {
    qm::loadGifPicture(bytes, qm::Transparency::LeftBottom);
    qm::loadPictureStream(bytes, qm::Transparency::LeftBottom);
  }
  return 0;
}
