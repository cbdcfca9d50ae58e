/*
 * Word and field helpers over byte strings that tell delimiters from word bytes by CharSet
 * membership. Positions count from 1, and 0 means no word. nthWord builds on nthWordStart, and
 * nextField advances a position held by the caller, so repeated calls walk the fields in turn.
 */
#include "platform/text/Words.h"

namespace qm {

std::string replaceAll(std::string_view s, std::string_view find, std::string_view replacement) {
  if (find.empty()) return std::string(s);
  std::string out;
  size_t from = 0;
  // Searching on from the end of the last match keeps matches apart: replacing "aa" with "b" in
  // "aaa" gives "ba".
  for (size_t at = s.find(find); at != std::string_view::npos; at = s.find(find, from)) {
    out.append(s.substr(from, at - from));
    out.append(replacement);
    from = at + find.size();
  }
  out.append(s.substr(from));
  return out;
}

int countWords(std::string_view s, const CharSet &delimiters) {
  int count = 0;
  bool inWord = false;
  for (char c : s) {
    const bool delim = delimiters.contains(c);
    if (!delim && !inWord) ++count;
    inWord = !delim;
  }
  return count;
}

int nthWordStart(int n, std::string_view s, const CharSet &delimiters) {
  if (n <= 0) return 0;
  int count = 0;
  bool inWord = false;
  for (size_t i = 0; i < s.size(); ++i) {
    const bool delim = delimiters.contains(s[i]);
    // A word starts at a non-delimiter after a delimiter or the start; with {' '}, word 2 of " ab
    // cd" starts at 5.
    if (!delim && !inWord && ++count == n) return int(i) + 1;
    inWord = !delim;
  }
  return 0;
}

std::string nthWord(int n, std::string_view s, const CharSet &delimiters) {
  const int start = nthWordStart(n, s, delimiters);
  if (start == 0) return {};
  size_t end = size_t(start) - 1;
  while (end < s.size() && !delimiters.contains(s[end])) ++end;
  return std::string(s.substr(size_t(start) - 1, end - (size_t(start) - 1)));
}

std::string nextField(std::string_view s, int &pos, const CharSet &delimiters) {
  if (pos < 1) pos = 1;
  const size_t from = size_t(pos) - 1;
  if (from >= s.size()) {
    pos = int(s.size()) + 1;
    return {};
  }
  size_t end = from;
  while (end < s.size() && !delimiters.contains(s[end])) ++end;
  // "a,b" from pos 1 returns "a" and sets pos to 3, past the comma; a field ending the text sets
  // pos to size + 1.
  pos = int(end) + (end < s.size() ? 2 : 1);
  return std::string(s.substr(from, end - from));
}

}  // namespace qm
