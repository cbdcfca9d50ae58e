/*
 * Places, builds and paints a speed button's glyph and caption. Draw shortens each caption line to
 * the room beside the glyph unless wrapping, measures the text, widens the glyph or caption box
 * for the drop-down mark, asks CalcButtonLayout for positions, then paints state image, caption
 * and mark. stateImage builds each state's image on first request and stores it masked in a
 * TGlyphList from TGlyphCache, with indexes_ keeping its slot per state. Each object holds the
 * cache from construction to destruction, and Invalidate drops the stored images whenever the
 * glyph or the image count changes.
 */
#include "widgets/KitButtonGlyph.h"

#include <QFontMetrics>
#include <QPainter>

#include "widgets/GlyphCache.h"
#include "widgets/KitColors.h"
#include "widgets/KitGraphics.h"

namespace qm {

TKitButtonGlyph::Placement TKitButtonGlyph::CalcButtonLayout(const QRect &client, QSize glyph, QSize caption,
                                                             TButtonLayout layout, int margin, int spacing) {
  const bool horizontal = layout == blGlyphLeft || layout == blGlyphRight;
  const QSize r = client.size();
  // With an empty caption or glyph there is nothing to space, so spacing becomes 0 and an
  // automatic margin then centres the one part.
  if (caption.width() == 0 || caption.height() == 0 || glyph.width() == 0 || glyph.height() == 0) spacing = 0;
  const int room = horizontal ? r.width() : r.height();
  const int g = horizontal ? glyph.width() : glyph.height();
  const int t = horizontal ? caption.width() : caption.height();
  if (margin == -1 && spacing == -1) {
    // Both automatic: the free room splits into three equal gaps; room 100, glyph 16, caption 40
    // gives margin and spacing 14.
    margin = (room - g - t) / 3;
    spacing = margin;
  } else if (margin == -1) {
    // Automatic margin centres the pair: room 100, spacing 4, glyph 16, caption 40 gives 50 - 30 =
    // 20.
    margin = room / 2 - (spacing + g + t) / 2;
  } else if (spacing == -1) {
    // Automatic spacing centres the caption in the room past the glyph: room 100, margin 10, glyph
    // 16, caption 40 gives 37 - 20 = 17.
    spacing = (room - margin - g) / 2 - t / 2;
  }

  Placement p;
  if (horizontal) {
    // The cross direction is centred here; the switch sets the main-axis coordinate.
    p.glyph.setY(r.height() / 2 - glyph.height() / 2);
    p.caption.setY(r.height() / 2 - caption.height() / 2);
  } else {
    p.glyph.setX(r.width() / 2 - glyph.width() / 2);
    p.caption.setX(r.width() / 2 - caption.width() / 2);
  }
  switch (layout) {
    case blGlyphLeft:
      p.glyph.setX(margin);
      p.caption.setX(margin + glyph.width() + spacing);
      break;
    case blGlyphRight:
      // Right and bottom layouts measure the margin from the far edge and put the caption before
      // the glyph.
      p.glyph.setX(r.width() - margin - glyph.width());
      p.caption.setX(p.glyph.x() - spacing - caption.width());
      break;
    case blGlyphTop:
      p.glyph.setY(margin);
      p.caption.setY(margin + glyph.height() + spacing);
      break;
    case blGlyphBottom:
      p.glyph.setY(r.height() - margin - glyph.height());
      p.caption.setY(p.glyph.y() - spacing - caption.height());
      break;
  }
  p.caption.setSize(caption);
  // Positions are client-relative until here.
  p.glyph += client.topLeft();
  p.caption.translate(client.topLeft());
  return p;
}

TKitButtonGlyph::TKitButtonGlyph() { TGlyphCache::acquire(); }

TKitButtonGlyph::~TKitButtonGlyph() {
  Invalidate();
  TGlyphCache::release();
}

void TKitButtonGlyph::setGlyph(const QImage &glyph) {
  Invalidate();
  // One 32-bit RGB layout for the pixel reads and the grey pass.
  glyph_ = glyph.isNull() ? QImage() : glyph.convertToFormat(QImage::Format_RGB32);
  if (!glyph_.isNull() && glyph_.width() > 0 && glyph_.height() > 0) {
    // The bottom-left pixel, alpha dropped, is the transparent colour.
    transparentColor_ = glyph_.pixel(0, glyph_.height() - 1) & 0xFFFFFF;
    // A width that is an exact multiple of the height sets the count: 64 by 16 gives 4, while 96
    // by 16 (six) falls back to 1; other widths keep the previous count.
    if (glyph_.width() % glyph_.height() == 0) {
      const int n = glyph_.width() / glyph_.height();
      numGlyphs_ = n < 6 ? n : 1;
    }
  }
  if (onChange_) onChange_();
}

void TKitButtonGlyph::setNumGlyphs(int n) {
  if (n <= 0) return;
  // Counts above 5 become 5; zero and negatives are ignored.
  n = std::min(n, 5);
  if (n == numGlyphs_) return;
  Invalidate();
  numGlyphs_ = n;
  if (onChange_) onChange_();
}

QSize TKitButtonGlyph::glyphSize() const {
  if (glyph_.isNull() || glyph_.width() == 0 || glyph_.height() == 0) return QSize(0, 0);
  // Rounded down: 50 pixels wide with 3 images gives 16.
  return QSize(glyph_.width() / numGlyphs_, glyph_.height());
}

void TKitButtonGlyph::Invalidate() {
  if (!list_) return;
  // Each stored image is deleted before the list is returned, so the list is freed only when no
  // other button keeps images in it.
  for (int &index : indexes_) {
    if (index >= 0) list_->Delete(index);
    index = -1;
  }
  if (TGlyphCache *cache = TGlyphCache::instance()) cache->ReturnList(list_);
  list_ = nullptr;
}

QImage TKitButtonGlyph::makeImage(TButtonState state, const QPalette &palette) const {
  const QSize g = glyphSize();
  // A state without its own image uses image 0, e.g. bsExclusive with two images.
  const int part = static_cast<int>(state) < numGlyphs_ ? static_cast<int>(state) : 0;
  const QImage source = glyph_.copy(part * g.width(), 0, g.width(), g.height());
  // Without a fifth image, inactive is image 0 in grey, keeping transparent and face-coloured
  // pixels; pure red gives 255 * 77 / 256 = 76.
  if (state == bsInactive && numGlyphs_ < 5) {
    const QRgb face = widgetColor(clBtnFace, palette).rgb() & 0xFFFFFF;
    QImage grey = glyph_.copy(0, 0, g.width(), g.height());
    for (int y = 0; y < grey.height(); ++y) {
      auto *line = reinterpret_cast<QRgb *>(grey.scanLine(y));
      for (int x = 0; x < grey.width(); ++x) {
        const QRgb c = line[x] & 0xFFFFFF;
        if (c == transparentColor_ || c == face) continue;
        const int v = (qRed(c) * 77 + qGreen(c) * 150 + qBlue(c) * 29) / 256;
        line[x] = qRgb(v, v, v);
      }
    }
    return grey;
  }
  return source;
}

const QImage &TKitButtonGlyph::stateImage(TButtonState state, const QPalette &palette) {
  // Without a down image, down looks like up and shares its slot.
  if (state == bsDown && numGlyphs_ < 3) state = bsUp;
  int &index = indexes_[state];
  // The cache exists because this object's constructor acquired it.
  if (!list_) list_ = TGlyphCache::instance()->GetList(glyphSize());
  if (index < 0) {
    // A single-image glyph gets a disabled look built from image 0, masked by the face colour
    // rather than the glyph's transparent colour.
    if (state == bsDisabled && numGlyphs_ < 2) {
      const QImage part0 = glyph_.copy(QRect(QPoint(0, 0), glyphSize()));
      const QImage disabled = CreateDisabledBitmapEx(
          part0, transparentColor_, colorRef(widgetColor(clBtnFace, palette)),
          colorRef(widgetColor(clBtnHighlight, palette)), colorRef(widgetColor(clBtnShadow, palette)), true);
      index = list_->AddMasked(disabled, widgetColor(clBtnFace, palette).rgb());
    } else {
      index = list_->AddMasked(makeImage(state, palette), transparentColor_);
    }
  }
  return list_->image(index);
}

void DrawDropDownMark(QPainter &painter, int x, int y, const QColor &color) {
  for (int row = 0; row < 4; ++row) painter.fillRect(x + row, y - 1 + row, 7 - 2 * row, 1, color);
}

QRect TKitButtonGlyph::Draw(QPainter &painter, const QRect &client, QPoint offset, const QString &caption,
                            TButtonLayout layout, int margin, int spacing, TButtonState state, bool markDropDown,
                            const QFont &font, const QColor &fontColor, const QPalette &palette) {
  const QSize g = glyphSize();
  const bool hasGlyph = !g.isEmpty();
  const bool vertical = layout == blGlyphTop || layout == blGlyphBottom;
  // Automatic margin and spacing count as 0 when sizing the caption room.
  const int fixedMargin = margin != -1 ? margin : 0;
  const int fixedSpacing = spacing != -1 ? spacing : 0;
  // Horizontal layouts also keep 9 pixels for the mark: 100 wide, glyph 16, margin 4, spacing -1
  // and a mark leave 71.
  QSize space = vertical ? QSize(client.width(), client.height() - g.height() - fixedMargin - fixedSpacing)
                         : QSize(client.width() - g.width() - fixedMargin - fixedSpacing - (markDropDown ? 9 : 0),
                                 client.height());
  space = space.expandedTo(QSize(0, 0));

  const QFontMetrics fm(font);
  QString text = caption;
  if (!wordWrap_) {
    QStringList lines = caption.split(QLatin1Char('\n'));
    for (QString &line : lines) {
      // Each line is shortened separately to the room's width, and trailing spaces are then
      // dropped.
      line = ShortenText(line, fm, space.width());
      while (line.endsWith(QLatin1Char(' '))) line.chop(1);
    }
    text = lines.join(QLatin1Char('\n'));
  }
  const int align = alignment_ == taLeftJustify    ? Qt::AlignLeft
                    : alignment_ == taRightJustify ? Qt::AlignRight
                                                   : Qt::AlignHCenter;
  // An "&" marks the accelerator, underlined as the button's shortcut.
  const int flags = align | Qt::AlignVCenter | Qt::TextShowMnemonic | (wordWrap_ ? Qt::TextWordWrap : 0);
  QSize textSize;
  if (!text.isEmpty()) {
    // Measured at the room's width so wrapped text gets its real height, then clipped to the room.
    textSize = fm.boundingRect(QRect(0, 0, space.width(), 0), flags, text).size();
    textSize = textSize.boundedTo(space);
  } else {
    textSize = QSize(0, 0);
  }
  QSize layoutGlyph = g, layoutCaption = textSize;
  // The mark follows the caption when there is no glyph or it sits left; otherwise it goes right
  // of the glyph, which widens by 6.
  const bool markAfterCaption = !hasGlyph || layout == blGlyphLeft;
  if (markDropDown) {
    if (markAfterCaption) layoutCaption.rwidth() += 9;
    else layoutGlyph.rwidth() += 6;
  }
  const Placement p = CalcButtonLayout(client, layoutGlyph, layoutCaption, layout, margin, spacing);
  const QPoint glyphAt = p.glyph + offset;
  const QRect captionRect = p.caption.translated(offset);

  if (hasGlyph) painter.drawImage(glyphAt, stateImage(state, palette));

  const bool disabled = state == bsDisabled;
  const QColor highlight = widgetColor(clBtnHighlight, palette);
  const QColor shadow = widgetColor(clBtnShadow, palette);
  const QColor buttonText = widgetColor(clBtnText, palette);
  if (!text.isEmpty()) {
    const QRect textRect(captionRect.topLeft(), textSize);
    painter.save();
    painter.setFont(font);
    // Disabled text is drawn in highlight one pixel down-right, then in shadow on top.
    if (disabled) {
      painter.setPen(highlight);
      painter.drawText(textRect.translated(1, 1), flags, text);
      painter.setPen(shadow);
    } else {
      painter.setPen(fontColor);
    }
    painter.drawText(textRect, flags, text);
    painter.restore();
  }
  if (markDropDown) {
    int x, y;
    // The mark sits past the glyph at its mid-height, 3 pixels past the measured text, or inside
    // the caption box when there is no text.
    if (hasGlyph && !markAfterCaption) {
      x = glyphAt.x() + g.width() + 1;
      y = glyphAt.y() + g.height() / 2;
    } else if (!text.isEmpty()) {
      x = captionRect.x() + textSize.width() + 3;
      y = captionRect.y() + captionRect.height() / 2;
    } else {
      x = captionRect.x() + 1;  // centred in the 9 pixels kept for it
      y = captionRect.y() + captionRect.height() / 2;
    }
    if (disabled) {
      DrawDropDownMark(painter, x + 1, y + 1, highlight);
      DrawDropDownMark(painter, x, y, shadow);
    } else {
      DrawDropDownMark(painter, x, y, buttonText);
    }
  }
  // The caption box includes the offset and any 9 pixels kept for the mark.
  return captionRect;
}

}  // namespace qm
