#pragma once
// Small text and drawing helpers of the viewer.
#include <QRect>
#include <string>
#include <string_view>

#include "platform/io/ByteStream.h"
#include "platform/picture/Color.h"

class QFontMetrics;
class QPainter;

namespace qm {

// Width in pixels of the characters in the painter's font.
int textWidth(const QFontMetrics &metrics, std::string_view text);

// The ALT text of an image box: word-wrapped into the rectangle, each line
// clipped to it; lines that would pass the bottom are not drawn.
void wrapTextInRect(QPainter &painter, const QRect &rect, std::string_view text);

// The light edge colour of frames on a document background.
TColor frameLightColor(TColor background);
// Left and top edges from (x1, y2) up to (x2, y1), then right and bottom back.
void raisedRect(TColor background, QPainter &painter, int x1, int y1, int x2, int y2, bool raised);

void writeLine(ByteWriter &out, std::string_view text);

}  // namespace qm
