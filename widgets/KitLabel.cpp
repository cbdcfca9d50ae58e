/*
 * A label that paints its caption as a shadow copy offset towards one corner and then the caption
 * in place. DrawTextWithShadow does the drawing and, given no painter, the measuring. Measuring
 * drives auto-sizing in FitToText and the vertical placement of centred or bottom layouts in
 * paintEvent. Mouse enter and leave are tracked in mouseInside_ from Qt's enter, leave and button
 * events, and re-checked against the cursor on show and enable changes. A mnemonic in the caption
 * becomes a shortcut that focuses the linked control, whose focus the application's focusChanged
 * signal follows.
 */
#include "widgets/KitLabel.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>
#include <QStyleOptionFocusRect>

#include "platform/ui/ClassRegistry.h"
#include "platform/ui/ErrorHandler.h"
#include "widgets/KitColors.h"
#include "widgets/KitGraphics.h"

namespace qm {
namespace {

// Stands for unbounded space when measuring: 1 << 20 is 1048576 pixels.
constexpr int kHuge = 1 << 20;

// Gives the shadow copy's offset for a corner and size, e.g. spLeftTop with size 2 is (-2, -2).
QPoint shadowOffset(TKitCustomLabel::TShadowPosition pos, int s) {
  switch (pos) {
    case TKitCustomLabel::spLeftTop: return QPoint(-s, -s);
    case TKitCustomLabel::spLeftBottom: return QPoint(-s, s);
    case TKitCustomLabel::spRightBottom: return QPoint(s, s);
    case TKitCustomLabel::spRightTop: return QPoint(s, -s);
  }
  return QPoint();
}

// The text's extent placed at the rect's top left, as a measuring DrawText
// reports it: the width bounds only wrapped text.
QRect measured(const QFont &font, const QString &text, const QRect &r, int flags) {
  const QFontMetrics fm(font);
  const bool wrap = flags & Qt::TextWordWrap;
  // Alignment flags are swapped for left and top, so boundingRect reports the extent from the
  // bounds' top-left instead of an aligned position.
  const int plain = (flags & ~int(Qt::AlignHorizontal_Mask | Qt::AlignVertical_Mask)) | Qt::AlignLeft | Qt::AlignTop;
  // Only wrapped text is bounded in width, to at least 1 pixel; unwrapped text runs as one
  // unbroken line.
  const QRect bounds(0, 0, wrap ? std::max(r.width(), 1) : kHuge, kHuge);
  return QRect(r.topLeft(), fm.boundingRect(bounds, plain, text).size());
}

}  // namespace

int DrawTextWithShadow(QPainter *painter, const QFont &font, const QString &text, QRect &rect, int flags,
                       TKitCustomLabel::TShadowPosition pos, int size, const QColor &shadowColor,
                       const QColor &textColor) {
  const QRect shadowRect = rect.translated(shadowOffset(pos, size));
  // The height is taken from the shadow copy, which is the same size as the text.
  const int height = measured(font, text, shadowRect, flags).height();
  if (painter) {
    painter->save();
    painter->setFont(font);
    painter->setPen(shadowColor);
    // The shadow is drawn first so the caption lies over it.
    painter->drawText(shadowRect, flags, text);
    painter->setPen(textColor);
    painter->drawText(rect, flags, text);
    painter->restore();
  } else {
    // Example: rect at (1,0), size 1, spLeftTop, and text 40x15 give a shadow extent at (0,-1) and
    // a text extent at (1,0), whose union is 41x16 at (0,-1); the return is 15 + 1 = 16.
    rect = measured(font, text, shadowRect, flags) | measured(font, text, rect, flags);
  }
  // An empty measurement returns 0 without the shadow size added.
  return height > 0 ? height + size : height;
}

TKitCustomLabel::TKitCustomLabel(QWidget *parent) : QWidget(parent) {
  resize(65, 17);
  // Follows whether the linked control holds focus, and repaints only when the focus rectangle is
  // shown and the state really changed.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
    const bool focused = focusControl_ && now == focusControl_;
    if (focused == focused_) return;
    focused_ = focused;
    if (showFocus_) update();
  });
}

QColor TKitCustomLabel::TextColor() const { return palette().color(QPalette::WindowText); }

QString TKitCustomLabel::LabelText() const { return caption_; }

