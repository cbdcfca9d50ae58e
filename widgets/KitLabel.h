#pragma once
// A label that draws its caption twice, a shadow copy moved towards one
// corner and then the caption itself, and reports the mouse entering and
// leaving it.
#include <QPointer>
#include <QWidget>

#include "platform/picture/Color.h"
#include "widgets/KitButtonGlyph.h"

class QShortcut;

namespace qm {

class TKitCustomLabel : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QString Caption READ caption WRITE setCaption)
  Q_PROPERTY(qm::TKitButtonGlyph::TAlignment Alignment READ alignment WRITE setAlignment)
  Q_PROPERTY(TTextLayout Layout READ textLayout WRITE setTextLayout)
  Q_PROPERTY(bool WordWrap READ wordWrap WRITE setWordWrap)
  Q_PROPERTY(bool AutoSize READ autoSize WRITE setAutoSize)
  Q_PROPERTY(bool ShowAccelChar READ showAccelChar WRITE setShowAccelChar)
  Q_PROPERTY(bool Transparent READ transparent WRITE setTransparent)
  Q_PROPERTY(QWidget *FocusControl READ focusControl WRITE setFocusControl)
  Q_PROPERTY(bool ShowFocus READ showFocus WRITE setShowFocus)
  Q_PROPERTY(uint ShadowColor READ shadowColor WRITE setShadowColor)
  Q_PROPERTY(int ShadowSize READ shadowSize WRITE setShadowSize)
  Q_PROPERTY(TShadowPosition ShadowPos READ shadowPos WRITE setShadowPos)
  Q_PROPERTY(uint Color READ color WRITE setColor)

 public:
  enum TTextLayout { tlTop, tlCenter, tlBottom };
  Q_ENUM(TTextLayout)
  enum TShadowPosition { spLeftTop, spLeftBottom, spRightBottom, spRightTop };
  Q_ENUM(TShadowPosition)

  explicit TKitCustomLabel(QWidget *parent = nullptr);

  QString caption() const { return caption_; }
  void setCaption(const QString &caption);
  TKitButtonGlyph::TAlignment alignment() const { return alignment_; }
  void setAlignment(TKitButtonGlyph::TAlignment a);
  TTextLayout textLayout() const { return layout_; }
  void setTextLayout(TTextLayout layout);
  bool wordWrap() const { return wordWrap_; }
  void setWordWrap(bool on);
  bool autoSize() const { return autoSize_; }
  void setAutoSize(bool on);
  bool showAccelChar() const { return showAccelChar_; }
  void setShowAccelChar(bool on);
  bool transparent() const { return transparent_; }
  void setTransparent(bool on);
  QWidget *focusControl() const { return focusControl_; }
  void setFocusControl(QWidget *control);
  bool showFocus() const { return showFocus_; }
  void setShowFocus(bool on);
  uint shadowColor() const { return shadowColor_; }
  void setShadowColor(uint color);
  int shadowSize() const { return shadowSize_; }
  void setShadowSize(int size);
  TShadowPosition shadowPos() const { return shadowPos_; }
  void setShadowPos(TShadowPosition pos);
  uint color() const { return color_; }
  void setColor(uint color);

  bool mouseInside() const { return mouseInside_; }

 signals:
  void mouseEnter();
  void mouseLeave();
  void clicked();

 protected:
  virtual QColor TextColor() const;
  virtual QString LabelText() const;
  virtual void NotifyMouseEnter() { emit mouseEnter(); }
  virtual void NotifyMouseLeave() { emit mouseLeave(); }

  void paintEvent(QPaintEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void enterEvent(QEnterEvent *event) override;
  void leaveEvent(QEvent *event) override;
  void changeEvent(QEvent *event) override;
  void showEvent(QShowEvent *event) override;

 private:
  // Draws (or with `measure` only measures) the caption in `rect`; a
  // measured rect grows to hold the text and its shadow.
  int DrawCaption(QPainter *painter, QRect &rect, int flags, bool measure) const;
  void FitToText();
  void CheckMouseInside();
  void updateShortcut();
  int baseFlags() const;

  QString caption_;
  TKitButtonGlyph::TAlignment alignment_ = TKitButtonGlyph::taLeftJustify;
  TTextLayout layout_ = tlTop;
  bool wordWrap_ = false;
  bool autoSize_ = true;
  bool showAccelChar_ = true;
  bool transparent_ = false;
  QPointer<QWidget> focusControl_;
  bool showFocus_ = false;
  TColor shadowColor_ = systemColor(kColorBtnHighlight);
  int shadowSize_ = 1;
  TShadowPosition shadowPos_ = spLeftTop;
  TColor color_ = systemColor(kColorBtnFace);
  bool focused_ = false;
  bool mouseInside_ = false;
  bool pressed_ = false;
  QShortcut *shortcut_ = nullptr;  // child of this label
};

// The label the layouts name.
class TKitLabel : public TKitCustomLabel {
  Q_OBJECT
 public:
  using TKitCustomLabel::TKitCustomLabel;
};

// Draws `text` in `shadowColor` in the rect moved by `size` towards `pos`,
// then in `textColor` in `rect`. Measuring (painter none) only grows `rect`
// to the union of both. Returns the text's height plus `size`.
int DrawTextWithShadow(QPainter *painter, const QFont &font, const QString &text, QRect &rect, int flags,
                       TKitCustomLabel::TShadowPosition pos, int size, const QColor &shadowColor,
                       const QColor &textColor);

}  // namespace qm
