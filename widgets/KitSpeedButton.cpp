/*
 * Draws and drives a push button that can stick down as part of a sibling group, drop a menu, and
 * repeat its click while held. A press goes through press(), which may run the menu modally, marks
 * a drag and may start the repeat timer. mouseMoveEvent follows the pointer during the drag, and
 * release() settles the new down state and fires Click(). state_ is the look that paintEvent
 * draws, while down_ is the sticky group state; buttons in one group keep each other consistent
 * through broadcastGroup() and groupButtonPressed().
 */
#include "widgets/KitSpeedButton.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>
#include <QTimer>
#include <algorithm>

#include "platform/ui/ClassRegistry.h"
#include "platform/ui/ErrorHandler.h"
#include "widgets/KitColors.h"
#include "widgets/KitGraphics.h"

namespace qm {
namespace {

using S = TKitButtonGlyph::TButtonState;

// Top and left in one colour, bottom and right in the other (the corner
// pixels at top right and bottom left go to the second); shrinks by 1.
void frame3D(QPainter &p, QRect &r, const QColor &topLeft, const QColor &bottomRight) {
  // Worked on a 25 by 25 rect (l = t = 0, rt = b = 24): the left edge is x 0 rows 0..23, the top
  // is y 0 columns 0..23, the right is x 24 rows 0..24 and the bottom is y 24 columns 0..24.
  const int l = r.left(), t = r.top(), rt = r.right(), b = r.bottom();
  p.fillRect(QRect(l, t, 1, b - t), topLeft);
  p.fillRect(QRect(l, t, rt - l, 1), topLeft);
  p.fillRect(QRect(rt, t, 1, b - t + 1), bottomRight);
  p.fillRect(QRect(l, b, rt - l + 1, 1), bottomRight);
  // Shrinking the caller's rect makes successive frames nest inward, one ring per call.
  r.adjust(1, 1, -1, -1);
}

void frameRect(QPainter &p, QRect &r, const QColor &color) { frame3D(p, r, color, color); }

}  // namespace

// The point is relative to the button's top left, and press() maps it to global co-ordinates. For
// a 25 by 25 button dropping at the bottom, left alignment gives (-1, 25), right gives (26, 25)
// and centre gives (12, 25); dmpRight falls through to the second switch, where left alignment
// gives (25, -1).
QPoint TKitSpeedButton::MenuPoint(TKitDropDownMenuPos position, TPopupMenu::TPopupAlignment alignment, QSize size) {
  const int w = size.width(), h = size.height();
  if (position == dmpBottom) {
    switch (alignment) {
      case TPopupMenu::paLeft: return QPoint(-1, h);
      case TPopupMenu::paRight: return QPoint(w + 1, h);
      case TPopupMenu::paCenter: return QPoint(w / 2, h);
    }
  }
  switch (alignment) {
    case TPopupMenu::paLeft: return QPoint(w, -1);
    case TPopupMenu::paRight: return QPoint(-1, -1);
    case TPopupMenu::paCenter: return QPoint(w / 2, h);
  }
  return QPoint();
}

TKitSpeedButton::TKitSpeedButton(QWidget *parent) : QWidget(parent) {
  resize(25, 25);
  setForegroundRole(QPalette::Text);
  // Hover events stay off: entering and leaving are tracked by enterEvent, leaveEvent and
  // updateTracking instead.
  setAttribute(Qt::WA_Hover, false);
  // Any change inside the glyph painter schedules a repaint, so glyph changes need no update() of
  // their own.
  glyph_.setOnChange([this] { update(); });
}

TKitSpeedButton::~TKitSpeedButton() = default;

void TKitSpeedButton::setAlignment(TKitButtonGlyph::TAlignment a) {
  if (a == glyph_.alignment()) return;
  glyph_.setAlignment(a);
  update();
}

void TKitSpeedButton::setAllowAllUp(bool on) {
  if (on == allowAllUp_) return;
  allowAllUp_ = on;
  broadcastGroup();
}

void TKitSpeedButton::setAllowTimer(bool on) {
  allowTimer_ = on;
  // Turning repeating off destroys the timer, and press() builds a new one the next time repeating
  // is on.
  if (!on) repeat_.reset();
}

void TKitSpeedButton::setGroupIndex(int index) {
  if (index == groupIndex_) return;
  groupIndex_ = index;
  // Siblings in the new group copy allowAllUp_, and if this button and one of them are both down,
  // that sibling goes up.
  broadcastGroup();
}

void TKitSpeedButton::setDown(bool on) {
  // Group 0 means no group, so such a button can never stay down.
  if (groupIndex_ == 0) on = false;
  if (on == down_) return;
  // With allowAllUp_ off, a down button never comes up through setDown(false). It only comes up
  // when a sibling goes down, through groupButtonPressed.
  if (down_ && !allowAllUp_) return;
  down_ = on;
  state_ = on ? S::bsExclusive : S::bsUp;
  update();
  // Only going down is announced, so that the button that was down in the same group comes up.
  if (on) broadcastGroup();
}

void TKitSpeedButton::broadcastGroup() {
  // Only direct children of the parent are searched, so buttons in another container are outside
  // the group.
  if (!parentWidget()) return;
  for (auto *other : parentWidget()->findChildren<TKitSpeedButton *>(Qt::FindDirectChildrenOnly))
    other->groupButtonPressed(groupIndex_, this);
}

void TKitSpeedButton::groupButtonPressed(int group, TKitSpeedButton *sender) {
  // The broadcast list includes the sender itself, so it is skipped here, as are buttons of other
  // groups.
  if (sender == this || group != groupIndex_) return;
  // Only a sender that is down pushes this button up. A broadcast from setAllowAllUp or
  // setGroupIndex with the sender up changes only allowAllUp_.
  if (sender->down_ && down_) {
    down_ = false;
    state_ = S::bsUp;
    update();
  }
  allowAllUp_ = sender->allowAllUp_;
}

void TKitSpeedButton::setDropDownMenu(QMenu *menu) {
  if (menu == menu_) return;
  menu_ = menu;  // a QPointer: a freed menu reads as none
  update();
}

void TKitSpeedButton::setMenuPosition(TKitDropDownMenuPos p) { menuPosition_ = p; }

void TKitSpeedButton::setCaption(const QString &caption) {
  if (caption == caption_) return;
  caption_ = caption;
  updateShortcut();
  update();
}

void TKitSpeedButton::updateShortcut() {
  delete shortcut_;
  shortcut_ = nullptr;
  // QKeySequence::mnemonic takes the character after an ampersand, so "&Save" gives Alt+S. A
  // caption without one gives an empty sequence and no shortcut.
  const QKeySequence key = QKeySequence::mnemonic(caption_);
  if (key.isEmpty()) return;
  shortcut_ = new QShortcut(key, this);  // owned by this button
  connect(shortcut_, &QShortcut::activated, this, [this] {
    // A disabled button ignores its mnemonic.
    if (isEnabled()) guarded([this] { Click(); });
  });
}

void TKitSpeedButton::setFlat(bool on) {
  if (on == flat_) return;
  flat_ = on;
  update();
}

void TKitSpeedButton::setGrayedInactive(bool on) {
  if (on == grayedInactive_) return;
  grayedInactive_ = on;
  update();
}

void TKitSpeedButton::setLayout(TKitButtonGlyph::TButtonLayout layout) {
  if (layout == layout_) return;
  layout_ = layout;
  update();
}

void TKitSpeedButton::setMargin(int margin) {
  if (margin == margin_ || margin < -1) return;
  margin_ = margin;
  update();
}

void TKitSpeedButton::setMarkDropDown(bool on) {
  if (on == markDropDown_) return;
  markDropDown_ = on;
  update();
}

void TKitSpeedButton::setNumGlyphs(int n) {
  glyph_.setNumGlyphs(std::min(n, 5));
  update();
}

void TKitSpeedButton::setSpacing(int spacing) {
  if (spacing == spacing_) return;
  spacing_ = spacing;
  update();
}

void TKitSpeedButton::setButtonStyle(TButtonStyle style) {
  if (style == style_) return;
  style_ = style;
  update();
}

void TKitSpeedButton::setTransparent(bool on) {
  if (on == transparent_) return;
  transparent_ = on;
  update();
}

void TKitSpeedButton::setWordWrap(bool on) {
  if (on == glyph_.wordWrap()) return;
  glyph_.setWordWrap(on);
  update();
}

void TKitSpeedButton::paintEvent(QPaintEvent *) {
  // Enablement is applied at paint time: a disabled button draws disabled, and any drag in
  // progress ends.
  if (!isEnabled()) {
    state_ = S::bsDisabled;
    dragging_ = false;
  } else if (state_ == S::bsDisabled) {
    // Once enabled again, the look is rebuilt from down_, so a grouped button that was down is
    // drawn down again.
    state_ = down_ && groupIndex_ != 0 ? S::bsExclusive : S::bsUp;
  }
  // A flat button away from the mouse draws no frame. look drives the frame code, while state_
  // keeps the real state.
  const State look = flat_ && !mouseInside_ ? S::bsInactive : state_;
  const QPalette &pal = palette();
  const QColor face = widgetColor(clBtnFace, pal);
  const QColor highlight = widgetColor(clBtnHighlight, pal);
  const QColor shadow = widgetColor(clBtnShadow, pal);
  const QColor frame = widgetColor(clWindowFrame, pal);

  QPainter p(this);
  QRect r = rect();
  p.fillRect(r, face);
  // The parent's pixels are copied over the face fill, so the frame and glyph are drawn on the
  // parent's background.
  if (transparent_) CopyParentImage(this, p);
  const bool pressed = state_ == S::bsDown || state_ == S::bsExclusive;
  // The frame is skipped for an inactive look unless the button is stuck down; the rect then only
  // shrinks by 2 on each side.
  if (look != S::bsInactive || state_ == S::bsExclusive) {
    if (!pressed) {
      if (newStyle() && !flat_) {
        frame3D(p, r, highlight, frame);
        frame3D(p, r, face, shadow);
      } else {
        if (newStyle()) {
          frame3D(p, r, highlight, shadow);
        } else if (!flat_) {
          frameRect(p, r, frame);
          frame3D(p, r, highlight, shadow);
        } else {
          frame3D(p, r, highlight, frame);
        }
        r.adjust(1, 1, -1, -1);
      }
    } else {
      if (newStyle()) {
        frame3D(p, r, frame, highlight);
        if (!flat_) frame3D(p, r, shadow, face);
      } else if (!flat_) {
        frameRect(p, r, frame);
        p.fillRect(QRect(r.left(), r.top(), 1, r.height()), shadow);
        p.fillRect(QRect(r.left(), r.top(), r.width(), 1), shadow);
      } else {
        frame3D(p, r, frame, highlight);
      }
      r.adjust(1, 1, -1, -1);
    }
  } else {
    r.adjust(2, 2, -2, -2);
  }
  // A stuck-down button that isn't transparent gets a face and highlight checker fill, grown by
  // one pixel on each side. A flat one gets it only while the mouse is away.
  if (state_ == S::bsExclusive && !transparent_ && (!flat_ || look == S::bsInactive)) {
    p.fillRect(r.adjusted(-1, -1, 1, 1), QBrush(CreateCheckerBitmap(colorRef(face), colorRef(highlight))));
  }
  const QPoint offset = pressed ? QPoint(1, 1) : QPoint(0, 0);
  // The inactive look reaches the glyph only while grayedInactive_ is on. For example, a flat
  // button with the mouse outside passes bsInactive when it is on, and its plain state when it is
  // off. A disabled button always passes bsDisabled.
  const State glyphState = state_ == S::bsDisabled || !grayedInactive_ ? state_ : look;
  // The drop-down mark needs both markDropDown_ and a live menu; menu_ reads null once the menu is
  // freed.
  glyph_.Draw(p, r, offset, caption_, layout_, margin_, spacing_, glyphState, markDropDown_ && menu_, font(),
              pal.color(foregroundRole()), pal);
}

void TKitSpeedButton::mousePressEvent(QMouseEvent *event) {
  // Presses that arrive while press() is still running the modal menu are dropped.
  if (event->button() != Qt::LeftButton || menuShowing_) return;
  press(event->position().toPoint());
}

void TKitSpeedButton::mouseDoubleClickEvent(QMouseEvent *event) {
  if (event->button() != Qt::LeftButton || menuShowing_) return;
  press(event->position().toPoint());
  // The second press of a double-click also goes through press(). dblClick fires only if down_ is
  // set at that point, which a button with no group never is.
  if (down_) emit dblClick();
}

void TKitSpeedButton::press(const QPoint &pos) {
  // A pressed enabled button counts as hovered, so a flat one shows its frame at once.
  mouseInside_ = isEnabled();
  if (!down_) {
    state_ = S::bsDown;
    // repaint rather than update, so the pressed look shows before the menu's modal loop below
    // starts.
    repaint();
  }
  dragging_ = true;
  menuShowing_ = true;
  menuShown_ = false;
  if (menu_ && TPopupMenu::autoPopupOf(menu_)) {
    menuShown_ = true;
    if (auto *popup = qobject_cast<TPopupMenu *>(menu_)) popup->setPopupComponent(this);
    const QPoint at = mapToGlobal(MenuPoint(menuPosition_, TPopupMenu::alignmentOf(menu_), size()));
    // Detects the button being deleted while the menu's event loop runs.
    const QPointer<TKitSpeedButton> self(this);
    // A menu with no entry to show drops nothing, as on the desktop: an empty
    // pop-up would only swallow the next click.
    const auto entries = menu_->actions();
    if (std::any_of(entries.begin(), entries.end(),
                    [](const QAction *a) { return a->isVisible() && !a->isSeparator(); }))
      menu_->exec(TPopupMenu::popupOrigin(menu_, at));
    if (!self) return;
    // The release that closed the menu went to the menu, so the button is released here at the
    // press position, which counts as inside. menuShown_ keeps release() from calling Click().
    release(pos);
    // The click that closed the menu on this button must not press it again.
    const auto leftInside = [this](const QEvent *e) {
      const auto *m = static_cast<const QMouseEvent *>(e);
      return m->button() == Qt::LeftButton && rect().contains(m->position().toPoint());
    };
    if (!RemovePendingMessage(this, QEvent::MouseButtonPress, leftInside))
      RemovePendingMessage(this, QEvent::MouseButtonDblClick, leftInside);
  }
  menuShowing_ = false;
  // The first tick comes after initPause_, and timerTick then switches to repeatInterval_.
  if (allowTimer_) {
    if (!repeat_) {
      repeat_ = std::make_unique<QTimer>(this);
      repeat_->setObjectName(QStringLiteral("RepeatTimer"));
      connect(repeat_.get(), &QTimer::timeout, this, &TKitSpeedButton::timerTick);
    }
    repeat_->setInterval(initPause_);
    repeat_->start();
  }
}

void TKitSpeedButton::timerTick() {
  repeat_->setInterval(repeatInterval_);
  // Clicks only while the pointer holds the button pressed inside it. Moving out sets bsUp, and a
  // grouped down button shows bsExclusive, so neither repeats.
  if (state_ != S::bsDown || !dragging_) return;
  try {
    Click();
  } catch (...) {
    // repeat_ is tested because setAllowTimer(false) may have reset it during Click().
    if (repeat_) repeat_->stop();
    handleException(std::current_exception());
  }
}

void TKitSpeedButton::mouseMoveEvent(QMouseEvent *event) {
  if (!dragging_) return;
  const bool inside = rect().contains(event->position().toPoint());
  // A grouped button that is already down stays bsExclusive wherever the pointer goes. Any other
  // button shows bsDown inside and bsUp outside.
  const State next = down_ ? S::bsExclusive : inside ? S::bsDown : S::bsUp;
  if (next != state_) {
    state_ = next;
    update();
  }
}

void TKitSpeedButton::mouseReleaseEvent(QMouseEvent *event) {
  if (event->button() != Qt::LeftButton) return;
  release(event->position().toPoint());
  if (repeat_) repeat_->stop();
}

void TKitSpeedButton::release(const QPoint &pos) {
  // Does nothing unless a press started a drag, so a second release, or one after paintEvent ended
  // the drag, is ignored.
  if (!dragging_) return;
  dragging_ = false;
  const bool inside = rect().contains(pos);
  // An ungrouped button just pops up. Clearing mouseInside_ makes updateTracking below test the
  // pointer again and emit enter or leave.
  if (groupIndex_ == 0) {
    state_ = S::bsUp;
    mouseInside_ = false;
  } else if (inside) {
    // Inside, the down state toggles under setDown's rules, so a down button without allowAllUp_
    // stays down.
    setDown(!down_);
    state_ = down_ ? S::bsExclusive : S::bsUp;
  } else if (down_) {
    state_ = S::bsExclusive;
  }
  update();
  // Click() runs only for a release inside the button, on a press that did not drop the menu.
  if (inside && !menuShown_) Click();
  updateTracking();
}

void TKitSpeedButton::updateTracking() {
  const bool inside = isEnabled() && QApplication::widgetAt(QCursor::pos()) == this && IsThreadWindowActive();
  if (inside == mouseInside_) return;
  mouseInside_ = inside;
  if (flat_) update();
  if (inside) emit mouseEnter();
  else emit mouseLeave();
}

void TKitSpeedButton::enterEvent(QEnterEvent *event) {
  QWidget::enterEvent(event);
  if (!isEnabled() || mouseInside_ || !IsThreadWindowActive()) return;
  mouseInside_ = true;
  if (flat_) update();
  emit mouseEnter();
}

void TKitSpeedButton::leaveEvent(QEvent *event) {
  QWidget::leaveEvent(event);
  // Leaving during a drag keeps the button hovered; release() settles it later through
  // updateTracking.
  if (!mouseInside_ || !isEnabled() || dragging_) return;
  mouseInside_ = false;
  if (flat_) update();
  emit mouseLeave();
}

void TKitSpeedButton::changeEvent(QEvent *event) {
  QWidget::changeEvent(event);
  switch (event->type()) {
    case QEvent::EnabledChange:
      updateTracking();
      update();
      break;
    case QEvent::PaletteChange:
      glyph_.Invalidate();
      update();
      break;
    case QEvent::FontChange: update(); break;
    default: break;
  }
}

void TKitSpeedButton::Click() {
  // Zero closes nothing, and a window that isn't a QDialog ignores the result. clicked() is
  // emitted after done(), so handlers run after the dialog has closed.
  if (modalResult_ != 0) {
    if (auto *dialog = qobject_cast<QDialog *>(window())) dialog->done(modalResult_);
  }
  emit clicked();
}

QM_REGISTER_CLASS(TKitSpeedButton);

}  // namespace qm