int TKitCustomLabel::baseFlags() const {
  // taLeftJustify, and any value not listed, maps to left alignment.
  const int align = alignment_ == TKitButtonGlyph::taRightJustify ? Qt::AlignRight
                    : alignment_ == TKitButtonGlyph::taCenter     ? Qt::AlignHCenter
                                                                  : Qt::AlignLeft;
  return (wordWrap_ ? Qt::TextWordWrap : 0) | Qt::TextExpandTabs | align;
}

int TKitCustomLabel::DrawCaption(QPainter *painter, QRect &rect, int flags, bool measure) const {
  QString text = LabelText();
  // An empty caption, or a lone & that draws nothing as a mnemonic, is measured as a space so it
  // keeps one line's height.
  if (measure && (text.isEmpty() || (showAccelChar_ && text == QLatin1String("&")))) text += QLatin1Char(' ');
  if (showAccelChar_) flags |= Qt::TextShowMnemonic;
  const QPalette &pal = palette();
  QColor ink = TextColor();
  QColor shadow = widgetColor(shadowColor_, pal);
  TShadowPosition pos = shadowPos_;
  int size = shadowSize_;
  // A disabled label uses grey text with a highlight shadow, and with no shadow it gets an
  // engraved look one pixel right and down.
  if (!isEnabled()) {
    ink = widgetColor(systemColor(kColorGrayText), pal);
    shadow = widgetColor(systemColor(kColorBtnHighlight), pal);
    if (size == 0) {  // engraved
      pos = spRightBottom;
      size = 1;
    }
  }
  // When measuring, the painter is dropped, so DrawTextWithShadow only grows rect.
  return DrawTextWithShadow(measure ? nullptr : painter, font(), text, rect, flags, pos, size, shadow, ink);
}

void TKitCustomLabel::paintEvent(QPaintEvent *) {
  // A disabled label cannot stay pressed, so a click begun before disabling cannot complete.
  if (!isEnabled()) pressed_ = false;
  QPainter p(this);
  if (!transparent_) p.fillRect(rect(), widgetColor(color_, palette()));
  QRect r = rect().adjusted(1, 0, -1, 0);
  const int flags = baseFlags();
  if (layout_ != tlTop) {
    QRect m = r;
    DrawCaption(nullptr, m, flags, true);
    // Example: height 17 and a measured bottom of 14 give a shift of 3 for tlBottom and 1 for
    // tlCenter.
    int shift = height() - (m.y() + m.height());
    if (layout_ == tlCenter) shift /= 2;
    r.translate(0, shift);
  }
  DrawCaption(&p, r, flags, false);
  if (showFocus_ && focusControl_ && focused_) {
    QStyleOptionFocusRect option;
    option.initFrom(this);
    option.rect = r.adjusted(-1, 0, 1, 0);
    option.backgroundColor = widgetColor(color_, palette());
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &p, this);
  }
}

void TKitCustomLabel::FitToText() {
  if (!autoSize_) return;
  // Measured without alignment flags; the width adds back the two inset pixels.
  QRect r = rect().adjusted(1, 0, -1, 0);
  DrawCaption(nullptr, r, (wordWrap_ ? Qt::TextWordWrap : 0) | Qt::TextExpandTabs, true);
  const int w = r.width() + 2, h = r.height();
  const QRect g = geometry();
  // Right-justified labels keep their right edge: at x 100 and width 65, shrinking to 40 moves the
  // left to 125.
  const int left = alignment_ == TKitButtonGlyph::taRightJustify ? g.x() + g.width() - w : g.x();
  setGeometry(left, g.y(), w, h);
}

void TKitCustomLabel::CheckMouseInside() {
  // Recomputed from the live cursor position, the enabled state and window activity, and it
  // notifies only on a change.
  const bool inside = isEnabled() && QApplication::widgetAt(QCursor::pos()) == this && IsThreadWindowActive();
  if (inside == mouseInside_) return;
  mouseInside_ = inside;
  if (inside) NotifyMouseEnter();
  else NotifyMouseLeave();
}

void TKitCustomLabel::mousePressEvent(QMouseEvent *event) {
  if (event->button() == Qt::LeftButton && isEnabled()) pressed_ = true;
  if (event->button() == Qt::RightButton) CheckMouseInside();
}

