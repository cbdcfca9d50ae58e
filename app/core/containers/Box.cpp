/*
 * Draws a bevelled panel and builds its children in two phases. Every frame setter recomputes the
 * contents margins, so aligned children and paintEvent count the same rings. construct() runs once
 * the most derived object exists: it reads the layouts, then calls layoutRead() and emits
 * created(). destroying() fires once, from whichever destructor runs first.
 */
#include "app/core/containers/Box.h"

#include <QPainter>

#include "platform/ui/ErrorHandler.h"
#include "platform/ui/Layout.h"
#include "platform/picture/Color.h"

namespace qm {
namespace {
// A 3-D frame one pixel wide per step; the corners at top right and bottom
// left take the bottom colour.
void frame3D(QPainter &p, QRect &r, const QColor &top, const QColor &bottom, int width) {
  // r shrinks in place, so the caller's next frame lands inside this one. The loop ends early once
  // the rectangle is empty.
  for (int i = 0; i < width && r.width() > 0 && r.height() > 0; ++i) {
    p.fillRect(QRect(r.left(), r.top(), r.width() - 1, 1), top);
    p.fillRect(QRect(r.left(), r.top(), 1, r.height() - 1), top);
    p.fillRect(QRect(r.right(), r.top(), 1, r.height()), bottom);
    p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), bottom);
    r.adjust(1, 1, -1, -1);
  }
}
}  // namespace

// A plain box is a panel in the button face colour.
TBox::TBox(QWidget *parent) : QWidget(parent), color_(systemColor(kColorBtnFace)) { updateMargins(); }

TBox::~TBox() { fireDestroyOnce(); }

QM_REGISTER_CLASS(TBox);

void TBox::construct() {
  // A plain TBox returns here, so it never calls layoutRead() and never emits created().
  if (metaObject() == &TBox::staticMetaObject) return;
  loadLayout(this, &TBox::staticMetaObject);
  layoutRead();
  guarded([this] { emit created(); });
}

// The Final destructor and ~TBox both call this. The flag keeps destroying() to one emission.
void TBox::fireDestroyOnce() {
  if (destroyFired_) return;
  destroyFired_ = true;
  guarded([this] { emit destroying(); });
}

void TBox::setBevelInner(TBevelCut b) {
  bevelInner_ = b;
  updateMargins();
}
void TBox::setBevelOuter(TBevelCut b) {
  bevelOuter_ = b;
  updateMargins();
}
void TBox::setBevelWidth(int w) {
  // The bevel stays at least 1 pixel wide and the border at least 0.
  bevelWidth_ = std::max(1, w);
  updateMargins();
}
void TBox::setBorderWidth(int w) {
  borderWidth_ = std::max(0, w);
  updateMargins();
}
void TBox::setBorderStyle(TBorderStyle s) {
  borderStyle_ = s;
  updateMargins();
}
void TBox::setColor(uint c) {
  color_ = c;
  update();
}

// Aligned children fill what the border and the bevels leave.
void TBox::updateMargins() {
  // Example: border width 2 with bsSingle, a raised outer bevel, no inner bevel and bevel width 1
  // give 2 + 2 + 1 = 5 pixels per side. paintEvent draws the same rings.
  int m = borderWidth_ + (borderStyle_ == bsSingle ? 2 : 0);
  if (bevelOuter_ != bvNone) m += bevelWidth_;
  if (bevelInner_ != bvNone) m += bevelWidth_;
  setContentsMargins(m, m, m, m);
  realign(this);
  update();
}

void TBox::paintEvent(QPaintEvent *) {
  QPainter p(this);
  const QPalette &pal = palette();
  const QColor light = widgetColor(systemColor(kColorBtnHighlight), pal);
  const QColor dark = widgetColor(systemColor(kColorBtnShadow), pal);
  const QColor fill = widgetColor(color_, pal);
  QRect r = rect();
  if (borderStyle_ == bsSingle) {
    // The sunken client edge of a bordered panel.
    frame3D(p, r, dark, light, 1);
    // Second ring of the bordered edge, in the palette's shadow and midlight colours.
    frame3D(p, r, pal.color(QPalette::Shadow), pal.color(QPalette::Midlight), 1);
  }
  auto bevel = [&](TBevelCut cut) {
    if (cut == bvNone) return;
    // Every cut other than bvNone and bvLowered, bvSpace included, draws in the raised colours.
    if (cut == bvLowered) frame3D(p, r, dark, light, bevelWidth_);
    else frame3D(p, r, light, dark, bevelWidth_);
  };
  bevel(bevelOuter_);
  // The border is drawn as rings of the fill colour inside the outer bevel.
  for (int i = 0; i < borderWidth_ && r.width() > 0 && r.height() > 0; ++i) {
    frame3D(p, r, fill, fill, 1);
  }
  bevel(bevelInner_);
  if (r.width() > 0 && r.height() > 0) p.fillRect(r, fill);
}

void TBox::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  emit resized();
}

}  // namespace qm
