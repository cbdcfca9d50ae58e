/*
 * Draws a line edit with a push button set inside its right frame and runs an optional drop-down
 * window from that button. The button sits in a holder widget that is a child of the edit.
 * placeButton keeps both the holder and the text margin in step with the edit's size. The button,
 * the click key or Return, Enter and Escape lead through buttonAction, OpenPopup and ClosePopup.
 * popupVisible_ and an application-wide event filter track the open drop-down, and the filter is
 * installed only while the drop-down is open. Descendants supply the window and the way values
 * move in and out of it through the virtual Popup hooks.
 */
#include "widgets/ComboEdit.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMetaProperty>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>

#include "platform/ui/ClassRegistry.h"
#include "platform/picture/Color.h"

namespace qm {
namespace {

constexpr int kDefaultButtonWidth = 21;
constexpr int kDefaultButtonHeight = 17;

// The key of a virtual-key code, 0 when there is no such key.
int qtKeyOf(int vk) {
  // Digits and capital letters map to themselves, so a stored 'A' matches Qt::Key_A directly.
  if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z')) return vk;
  // A contiguous run of codes maps onto consecutive function keys: 0x70 gives Key_F1, 0x87 gives
  // Key_F24.
  if (vk >= 0x70 && vk <= 0x87) return Qt::Key_F1 + (vk - 0x70);
  switch (vk) {
    case 0x08: return Qt::Key_Backspace;
    case 0x09: return Qt::Key_Tab;
    case 0x0D: return Qt::Key_Return;
    case 0x1B: return Qt::Key_Escape;
    case 0x20: return Qt::Key_Space;
    case 0x21: return Qt::Key_PageUp;
    case 0x22: return Qt::Key_PageDown;
    case 0x23: return Qt::Key_End;
    case 0x24: return Qt::Key_Home;
    case 0x25: return Qt::Key_Left;
    case 0x26: return Qt::Key_Up;
    case 0x27: return Qt::Key_Right;
    case 0x28: return Qt::Key_Down;
    case 0x2D: return Qt::Key_Insert;
    case 0x2E: return Qt::Key_Delete;
    default: return 0;
  }
}

QImage dropDownArrow() {
  // A 7x4 one-bit picture with index 0 white and index 1 black. Each row y fills pixels y through
  // 6-y, so the rows are 7, 5, 3 and 1 pixels wide and form a downward triangle.
  QImage img(7, 4, QImage::Format_Mono);
  img.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
  img.fill(0);
  for (int y = 0; y < 4; ++y)
    for (int x = y; x < 7 - y; ++x) img.setPixel(x, y, 1);
  return img;
}

}  // namespace

void TEditButton::mousePressEvent(QMouseEvent *event) {
  // The button's parent is the holder, and the holder's parent is the edit, which is why two steps
  // up are needed.
  auto *edit = parentWidget() ? qobject_cast<TCustomComboEdit *>(parentWidget()->parentWidget()) : nullptr;
  if (event->button() == Qt::LeftButton && edit && edit->popupVisible()) {
    // The press itself closes an open drop-down and takes its value. noAction_ then makes the
    // click that follows this press do nothing, so buttonAction does not reopen the window at
    // once.
    edit->ClosePopup(true);
    noAction_ = true;
  }
  TKitSpeedButton::mousePressEvent(event);
}

void TEditButton::Click() {
  if (noAction_) {
    noAction_ = false;
    return;
  }
  TKitSpeedButton::Click();
}

void TEditButton::paintEvent(QPaintEvent *event) {
  TKitSpeedButton::paintEvent(event);
  // The lighter left edge is drawn only while the button is up. A pressed button keeps the base
  // painting.
  if (state() == State::bsDown || down()) return;
  QPainter p(this);
  p.setPen(widgetColor(systemColor(kColorBtnFace)));
  p.drawLine(0, 0, 0, height() - 1);
  p.setPen(widgetColor(systemColor(kColorBtnHighlight)));
  p.drawLine(1, 1, 1, height() - 2);
}

// The holder and button are built first at a default size. placeButton later stretches them to the
// edit's height.
TCustomComboEdit::TCustomComboEdit(QWidget *parent) : QLineEdit(parent) {
  holder_ = new QWidget(this);
  holder_->resize(kDefaultButtonWidth, kDefaultButtonHeight);
  button_ = new TEditButton(holder_);
  button_->setGeometry(0, 0, kDefaultButtonWidth, kDefaultButtonHeight);
  button_->setFocusPolicy(Qt::NoFocus);
  connect(button_, &TKitSpeedButton::clicked, this, [this] { buttonAction(); });
  connect(this, &QLineEdit::textChanged, this, [this] {
    // While the drop-down is open, text changes go to PopupTextChanged instead of raising
    // change().
    if (popupVisible_) PopupTextChanged();
    else emit change();
  });
  resize(width(), 21);
  // From here on, setButtonWidth rejects widths that reach the edit's own width.
  creating_ = false;
  placeButton();
}

// The button is a child that QWidget's destructor deletes after this body has run, so its
// connections to this object are cut here first.
TCustomComboEdit::~TCustomComboEdit() { disconnect(button_, nullptr, this, nullptr); }

int TCustomComboEdit::buttonWidth() const { return button_->width(); }

void TCustomComboEdit::setButtonWidth(int width) {
  if (width == button_->width()) return;
  // A width equal to or wider than the edit is ignored after construction, but allowed while
  // creating_ is set.
  if (!creating_ && width >= this->width()) return;
  // A width of 0 or 1 hides the holder, and placeButton then gives the text the full width.
  holder_->setVisible(width > 1);
  holder_->resize(width, holder_->height());
  button_->resize(width, button_->height());
  updateButtonGlyph();
  placeButton();
}

QString TCustomComboEdit::buttonHint() const { return button_->toolTip(); }
void TCustomComboEdit::setButtonHint(const QString &hint) { button_->setToolTip(hint); }

void TCustomComboEdit::setDirectInput(bool on) {
  directInput_ = on;
  applyReadOnly();
}

void TCustomComboEdit::setComboReadOnly(bool on) {
  if (on == readOnly_) return;
  readOnly_ = on;
  applyReadOnly();
}

// The underlying QLineEdit is read-only when the combo is read-only or when direct input is off.
// With direct input off, buttonAction still runs because it checks only readOnly_.
void TCustomComboEdit::applyReadOnly() { setReadOnly(readOnly_ || !directInput_); }

QPixmap TCustomComboEdit::glyph() const { return button_->glyphPixmap(); }

void TCustomComboEdit::setGlyph(const QPixmap &glyph) {
  button_->setGlyphPixmap(glyph);
  // Setting a picture directly makes the glyph custom, so updateButtonGlyph will leave it alone.
  glyphKind_ = gkCustom;
}

int TCustomComboEdit::numGlyphs() const { return button_->numGlyphs(); }

// Only a custom glyph may have several images. Every built-in kind is forced to one.
void TCustomComboEdit::setNumGlyphs(int n) { button_->setNumGlyphs(glyphKind_ == gkCustom ? n : 1); }

void TCustomComboEdit::setGlyphKind(TGlyphKind kind) {
  if (kind == glyphKind_) return;
  glyphKind_ = kind;
  updateButtonGlyph();
  if (kind == gkDefault) {
    const QImage picture = defaultGlyphPicture();
    if (!picture.isNull()) {
      const bool wasCreating = creating_;
      creating_ = true;  // the width is set without the usual checks
      // The button is widened to one glyph image plus 6 pixels, never narrowed. For example, a
      // 16-pixel picture with one image gives 22, which beats the default 21.
      setButtonWidth(std::max(picture.width() / std::max(numGlyphs(), 1) + 6, button_->width()));
      creating_ = wasCreating;
    }
  } else if (kind == gkDropDown) {
    setButtonWidth(style()->pixelMetric(QStyle::PM_ScrollBarExtent));
  }
}

void TCustomComboEdit::updateButtonGlyph() {
  switch (glyphKind_) {
    // clang-format off
    case gkDefault: button_->setGlyph(defaultGlyphPicture()); button_->setNumGlyphs(1); break;
    case gkDropDown: button_->setGlyph(dropDownArrow()); button_->setNumGlyphs(1); break;
    case gkEllipsis: button_->setGlyph(ellipsisGlyph(button_->width())); button_->setNumGlyphs(1); break;
    // clang-format on
    case gkCustom: break;
  }
}

// Worked example with buttonWidth 21: w is 15 and gap is (15-6)/2 = 4, capped to 3. x0 is
// (15-6-6)/2 = 1, so the 2x2 dots start at x 1, 6 and 11 on rows 1 and 2.
QImage TCustomComboEdit::ellipsisGlyph(int buttonWidth) {
  const int w = std::max(1, buttonWidth - 6);
  QImage img(w, 4, QImage::Format_Mono);
  img.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
  img.fill(0);
  int gap = (w - 6) / 2;
  // On narrow buttons gap can come out zero or negative, since integer division truncates toward
  // zero. It is clamped to 1, and any dot pixel falling outside the picture is skipped.
  if (gap <= 0) gap = 1;
  if (gap > 3) gap = 3;
  const int x0 = (w - 6 - 2 * gap) / 2;
  for (int dot = 0; dot < 3; ++dot) {
    const int x = x0 + dot * (gap + 2);
    for (int dy = 0; dy < 2; ++dy)
      for (int dx = 0; dx < 2; ++dx)
        if (x + dx >= 0 && x + dx < w) img.setPixel(x + dx, 1 + dy, 1);
  }
  return img;
}

bool TCustomComboEdit::matchesShortcut(int code, int key, Qt::KeyboardModifiers modifiers) {
  // Worked example: kAltDown 0x8028 has low byte 0x28, which maps to Key_Down. Its 0x8000 bit
  // requires Alt, so only Alt+Down matches. Any other Shift, Ctrl or Alt state fails, while
  // modifiers such as Meta or keypad are ignored.
  const int wanted = qtKeyOf(code & 0xFF);
  if (wanted == 0 || wanted != key) return false;
  const Qt::KeyboardModifiers mods = modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  Qt::KeyboardModifiers need;
  if (code & 0x2000) need |= Qt::ShiftModifier;
  if (code & 0x4000) need |= Qt::ControlModifier;
  if (code & 0x8000) need |= Qt::AltModifier;
  return mods == need;
}

void TCustomComboEdit::buttonAction() {
  if (readOnly_) return;
  emit buttonClick();
  // buttonClick() is raised even when there is no drop-down. The toggle below runs only when a
  // window has been set.
  if (!popup_) return;
  if (popupVisible_) ClosePopup(true);
  else OpenPopup(true);
}

QPoint TCustomComboEdit::PopupOrigin(const QRect &edit, QSize popup, const QRect &screen, int alignment) {
  const int w = popup.width(), h = popup.height();
  int top = edit.top() + edit.height();
  // If the window would cross the screen's bottom, it goes above the edit instead. For example, an
  // edit at top 700 with height 20 and a popup 200 tall on a 768-pixel screen gives 720+200 > 768,
  // so top becomes 500.
  if (top + h > screen.top() + screen.height()) top = edit.top() - h;
  int left = edit.left();
  if (alignment == 0) {
    // With right alignment, the popup's right edge meets the edit's right edge unless that pushes
    // it off the screen's left side. Worked example: edit at x 100, width 80, popup 120 wide gives
    // 60.
    if (edit.left() + edit.width() - w >= screen.left()) left = edit.left() + edit.width() - w;
  } else if (left + w > screen.left() + screen.width()) {
    left += edit.width() - w;
  }
  // The final clamps keep the popup horizontally on the screen. The left clamp comes second, so a
  // popup wider than the screen ends up at the screen's right minus its width.
  if (left < screen.left()) left = screen.left();
  if (left + w > screen.left() + screen.width()) left = screen.left() + screen.width() - w;
  return QPoint(left, top);
}

void TCustomComboEdit::OpenPopup(bool disableEdit) {
  if (!popup_ || readOnly_ || popupVisible_) return;
  const QRect edit(mapToGlobal(QPoint(0, 0)), size());
  // With no screen, the area becomes the box from the origin to the edit's bottom right corner.
  const QRect area = screen() ? screen()->geometry() : QRect(QPoint(0, 0), edit.bottomRight());
  const QPoint origin = PopupOrigin(edit, popup_->size(), area, popupAlign_);
  // Empty text is handed over as a null value. SetPopupContent turns that into the default value
  // of the user property's type.
  SetPopupContent(text().isEmpty() ? QVariant() : QVariant(text()));
  if (focusPolicy() != Qt::NoFocus && isEnabled()) setFocus();
  ShowPopupAt(origin);
  popupVisible_ = true;
  // A press anywhere else closes the drop-down.
  qApp->installEventFilter(this);
  // The edit stays read-only while the drop-down is open. ClosePopup's applyReadOnly restores the
  // normal state.
  if (disableEdit) setReadOnly(true);
}

void TCustomComboEdit::ClosePopup(bool accept) {
  if (!popup_ || !popupVisible_) return;
  // The guard's destructor clears popupVisible_ and removes the event filter on every exit path.
  // Because it runs at scope end, popupVisible_ is still true while the value is applied below.
  struct Closed {
    TCustomComboEdit *edit;
    ~Closed() {
      edit->popupVisible_ = false;
      qApp->removeEventFilter(edit);
    }
  } closed{this};
  if (QWidget::mouseGrabber() == popup_) popup_->releaseMouse();
  // The value is read before the window is hidden.
  const QVariant value = GetPopupContent();
  HidePopupWindow();
  if (focusPolicy() != Qt::NoFocus && isEnabled()) setFocus();
  applyReadOnly();
  update();
  // The value is applied only when accepting, when the descendant agrees, and while the combo is
  // not read-only.
  if (accept && AcceptsPopupValue(value) && canModify()) {
    ApplyPopupValue(value);
    if (focused_) selectAll();
  }
}

void TCustomComboEdit::ShowPopupAt(QPoint origin) {
  popup_->setAttribute(Qt::WA_ShowWithoutActivating);
  popup_->move(origin);
  popup_->show();
  popup_->raise();
}

void TCustomComboEdit::HidePopupWindow() { popup_->hide(); }

void TCustomComboEdit::ApplyPopupValue(const QVariant &value) {
  // An unchanged value causes no modification and no change() signal.
  if (value.toString() == text()) return;
  setText(value.toString());
  setModified(true);
  // setText ran while popupVisible_ was still true, so the text change went to PopupTextChanged.
  // After recomputing visibility (false once the window is hidden), change() is raised explicitly.
  popupVisible_ = popup_ && popup_->isVisible();
  emit change();
}

void TCustomComboEdit::SetPopupContent(const QVariant &value) {
  if (!popup_) return;
  const QMetaProperty user = popup_->metaObject()->userProperty();
  // Nothing is handed over when the window has no user property.
  if (user.isValid()) user.write(popup_, value.isNull() ? QVariant(user.metaType()) : value);
}

QVariant TCustomComboEdit::GetPopupContent() const {
  if (!popup_) return {};
  const QMetaProperty user = popup_->metaObject()->userProperty();
  return user.isValid() ? user.read(popup_) : QVariant();
}

int TCustomComboEdit::minimumEditHeight() const {
  const int screenFont = QFontMetrics(QApplication::font()).height();
  // The smaller of the application font height and the edit's font height, plus 5 pixels.
  // resizeEvent enforces this as the minimum height.
  return std::min(screenFont, fontMetrics().height()) + 4 + 1;
}

void TCustomComboEdit::keyPressEvent(QKeyEvent *event) {
  // The click key is ignored when the button width is 0, even though the holder is hidden only at
  // widths of 1 or less.
  if (matchesShortcut(clickKey_, event->key(), event->modifiers()) && buttonWidth() > 0) {
    buttonAction();
    event->accept();
    return;
  }
  const int key = event->key();
  if (popupVisible_ && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape)) {
    // Return and Enter accept the drop-down's value, while Escape discards it. These keys never
    // reach the line edit while the drop-down is open.
    ClosePopup(key != Qt::Key_Escape);
    event->accept();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

void TCustomComboEdit::mousePressEvent(QMouseEvent *event) {
  if (event->button() == Qt::LeftButton) {
    const bool wasFocused = hasFocus();
    if (focusPolicy() != Qt::NoFocus) setFocus(Qt::MouseFocusReason);
    // Only a press on an edit that already had the focus closes the drop-down, without taking its
    // value. The first press just focuses the edit.
    if (wasFocused) ClosePopup(false);
  }
  QLineEdit::mousePressEvent(event);
}

bool TCustomComboEdit::eventFilter(QObject *watched, QEvent *event) {
  if (popupVisible_ && watched->isWidgetType() &&
      (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::NonClientAreaMouseButtonPress)) {
    auto *w = static_cast<QWidget *>(watched);
    // Presses on the edit, its button or anything inside the drop-down leave it open. The button's
    // own press closes it through TEditButton instead.
    const bool ours = w == this || w == holder_ || w == button_ || w == popup_ || (popup_ && popup_->isAncestorOf(w));
    if (!ours) ClosePopup(false);
  }
  return QLineEdit::eventFilter(watched, event);
}

void TCustomComboEdit::focusOutEvent(QFocusEvent *event) {
  focused_ = false;
  // A pop-up menu taking the focus for a moment leaves the drop-down open.
  if (event->reason() != Qt::PopupFocusReason) ClosePopup(false);
  QLineEdit::focusOutEvent(event);
}

void TCustomComboEdit::focusInEvent(QFocusEvent *event) {
  focused_ = true;
  QLineEdit::focusInEvent(event);
  // Autoselect is skipped while the left button is held, so a click can still place the cursor.
  if (autoSelect_ && directInput_ && !(QApplication::mouseButtons() & Qt::LeftButton)) selectAll();
}

void TCustomComboEdit::resizeEvent(QResizeEvent *event) {
  QLineEdit::resizeEvent(event);
  if (height() < minimumEditHeight()) {
    // The resize starts another resizeEvent, and that one places the button. Returning here avoids
    // placing it twice.
    resize(width(), minimumEditHeight());
    return;
  }
  placeButton();
}

void TCustomComboEdit::changeEvent(QEvent *event) {
  QLineEdit::changeEvent(event);
  if (event->type() == QEvent::EnabledChange) button_->setEnabled(isEnabled());
  if (event->type() == QEvent::FontChange) placeButton();
}

void TCustomComboEdit::placeButton() {
  const int w = button_->width();
  // Inside the two-pixel frame, as tall as the text area.
  holder_->setGeometry(width() - w - 2, 2, w, std::max(height() - 4, 0));
  button_->setGeometry(0, 0, w, holder_->height());
  // The right text margin covers the button plus a 2-pixel gap, and is 0 when the holder is
  // hidden.
  setTextMargins(0, 0, holder_->isHidden() ? 0 : w + 2, 0);
}

QM_REGISTER_CLASS(TCustomComboEdit);

}  // namespace qm