void TKitCustomLabel::mouseReleaseEvent(QMouseEvent *event) {
  if (event->button() == Qt::LeftButton) {
    const bool wasPressed = pressed_;
    pressed_ = false;
    // clicked needs both the press and the release on this label while it is enabled.
    if (wasPressed && rect().contains(event->position().toPoint())) emit clicked();
  }
  if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton) CheckMouseInside();
}

void TKitCustomLabel::enterEvent(QEnterEvent *event) {
  QWidget::enterEvent(event);
  // Enter is ignored while no window of the program is active.
  if (mouseInside_ || !isEnabled() || !IsThreadWindowActive()) return;
  mouseInside_ = true;
  NotifyMouseEnter();
}

void TKitCustomLabel::leaveEvent(QEvent *event) {
  QWidget::leaveEvent(event);
  // While the left button is held, leave is not reported; the release re-checks it.
  if (!mouseInside_ || !isEnabled() || pressed_) return;
  mouseInside_ = false;
  NotifyMouseLeave();
}

void TKitCustomLabel::changeEvent(QEvent *event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::FontChange) FitToText();
  if (event->type() == QEvent::EnabledChange) {
    update();
    CheckMouseInside();
  }
}

void TKitCustomLabel::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  CheckMouseInside();
}

void TKitCustomLabel::setCaption(const QString &caption) {
  if (caption == caption_) return;
  caption_ = caption;
  // The shortcut follows the new mnemonic, and FitToText runs last so auto-size uses the new text.
  updateShortcut();
  update();
  FitToText();
}

void TKitCustomLabel::updateShortcut() {
  // The old shortcut is deleted first, and a caption without a mnemonic leaves none.
  delete shortcut_;
  shortcut_ = nullptr;
  const QKeySequence key = QKeySequence::mnemonic(caption_);
  if (key.isEmpty()) return;
  shortcut_ = new QShortcut(key, this);  // owned by this label
  connect(shortcut_, &QShortcut::activated, this, [this] {
    // Focus moves only when this label and the linked control are both enabled and mnemonics are
    // shown.
    if (focusControl_ && isEnabled() && showAccelChar_ && focusControl_->isEnabled())
      focusControl_->setFocus(Qt::ShortcutFocusReason);
  });
}

void TKitCustomLabel::setAlignment(TKitButtonGlyph::TAlignment a) {
  if (a == alignment_) return;
  alignment_ = a;
  update();
}

void TKitCustomLabel::setTextLayout(TTextLayout layout) {
  if (layout == layout_) return;
  layout_ = layout;
  update();
}

void TKitCustomLabel::setWordWrap(bool on) {
  if (on == wordWrap_) return;
  wordWrap_ = on;
  FitToText();
}

void TKitCustomLabel::setAutoSize(bool on) {
  if (on == autoSize_) return;
  autoSize_ = on;
  FitToText();
}

void TKitCustomLabel::setShowAccelChar(bool on) {
  if (on == showAccelChar_) return;
  showAccelChar_ = on;
  update();
}

void TKitCustomLabel::setTransparent(bool on) {
  if (on == transparent_) return;
  transparent_ = on;
  // An opaque label fills its whole rect in paintEvent, so Qt need not clear the background first.
  setAttribute(Qt::WA_OpaquePaintEvent, !on);
  update();
}

void TKitCustomLabel::setFocusControl(QWidget *control) {
  // Held in a QPointer, so a deleted control reads back as null.
  focusControl_ = control;
  focused_ = control && control->hasFocus();
  if (showFocus_) update();
}

void TKitCustomLabel::setShowFocus(bool on) {
  if (on == showFocus_) return;
  showFocus_ = on;
  update();
}

void TKitCustomLabel::setShadowColor(uint color) {
  if (color == shadowColor_) return;
  shadowColor_ = color;
  update();
}

void TKitCustomLabel::setShadowSize(int size) {
  // Example: 300 becomes 255.
  size = std::clamp(size, 0, 255);  // a byte
  if (size == shadowSize_) return;
  shadowSize_ = size;
  update();
  // The shadow enlarges the measured text, so the auto size is redone.
  FitToText();
}

void TKitCustomLabel::setShadowPos(TShadowPosition pos) {
  if (pos == shadowPos_) return;
  shadowPos_ = pos;
  update();
}

void TKitCustomLabel::setColor(uint color) {
  if (color == color_) return;
  color_ = color;
  update();
}

QM_REGISTER_CLASS(TKitLabel);

}  // namespace qm
