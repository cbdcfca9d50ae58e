#pragma once
// Colour values of markup attributes.
#include <string_view>

#include "platform/picture/Color.h"

namespace qm {

// One of the 16 colour names, or an RRGGBB hexadecimal value (its first "#"
// removed), as 0x00BBGGRR; false for anything else.
bool parseColor(std::string_view text, TColor &color);

// Users of a markup colour add this before drawing with it.
inline constexpr TColor kPaletteRelative = 0x02000000;

}  // namespace qm
