/*
 * Turns a markup colour value into a TColor. It first tries one of 16 names, then a hexadecimal
 * RRGGBB value, and stores the result as 0x00BBGGRR.
 */
#include "html/markup/ColourNames.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <string>

#include "platform/text/StringList.h"

namespace qm {

namespace {

struct NamedColor {
  std::string_view name;
  TColor color;
};

// Values are already in BBGGRR order: for example RED is 0x0000FF, not 0xFF0000.
constexpr std::array<NamedColor, 16> kColors = {{
    // clang-format off
    {"BLACK", 0x000000}, {"MAROON", 0x000080}, {"GREEN", 0x008000}, {"OLIVE", 0x008080},
    {"NAVY", 0x800000}, {"PURPLE", 0x800080}, {"TEAL", 0x808000}, {"GRAY", 0x808080},
    {"SILVER", 0xC0C0C0}, {"RED", 0x0000FF}, {"LIME", 0x00FF00}, {"YELLOW", 0x00FFFF},
    {"BLUE", 0xFF0000}, {"FUCHSIA", 0xFF00FF}, {"AQUA", 0xFFFF00}, {"WHITE", 0xFFFFFF},
    // clang-format on
}};

}  // namespace

bool parseColor(std::string_view text, TColor &color) {
  if (text.empty()) return false;
  std::string s = upperCase(text);
  // A name matches only the whole text. Every name is shorter than 10 characters, so a longer head
  // can never be equal to one.
  const std::string_view head = std::string_view(s).substr(0, 10);
  for (const NamedColor &n : kColors)
    if (n.name == head) {
      color = n.color;
      return true;
    }
  // Only the first "#" is removed, wherever it stands.
  if (const size_t hash = s.find('#'); hash != std::string::npos) s.erase(hash, 1);
  uint32_t v = 0;
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v, 16);
  // The whole text must be hex digits: "#FF80" passes, while "FF 80" or an empty text fails. Nine
  // or more digits overflow uint32 and fail.
  if (s.empty() || ec != std::errc() || ptr != s.data() + s.size()) return false;
  // Bytes are swapped and anything above 24 bits is dropped. For example "#FF8000" gives v =
  // 0xFF8000 and the colour 0x0080FF.
  color = (v & 0xFF) << 16 | (v & 0xFF00) | ((v >> 16) & 0xFF);
  return true;
}

}  // namespace qm
