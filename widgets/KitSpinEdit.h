#pragma once
// A one-line numeric edit with a spin button at its right edge: it holds an
// integer or a decimal number as text, steps it by an increment from the
// button or the arrow keys, keeps it within a range when focus leaves,
// filters the keys typed into it and reports each change of its text.
#include <QLineEdit>
#include <QPointer>

#include "widgets/KitButtonGlyph.h"

namespace qm {

class TKitSpinButton;
class TKitUpDown;

class TKitSpinEdit : public QLineEdit {
  Q_OBJECT
  Q_PROPERTY(qm::TKitButtonGlyph::TAlignment Alignment READ spinAlignment WRITE setSpinAlignment)
  Q_PROPERTY(double MinValue READ minValue WRITE setMinValue)
  Q_PROPERTY(double MaxValue READ maxValue WRITE setMaxValue)
  Q_PROPERTY(double Increment READ increment WRITE setIncrement)
  Q_PROPERTY(int Decimal READ decimal WRITE setDecimal)
  Q_PROPERTY(bool EditorEnabled READ editorEnabled WRITE setEditorEnabled)
  Q_PROPERTY(TValueType ValueType READ valueType WRITE setValueType)
  Q_PROPERTY(bool ArrowKeys READ arrowKeys WRITE setArrowKeys)
  Q_PROPERTY(TSpinButtonKind ButtonKind READ buttonKind WRITE setButtonKind)
  Q_PROPERTY(double Value READ value WRITE setValue)
  Q_PROPERTY(bool AutoSelect READ autoSelect WRITE setAutoSelect)

 public:
  enum TValueType { vtInteger, vtFloat };
  Q_ENUM(TValueType)
  enum TSpinButtonKind { bkStandard, bkDiagonal };
  Q_ENUM(TSpinButtonKind)

  // Fixed-point text of x: 15 significant digits, `decimals` after the
  // separator (scientific when the integer part needs more than 15 digits).
  static QString FormatFloat(long double x, int decimals, QChar separator);

  explicit TKitSpinEdit(QWidget *parent = nullptr);
  ~TKitSpinEdit() override;

  long double ReadValue() const;
  void WriteValue(long double x);
  long double CheckValue(long double x) const;
  virtual bool IsValidChar(QChar c) const;
  virtual void UpClick();
  virtual void DownClick();

  double value() const { return static_cast<double>(ReadValue()); }
  void setValue(double v) { WriteValue(v); }
  double minValue() const { return static_cast<double>(minValue_); }
  void setMinValue(double v) { minValue_ = v; }
  double maxValue() const { return static_cast<double>(maxValue_); }
  void setMaxValue(double v) { maxValue_ = v; }
  double increment() const { return static_cast<double>(increment_); }
  void setIncrement(double v) { increment_ = v; }
  int decimal() const { return decimal_; }
  void setDecimal(int d);
  bool editorEnabled() const { return editorEnabled_; }
  void setEditorEnabled(bool on);
  TValueType valueType() const { return valueType_; }
  void setValueType(TValueType type);
  bool arrowKeys() const { return arrowKeys_; }
  void setArrowKeys(bool on) { arrowKeys_ = on; }
  TSpinButtonKind buttonKind() const { return buttonKind_; }
  void setButtonKind(TSpinButtonKind kind);
  TKitButtonGlyph::TAlignment spinAlignment() const { return alignment_; }
  void setSpinAlignment(TKitButtonGlyph::TAlignment a);
  bool autoSelect() const { return autoSelect_; }
  void setAutoSelect(bool on) { autoSelect_ = on; }

  // The default button width: the scroll-bar width, at most 15.
  int defaultButtonWidth() const;
  // The width the button takes at the right edge.
  int buttonWidth() const;
  // The least height: font height + 4 borders + 1.
  int minimumEditHeight() const;
  TKitSpinButton *spinButton() const { return button_; }
  TKitUpDown *upDown() const { return upDown_; }

 signals:
  // Once for each change of the text, typed or stepped; never while the
  // control rewrites its own text.
  void change();
  void topClick();
  void bottomClick();

 protected:
  void keyPressEvent(QKeyEvent *event) override;
  void focusInEvent(QFocusEvent *event) override;
  void focusOutEvent(QFocusEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void changeEvent(QEvent *event) override;
  void contextMenuEvent(QContextMenuEvent *event) override;
  void dragEnterEvent(QDragEnterEvent *event) override;
  void dropEvent(QDropEvent *event) override;

 private:
  void buildButton();
  void placeButton();
  bool canCutAndPaste() const { return editorEnabled_ && !isReadOnly(); }

  TKitButtonGlyph::TAlignment alignment_ = TKitButtonGlyph::taLeftJustify;
  long double minValue_ = 0, maxValue_ = 0, increment_ = 1;
  int decimal_ = 2;
  bool changing_ = false;
  bool editorEnabled_ = true;
  TValueType valueType_ = vtInteger;
  bool arrowKeys_ = true;
  TSpinButtonKind buttonKind_ = bkDiagonal;
  bool autoSelect_ = true;
  // Exactly one of the two kinds exists; children of this edit.
  QWidget *carrier_ = nullptr;
  TKitSpinButton *button_ = nullptr;
  TKitUpDown *upDown_ = nullptr;
};

}  // namespace qm
