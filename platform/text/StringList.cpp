/*
 * Byte-string helpers in the manner of the class library's string lists. splitLines cuts at CR, LF
 * or CR LF and joinLines ends each line with CR LF, so a split then join turns every line end into
 * CR LF. Comparison folds only ASCII letters, and trim and the case mappings act on single bytes.
 */
#include "platform/text/StringList.h"

namespace qm {
namespace {

unsigned char upper(unsigned char c) { return (c >= 'a' && c <= 'z') ? c - ('a' - 'A') : c; }
unsigned char lower(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

}  // namespace

std::vector<std::string> splitLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0, i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c != '\r' && c != '\n') {
      ++i;
      continue;
    }
    lines.emplace_back(text.substr(start, i - start));
    // A CR directly followed by LF is one line end: "a\r\nb" gives "a", "b", while "a\r\rb" gives
    // "a", "", "b".
    i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2u : 1u;
    start = i;
  }
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

std::string joinLines(const std::vector<std::string> &lines) {
  std::string out;
  for (const auto &line : lines) {
    out += line;
    out += "\r\n";
  }
  return out;
}

int compareText(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const unsigned char x = upper(static_cast<unsigned char>(a[i]));
    const unsigned char y = upper(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  // After an equal common prefix the shorter text sorts first, so "ab" is below "ABC".
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

// compareText returns 0 only for equal sizes anyway; the size test just skips the scan for
// different lengths.
bool sameText(std::string_view a, std::string_view b) { return a.size() == b.size() && compareText(a, b) == 0; }

std::string upperCase(std::string_view text) {
  std::string out(text);
  for (char &c : out) c = upperCase(c);
  return out;
}

char upperCase(char c) { return static_cast<char>(upper(static_cast<unsigned char>(c))); }

std::string lowerCase(std::string_view text) {
  std::string out(text);
  for (char &c : out) c = static_cast<char>(lower(static_cast<unsigned char>(c)));
  return out;
}

std::string_view trim(std::string_view text) {
  size_t b = 0, e = text.size();
  while (b < e && static_cast<unsigned char>(text[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(text[e - 1]) <= ' ') --e;
  return text.substr(b, e - b);
}

}  // namespace qm
