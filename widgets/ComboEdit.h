#pragma once
// A single-line edit with a small push button inside its right edge. The
// button (or the click key, Alt+Down by default) runs the edit's button
// action; text never runs under the button.
#include <QImage>
#include <QLineEdit>

#include "widgets/KitSpeedButton.h"

namespace qm {

// The edit's button: a speed button with a lighter left edge.
class TEditButton : public TKitSpeedButton {
  Q_OBJECT
 public:
  using TKitSpeedButton::TKitSpeedButton;

 protected:
  void paintEvent(QPaintEvent *event) override;
};

class TCustomComboEdit : public QLineEdit {
  Q_OBJECT
  Q_PROPERTY(int ButtonWidth READ buttonWidth WRITE setButtonWidth)
  Q_PROPERTY(QString ButtonHint READ buttonHint WRITE setButtonHint)
  Q_PROPERTY(int ClickKey READ clickKey WRITE setClickKey)
  Q_PROPERTY(bool DirectInput READ directInput WRITE setDirectInput)
  Q_PROPERTY(bool ReadOnly READ isComboReadOnly WRITE setComboReadOnly)
  Q_PROPERTY(bool AutoSelect READ autoSelect WRITE setAutoSelect)
  Q_PROPERTY(TGlyphKind GlyphKind READ glyphKind WRITE setGlyphKind)
  Q_PROPERTY(QPixmap Glyph READ glyph WRITE setGlyph)
  Q_PROPERTY(int NumGlyphs READ numGlyphs WRITE setNumGlyphs)
  Q_PROPERTY(QString Text READ text WRITE setText)

 public:
  enum TGlyphKind { gkCustom, gkDefault, gkDropDown, gkEllipsis };
  Q_ENUM(TGlyphKind)

  // Shortcut codes as stored: a virtual-key code in the low byte, with
  // Shift 0x2000, Ctrl 0x4000 and Alt 0x8000.
  static constexpr int kAltDown = 0x8028;

  explicit TCustomComboEdit(QWidget *parent = nullptr);
  ~TCustomComboEdit() override;

  int buttonWidth() const;
  void setButtonWidth(int width);
  QString buttonHint() const;
  void setButtonHint(const QString &hint);
  int clickKey() const { return clickKey_; }
  void setClickKey(int key) { clickKey_ = key; }
  bool directInput() const { return directInput_; }
  void setDirectInput(bool on);
  bool isComboReadOnly() const { return readOnly_; }
  void setComboReadOnly(bool on);
  bool autoSelect() const { return autoSelect_; }
  void setAutoSelect(bool on) { autoSelect_ = on; }
  TGlyphKind glyphKind() const { return glyphKind_; }
  void setGlyphKind(TGlyphKind kind);
  QPixmap glyph() const;
  void setGlyph(const QPixmap &glyph);
  int numGlyphs() const;
  void setNumGlyphs(int n);

  TEditButton *button() const { return button_; }
  QWidget *buttonHolder() const { return holder_; }

  // The three-dot picture for a button of that width.
  static QImage ellipsisGlyph(int buttonWidth);
  // Whether a key press matches a stored shortcut code.
  static bool matchesShortcut(int code, int key, Qt::KeyboardModifiers modifiers);

  // The button action: raises buttonClick() unless the edit is read-only.
  virtual void buttonAction();

 signals:
  void buttonClick();

 protected:
  // The picture for gkDefault; none here.
  virtual QImage defaultGlyphPicture() const { return {}; }
  // Rebuilds the button picture for the glyph kind.
  void updateButtonGlyph();
  int minimumEditHeight() const;

  void keyPressEvent(QKeyEvent *event) override;
  void focusInEvent(QFocusEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void changeEvent(QEvent *event) override;

  bool creating_ = true;

 private:
  void placeButton();
  void applyReadOnly();

  QWidget *holder_;
  TEditButton *button_;
  int clickKey_ = kAltDown;
  bool readOnly_ = false;
  bool directInput_ = true;
  bool autoSelect_ = true;
  TGlyphKind glyphKind_ = gkCustom;
};

}  // namespace qm
