#pragma once
// Word wrapping of a short text into a box, as the ALT text of an image box
// is shown: words one at a time, a line ends before the word that would
// make it too wide, and a word wider than the box stands alone.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

// The lines of the text's words (blank-separated, joined by one blank) no
// wider than `width` unless a single word is; at most maxLines of them.
std::vector<std::string> wrapWords(std::string_view text, int width, int maxLines,
                                   const std::function<int(std::string_view)> &widthOf);

}  // namespace qm
