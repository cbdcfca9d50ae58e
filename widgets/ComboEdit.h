#pragma once
// A single-line edit with a small push button inside its right edge. The
// button (or the click key, Alt+Down by default) runs the edit's button
// action; text never runs under the button.
//
// A descendant may give the edit a drop-down window: the button then opens
// it below the edit (above when there is no room), handing it the text, and
// closes it again, taking its value into the text. Enter closes it taking
// the value, Escape without; so do a press on the button (taking it), and a
// press elsewhere or the focus leaving (without). The value handed to and
// taken from the window is the window's user property unless a descendant
// says otherwise.
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QVariant>

#include "widgets/KitSpeedButton.h"

namespace qm {

// The edit's button: a speed button with a lighter left edge.
class TEditButton : public TKitSpeedButton {
  Q_OBJECT
 public:
  using TKitSpeedButton::TKitSpeedButton;
  // A click that follows a press which closed the edit's drop-down is
  // swallowed.
  void Click() override;

 protected:
  void paintEvent(QPaintEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;

 private:
  bool noAction_ = false;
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

  // The button action, unless the edit is read-only: raises buttonClick(),
  // then closes an open drop-down taking its value, or opens a closed one.
  virtual void buttonAction();

  // The drop-down window, or null (none for the edits of the kit itself).
  QWidget *popup() const { return popup_; }
  bool popupVisible() const { return popupVisible_; }
  // Where a drop-down of `popup` size opens for an edit at `edit`, both in
  // screen co-ordinates, on `screen`: right edges aligned (alignment 0) or
  // left edges (1), below the edit or above it, kept on the screen.
  static QPoint PopupOrigin(const QRect &edit, QSize popup, const QRect &screen, int alignment);
  virtual void OpenPopup(bool disableEdit);
  void ClosePopup(bool accept);

 signals:
  void buttonClick();
  // The text changed while no drop-down was open.
  void change();

 protected:
  void setPopup(QWidget *popup) { popup_ = popup; }
  void setPopupAlignment(int alignment) { popupAlign_ = alignment; }
  virtual void ShowPopupAt(QPoint origin);
  virtual void HidePopupWindow();
  virtual bool AcceptsPopupValue(const QVariant &) { return true; }
  virtual void ApplyPopupValue(const QVariant &value);
  virtual void SetPopupContent(const QVariant &value);
  virtual QVariant GetPopupContent() const;
  // Called instead of change() while the drop-down is open.
  virtual void PopupTextChanged() {}
  bool canModify() const { return !readOnly_; }

  // The picture for gkDefault; none here.
  virtual QImage defaultGlyphPicture() const { return {}; }
  // Rebuilds the button picture for the glyph kind.
  void updateButtonGlyph();
  int minimumEditHeight() const;

  void keyPressEvent(QKeyEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void focusInEvent(QFocusEvent *event) override;
  void focusOutEvent(QFocusEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;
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
  QPointer<QWidget> popup_;
  bool popupVisible_ = false;
  bool focused_ = false;
  int popupAlign_ = 0;
};

}  // namespace qm
