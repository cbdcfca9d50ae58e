/*
 * Text is converted from 8-bit bytes, measured with the metrics of the picture font, placed by
 * integer rules in placeText and drawn with antialiasing off through a painter clipped to the
 * rectangle. Bitmaps with 1-bit or 8-bit indexed formats are drawn on a 32-bit copy and converted
 * back with their own colour table.
 */
#include "platform/picture/PictureText.h"

#include <QFontMetrics>
#include <QPainter>

#include "platform/text/Ansi.h"

namespace qm {
namespace {

TextSize measure(const QFontMetrics &fm, const QString &text) {
  // The height leaves out the line's leading, matching TextSize.cy.
  return {fm.horizontalAdvance(text), fm.ascent() + fm.descent()};
}

void paint(QImage &image, const QFont &font, const QColor &color, const TextRect &r, const QString &text, HAlign h,
           VAlign v) {
  QPainter p(&image);
  p.setRenderHint(QPainter::TextAntialiasing, false);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setFont(font);
  p.setPen(color);
  p.setClipRect(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top));
  const QFontMetrics fm = p.fontMetrics();
  const QPoint at = placeText(r, measure(fm, text), h, v);
  // drawText takes the baseline, so the ascent is added to the top from placeText.
  p.drawText(QPoint(at.x(), at.y() + fm.ascent()), text);
}

}  // namespace

QPoint placeText(const TextRect &r, TextSize size, HAlign h, VAlign v) {
  int x = r.left;
  // Example: left 0, right 11, width 4 gives (0 + 11 - 4) / 2 = 3.
  if (h == HAlign::Center) x = (r.left + r.right - size.cx) / 2;
  if (h == HAlign::Right) x = r.right - size.cx;
  int y = r.top;
  // Both halves truncate separately: top 0, bottom 11, height 5 gives 0 + 5 - 2 = 3.
  if (v == VAlign::Center) y = r.top + (r.bottom - r.top) / 2 - size.cy / 2;
  if (v == VAlign::Bottom) y = r.bottom - size.cy;
  return {x, y};
}

TextSize measureText(const FontSpec &font, std::string_view text) {
  return measure(QFontMetrics(pictureFont(font)), fromAnsi(text));
}

void drawText(TBitmap &bitmap, const FontSpec &font, const TextRect &r, std::string_view text, HAlign h, VAlign v) {
  if (r.right <= r.left || r.bottom <= r.top || bitmap.isEmpty()) return;
  const QFont qfont = pictureFont(font);
  const QColor color = pictureColor(font.color);
  const QString qtext = fromAnsi(text);
  const QImage::Format format = bitmap.image().format();
  // Indexed formats are painted through a 32-bit copy rather than directly.
  if (format == QImage::Format_Mono || format == QImage::Format_MonoLSB || format == QImage::Format_Indexed8) {
    QImage rgb = bitmap.image().convertToFormat(QImage::Format_RGB32);
    paint(rgb, qfont, color, r, qtext, h, v);
    const auto table = bitmap.image().colorTable();
    // Each pixel takes the nearest table entry without dithering, so pixels the text missed return
    // to their old index.
    bitmap.edit() = rgb.convertToFormat(format, table, Qt::ThresholdDither | Qt::AvoidDither);
    return;
  }
  paint(bitmap.edit(), qfont, color, r, qtext, h, v);
}

}  // namespace qm
