/*
 * Helpers for painting text and bevelled frames with QPainter, measuring cp1252 strings through
 * their Unicode conversion, and writing lines as bytes ended by CR LF.
 */
#include "html/control/TextRoutines.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <vector>

#include "html/doc/WrappedText.h"
#include "platform/text/Ansi.h"

namespace qm {

namespace {

constexpr TColor kClWindow = 0x80000005, kClBtnShadow = 0x80000010, kClBtnHighlight = 0x80000014;
constexpr TColor kSilver = 0x00C0C0C0;

QColor drawColor(TColor c) { return pictureColor(c); }

}  // namespace

int textWidth(const QFontMetrics &metrics, std::string_view text) { return metrics.horizontalAdvance(fromAnsi(text)); }

void wrapTextInRect(QPainter &painter, const QRect &rect, std::string_view text) {
  const QFontMetrics fm = painter.fontMetrics();
  // At least 1, so the line limit never divides by zero; a 50-pixel rect with 16-pixel lines
  // allows 3 lines.
  const int lineHeight = std::max(1, fm.height());
  const std::vector<std::string> lines =
      wrapWords(text, rect.width(), rect.height() / lineHeight, [&](std::string_view s) { return textWidth(fm, s); });
  painter.save();
  painter.setClipRect(rect);
  for (size_t i = 0; i < lines.size(); ++i)
    painter.drawText(rect.left(), rect.top() + int(i) * lineHeight + fm.ascent(), fromAnsi(lines[i]));
  painter.restore();
}

TColor frameLightColor(TColor background) {
  // A background counts as white when its RGB bits are all set, or when it is kClWindow and that
  // colour now resolves to white; silver is then used so the light edge shows.
  const bool white = (background & 0xFFFFFF) == 0xFFFFFF ||
                     (background == kClWindow && (pictureColor(kClWindow).rgb() & 0xFFFFFF) == 0xFFFFFF);
  return white ? kSilver : kClBtnHighlight;
}

void raisedRect(TColor background, QPainter &painter, int x1, int y1, int x2, int y2, bool raised) {
  const QColor light = drawColor(frameLightColor(background)), dark = drawColor(kClBtnShadow);
  painter.save();
  // Raised puts the light colour on the left and top and the shadow on the right and bottom;
  // sunken swaps them.
  painter.setPen(raised ? light : dark);
  painter.drawLine(x1, y2, x1, y1);
  painter.drawLine(x1, y1, x2, y1);
  painter.setPen(raised ? dark : light);
  painter.drawLine(x2, y1, x2, y2);
  painter.drawLine(x2, y2, x1, y2);
  painter.restore();
}

void writeLine(ByteWriter &out, std::string_view text) {
  // Bytes go out as they are, with no conversion.
  for (char c : text) out.u8(static_cast<uint8_t>(c));
  out.u8('\r');
  out.u8('\n');
}

}  // namespace qm
