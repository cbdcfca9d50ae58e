#pragma once
#include <string>
#include <string_view>

namespace qm {

// A copy of `text` in which every blank, apostrophe, comma and period is an
// underscore, for naming menu items after display names.
inline std::string MakeIdentifier(std::string_view text) {
  std::string out(text);
  for (char &c : out)
    if (c == ' ' || c == '\'' || c == ',' || c == '.') c = '_';
  return out;
}

}  // namespace qm
