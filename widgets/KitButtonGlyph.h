#pragma once
// Lays out and paints a speed button's glyph and caption. The glyph bitmap
// holds up to five images side by side (up, disabled, down, exclusive,
// inactive); the image of each state is made once and kept in the shared
// glyph cache.
#include <QFont>
#include <QImage>
#include <QObject>
#include <QPalette>
#include <QRect>
#include <array>
#include <functional>

#include "platform/picture/Color.h"

class QPainter;

namespace qm {

class TGlyphList;

class TKitButtonGlyph {
  Q_GADGET

 public:
  enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };
  Q_ENUM(TButtonLayout)
  enum TAlignment { taLeftJustify, taRightJustify, taCenter };
  Q_ENUM(TAlignment)
  enum TButtonState { bsUp, bsDisabled, bsDown, bsExclusive, bsInactive };
  Q_ENUM(TButtonState)

  // Where glyph and caption go in the client rectangle (steps that follow
  // the caption's measuring: cross-direction centring, margin and spacing).
  struct Placement {
    QPoint glyph;
    QRect caption;
  };
  static Placement CalcButtonLayout(const QRect &client, QSize glyph, QSize caption, TButtonLayout layout, int margin,
                                    int spacing);

  TKitButtonGlyph();
  ~TKitButtonGlyph();
  TKitButtonGlyph(const TKitButtonGlyph &) = delete;
  TKitButtonGlyph &operator=(const TKitButtonGlyph &) = delete;

  const QImage &glyph() const { return glyph_; }
  // Takes a copy; NumGlyphs follows a width that is a multiple of the height.
  void setGlyph(const QImage &glyph);
  int numGlyphs() const { return numGlyphs_; }
  void setNumGlyphs(int n);
  QRgb transparentColor() const { return transparentColor_; }
  TAlignment alignment() const { return alignment_; }
  void setAlignment(TAlignment a) { alignment_ = a; }
  bool wordWrap() const { return wordWrap_; }
  void setWordWrap(bool on) { wordWrap_ = on; }
  // Called whenever the glyph changes.
  void setOnChange(std::function<void()> onChange) { onChange_ = std::move(onChange); }

  // The size of one image, or 0 by 0 without a glyph.
  QSize glyphSize() const;
  // The image of a state, made on first use.
  const QImage &stateImage(TButtonState state, const QPalette &palette);
  // Drops the images made so far (a new glyph, new system colours).
  void Invalidate();

  // Paints glyph, caption (in `fontColor` unless disabled) and, when asked,
  // the drop-down mark into `client` for a state; returns the caption
  // rectangle.
  QRect Draw(QPainter &painter, const QRect &client, QPoint offset, const QString &caption, TButtonLayout layout,
             int margin, int spacing, TButtonState state, bool markDropDown, const QFont &font, const QColor &fontColor,
             const QPalette &palette);

 private:
  QImage makeImage(TButtonState state, const QPalette &palette) const;

  QImage glyph_;
  QRgb transparentColor_ = qRgb(0xFF, 0x00, 0xFF);
  TAlignment alignment_ = taCenter;
  int numGlyphs_ = 1;
  std::array<int, 5> indexes_{-1, -1, -1, -1, -1};
  TGlyphList *list_ = nullptr;
  bool wordWrap_ = false;
  std::function<void()> onChange_;
};

// Paints the drop-down mark: rows 7, 5, 3 and 1 pixels wide centred on x + 3,
// the first at y - 1.
void DrawDropDownMark(QPainter &painter, int x, int y, const QColor &color);

}  // namespace qm
