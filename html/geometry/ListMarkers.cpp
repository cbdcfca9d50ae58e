/*
 * Turns a list style and item number into marker text, and picks bullet colours by nesting level.
 */
#include "html/geometry/ListMarkers.h"

#include <algorithm>
#include <array>

#include "platform/text/StringList.h"

namespace qm {

namespace {

constexpr size_t kMaxMarker = 7;

constexpr std::array<const char *, 21> kRoman = {"",    "I",    "II",  "III",  "IV",    "V",   "VI",
                                                 "VII", "VIII", "IX",  "X",    "XI",    "XII", "XIII",
                                                 "XIV", "XV",   "XVI", "XVII", "XVIII", "XIX", "XX"};

}  // namespace

std::string listMarkerText(char style, int64_t number) {
  std::string text;
  if (number < 1) {
    text = std::to_string(number);
  } else if (style == 'A' || style == 'a') {
    // Letters stop at the 26th: number 30 with style 'a' gives "z.".
    text.assign(1, static_cast<char>(style + std::min<int64_t>(number - 1, 25)));
  } else if (style == 'I' || style == 'i') {
    // Numbers above 20 all show as XX, or xx for style 'i'.
    text = kRoman[size_t(std::min<int64_t>(number, 20))];
    if (style == 'i') text = lowerCase(text);
  } else {
    text = std::to_string(number);
  }
  text += '.';
  // Long markers are cut to kMaxMarker characters, so a long number loses its tail and its dot.
  return text.substr(0, kMaxMarker);
}

TColor bulletColour(int level) {
  constexpr std::array<TColor, 3> kByLevel = {0x0000FF, 0x800000, 0x000080};
  // The double modulo keeps negative levels in range: level -1 gives index 2.
  return kByLevel[size_t((level % 3 + 3) % 3)];
}

}  // namespace qm
