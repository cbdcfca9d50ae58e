#pragma once
// Fonts for text drawn into object pictures. Pictures must not depend on the
// screen, so sizes become pixels at a fixed 96 pixels per inch, and glyphs are
// drawn hinted, without antialiasing and without kerning.
#include <QFont>
#include <cstdint>
#include <string>

#include "platform/picture/Color.h"

namespace qm {

// A font as drawing code asks for it: an 8-bit family name, a size, a colour
// and the three style flags.
struct FontSpec {
  // Empty: the dialog font's family.
  std::string name;
  // Above 0: points. Below 0: the character cell's height in pixels.
  // 0: no size (the dialog font's size is used).
  int32_t size = 0;
  TColor color = 0;
  bool bold = false;
  bool italic = false;
  bool underline = false;

  friend bool operator==(const FontSpec &, const FontSpec &) = default;
};

// Stands in for a font without a name or a size.
inline constexpr char kDialogFontName[] = "MS Sans Serif";
inline constexpr int32_t kDialogFontPoints = 8;
inline constexpr int kMaxFontPixels = 1000;

// a * b / c in 64 bits, rounded half away from zero; c must not be 0.
int64_t mulDiv(int64_t a, int64_t b, int64_t c);

// Points at 96 pixels per inch, rounded half away from zero (8 -> 11, 10 -> 13).
int pointsToPixels(int32_t points);

// The font's em size in pixels, between 1 and kMaxFontPixels.
int fontPixelSize(const FontSpec &spec);

// The QFont that draws `spec` into pictures (its colour is not part of it).
QFont pictureFont(const FontSpec &spec);

}  // namespace qm
