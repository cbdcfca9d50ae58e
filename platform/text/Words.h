#pragma once
// Cutting text into words at a set of delimiter bytes. Positions count from 1.
#include <bitset>
#include <initializer_list>
#include <string>
#include <string_view>

namespace qm {

class CharSet {
 public:
  CharSet() = default;
  CharSet(std::initializer_list<char> chars) {
    for (char c : chars) bits_.set(static_cast<unsigned char>(c));
  }
  bool contains(char c) const { return bits_.test(static_cast<unsigned char>(c)); }

 private:
  std::bitset<256> bits_;
};

// Every occurrence of `find`, scanned left to right without overlap and
// without rescanning replacements; an empty `find` leaves `s` as it is.
std::string replaceAll(std::string_view s, std::string_view find, std::string_view replacement);

// The number of maximal runs of non-delimiters.
int countWords(std::string_view s, const CharSet &delimiters);
// Position of the n-th word's first byte, 0 when there are fewer words.
int nthWordStart(int n, std::string_view s, const CharSet &delimiters);
// The n-th word, empty when there is none.
std::string nthWord(int n, std::string_view s, const CharSet &delimiters);
// The bytes from `pos` up to the next delimiter or the end; `pos` moves past
// that delimiter, or to the end + 1.
std::string nextField(std::string_view s, int &pos, const CharSet &delimiters);

}  // namespace qm
