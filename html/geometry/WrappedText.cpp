/*
 * Splits the text into words at every byte up to the blank and fills lines greedily, measuring
 * each candidate line through widthOf.
 */
#include "html/geometry/WrappedText.h"

namespace qm {

std::vector<std::string> wrapWords(std::string_view text, int width, int maxLines,
                                   const std::function<int(std::string_view)> &widthOf) {
  std::vector<std::string> lines;
  if (maxLines <= 0) return lines;
  std::string line;
  size_t at = 0;
  while (true) {
    while (at < text.size() && static_cast<unsigned char>(text[at]) <= ' ') ++at;
    if (at >= text.size()) break;
    size_t end = at;
    while (end < text.size() && static_cast<unsigned char>(text[end]) > ' ') ++end;
    const std::string_view word = text.substr(at, end - at);
    at = end;
    // An empty line always takes the next word, so a word wider than the box still gets a line of
    // its own.
    if (line.empty()) {
      line = word;
      continue;
    }
    std::string longer = line + ' ';
    longer += word;
    if (widthOf(longer) <= width) {
      line = std::move(longer);
      continue;
    }
    lines.push_back(std::move(line));
    // Once maxLines lines are out, the words left are dropped.
    if (int(lines.size()) == maxLines) return lines;
    line = word;
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

}  // namespace qm
