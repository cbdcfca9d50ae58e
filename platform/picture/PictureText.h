#pragma once
// One line of text drawn into a bitmap inside a rectangle, placed by fixed
// integer rules so that pictures come out the same on every machine.
#include <QPoint>
#include <string_view>

#include "platform/picture/Bitmap.h"
#include "platform/picture/PictureFont.h"

namespace qm {

// Left, top, right, bottom; right and bottom are exclusive.
struct TextRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Center, Bottom };

struct TextSize {
  int cx = 0;  // advance width of the whole text
  int cy = 0;  // cell height: ascent + descent
};

// Top-left corner of a text of `size` placed in `r` (divisions truncate).
QPoint placeText(const TextRect &r, TextSize size, HAlign h, VAlign v);

TextSize measureText(const FontSpec &font, std::string_view text);

// Draws `text` (8-bit bytes, taken as they are) as one line in the font's
// colour, with no background, clipped to `r`; an empty rectangle draws
// nothing. Bitmaps with a colour table keep their table: new pixels take the
// nearest entry.
void drawText(TBitmap &bitmap, const FontSpec &font, const TextRect &r, std::string_view text, HAlign h, VAlign v);

}  // namespace qm
