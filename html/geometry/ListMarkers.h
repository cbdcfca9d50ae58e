#pragma once
// What list items draw before their first line: the number text of an
// ordered item and the 5-pixel disc of a bulleted one.
#include <array>
#include <cstdint>
#include <string>

#include "platform/picture/Color.h"

namespace qm {

// "A"/"a" letters up to Z, "I"/"i" roman numerals up to 20, else decimal,
// followed by "." and cut to 7 characters. Numbers below 1 are decimal.
std::string listMarkerText(char style, int64_t number);

// A 5 x 5 disc, one bit per pixel (bit 4 the leftmost) for each row.
using BulletPattern = std::array<uint8_t, 5>;
inline constexpr BulletPattern kFilledBullet = {0b01110, 0b11111, 0b11111, 0b11111, 0b01110};
inline constexpr BulletPattern kHollowBullet = {0b01110, 0b10001, 0b10001, 0b10001, 0b01110};

// The fill colour of a bullet on a light background, by list level:
// red, navy, maroon, repeating.
TColor bulletColour(int level);

}  // namespace qm
