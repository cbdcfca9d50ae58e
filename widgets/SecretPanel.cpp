/*
 * Scrolls a panel's lines through its client area, one pixel per timer tick. setActive(true) runs
 * PrepareText, which records font, colours and geometry (through CalcRects) and creates the
 * off-screen picture, then enables the timer. Each TimerTick moves scrollPos_ on by one pixel.
 * PaintText then redraws the whole picture at that offset and queues an update, and paintEvent
 * draws the frame, the glyph and the picture. State that ticks touch is read and written under the
 * recursive lock_. While active, property setters call changed() to prepare again. Stopping
 * disables the timer under the lock, drops the picture and shows again the children hidden at
 * start.
 */
#include "widgets/SecretPanel.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

#include "platform/ui/ClassRegistry.h"
#include "widgets/KitColors.h"
#include "widgets/KitGraphics.h"
#include "widgets/KitTimer.h"

namespace qm {
namespace {

// Draws `width` rings, each one pixel thick: top and left edges in topLeft, right and bottom edges
// in bottomRight. r shrinks by one pixel on each side per ring, so the caller is left with the
// inner rectangle. For example, 100x50 at (0,0) with width 2 ends as 96x46 at (2,2). The loop
// stops early once r is empty.
void frame3D(QPainter &p, QRect &r, const QColor &topLeft, const QColor &bottomRight, int width) {
  for (int i = 0; i < width && r.width() > 0 && r.height() > 0; ++i) {
    p.fillRect(QRect(r.left(), r.top(), r.width() - 1, 1), topLeft);
    p.fillRect(QRect(r.left(), r.top(), 1, r.height() - 1), topLeft);
    p.fillRect(QRect(r.right(), r.top(), 1, r.height()), bottomRight);
    p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), bottomRight);
    r.adjust(1, 1, -1, -1);
  }
}

}  // namespace

// The timer starts disabled at 30 ms. A sync event of false matches the default of asyncDrawing_,
// which is true.
TSecretPanel::TSecretPanel(QWidget *parent) : QWidget(parent), timer_(std::make_unique<TKitTimer>()) {
  timer_->setEnabled(false);
  timer_->setInterval(30);
  timer_->setSyncEvent(false);
  timer_->setOnTimer([this](TKitTimer *) { TimerTick(); });
}

TSecretPanel::~TSecretPanel() {
  setActive(false);
  timer_.reset();  // joins the worker while everything it uses still exists
}

int TSecretPanel::interval() const { return timer_->interval(); }
void TSecretPanel::setInterval(int ms) { timer_->setInterval(ms); }

void TSecretPanel::setAsyncDrawing(bool on) {
  asyncDrawing_ = on;
  // SyncEvent is always the inverse of AsyncDrawing.
  timer_->setSyncEvent(!on);
}

QStringList TSecretPanel::lines() const {
  std::lock_guard lock(lock_);
  return lines_;
}

QRect TSecretPanel::textRect() const {
  std::lock_guard lock(lock_);
  return textRect_;
}
QRect TSecretPanel::paintRect() const {
  std::lock_guard lock(lock_);
  return paintRect_;
}
QPoint TSecretPanel::glyphOrigin() const {
  std::lock_guard lock(lock_);
  return glyphOrigin_;
}
int TSecretPanel::lineHeight() const {
  std::lock_guard lock(lock_);
  return lineHeight_;
}
int TSecretPanel::scrollLength() const {
  std::lock_guard lock(lock_);
  return scrollLength_;
}
int TSecretPanel::scrollPos() const {
  std::lock_guard lock(lock_);
  return scrollPos_;
}
QImage TSecretPanel::offscreen() const {
  std::lock_guard lock(lock_);
  // copy() gives the caller its own pixels, apart from the image that ticks keep drawing into.
  return hasOffscreen_ ? offscreen_.copy() : QImage();
}

void TSecretPanel::CalcRects() {
  std::lock_guard lock(lock_);
  // Example: border width 0, a lowered outer bevel of width 1 and no inner bevel give border 1. On
  // a 200x100 client that makes paintRect_ (1,1,198,98) and text bounds l=t=4, r=196, b=96.
  const int border =
      borderWidth_ + (bevelOuter_ != bvNone ? bevelWidth_ : 0) + (bevelInner_ != bvNone ? bevelWidth_ : 0);
  const QRect client = rect();
  paintRect_ = client.adjusted(border, border, -border, -border);
  // As left, top, right and bottom with exclusive right and bottom.
  int l = border + 3, t = border + 3, r = client.width() - border - 3, b = client.height() - border - 3;
  const int gw = glyph_.isNull() ? 0 : glyph_.width(), gh = glyph_.isNull() ? 0 : glyph_.height();
  glyphOrigin_ = QPoint();
  // Example with glyGlyphLeft, a 16x16 glyph and border 1 on those bounds: the origin is (7,
  // 4+(92-16)/2) = (7,42), and the text then starts at l = 7+16+1+3 = 27. The max() keeps a glyph
  // taller than the room from starting above t.
  if (gw > 0 && gh > 0) {
    switch (glyphLayout_) {
      case glGlyphLeft:
        glyphOrigin_ = QPoint(l + 3, std::max(t, t + (b - t - gh) / 2));
        l = glyphOrigin_.x() + gw + border + 3;
        break;
      case glGlyphRight:
        glyphOrigin_ = QPoint(std::max(l, r - gw - 3), std::max(t, t + (b - t - gh) / 2));
        r = glyphOrigin_.x() - border - 3;
        break;
      case glGlyphTop:
        glyphOrigin_ = QPoint(std::max(l, l + (r - l - gw) / 2), t + 3);
        t = glyphOrigin_.y() + gh + border + 3 + 3;
        break;
      case glGlyphBottom:
        glyphOrigin_ = QPoint(std::max(l, l + (r - l - gw) / 2), std::max(t, b - gh - 3));
        b = glyphOrigin_.y() - border - 3 - 3;
        break;
    }
  }
  // Horizontal text is centred vertically. Only lines from firstLine_ to the last non-blank line
  // count, and firstLine_ is set by PrepareText before this call. Example: 92 pixels of height and
  // 3 lines of 15 give a spare of 23, so t=27 and b=73.
  if (direction_ == sdHorizontal) {
    int last = static_cast<int>(lines_.size()) - 1;
    while (last >= firstLine_ && lines_[last].trimmed().isEmpty()) --last;
    const int n = std::max(0, last - firstLine_ + 1);
    const int spare = (b - t - n * lineHeight_) / 2;
    if (spare > 0) {
      t += spare;
      b -= spare;
    }
  }
  // When the glyph and the borders leave no room, the rect is empty, and PaintText then draws
  // nothing.
  textRect_ = (r > l && b > t) ? QRect(l, t, r - l, b - t) : QRect(0, 0, 0, 0);
}

void TSecretPanel::PrepareText() {
  std::lock_guard lock(lock_);
  hasOffscreen_ = true;
  // Leading blank lines are skipped and never scroll.
  firstLine_ = 0;
  while (firstLine_ < lines_.size() && lines_[firstLine_].trimmed().isEmpty()) ++firstLine_;
  tickFont_ = font();
  ink_ = palette().color(QPalette::WindowText);
  highlight_ = widgetColor(systemColor(kColorBtnHighlight), palette());
  background_ = widgetColor(color_, palette());
  const QFontMetrics fm(tickFont_);
  // One extra pixel makes room for the one-pixel shadow of a raised or lowered text style.
  lineHeight_ = fm.height() + fm.leading() + (textStyle_ != bvNone ? 1 : 0);
  CalcRects();
  // Vertical text enters from the bottom edge and must leave at the top. Example: height 92, 5
  // lines, line height 15 gives a length of 92+75 = 167 ticks.
  if (direction_ == sdVertical) {
    scrollLength_ = textRect_.height() + (static_cast<int>(lines_.size()) - firstLine_) * lineHeight_;
  } else {
    // This uses the same 255-character cut that PaintText draws with.
    int widest = 0;
    for (int i = firstLine_; i < lines_.size(); ++i)
      widest = std::max(widest, fm.horizontalAdvance(lines_[i].left(255)));
    scrollLength_ = widest + textRect_.width();
  }
  // The image is at least 1x1, so it is not null even when the text rect is empty.
  offscreen_ = QImage(textRect_.size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
  offscreen_.fill(background_);
}

void TSecretPanel::PaintClient(QPainter &painter, const QRect &r) {
  // The default fills with the painter's current brush, which both callers set to the background
  // colour.
  if (onPaintClient_) onPaintClient_(this, painter, r);
  else painter.fillRect(r, painter.brush());
}

// The position grows until it reaches scrollLength_. Cycled text then wraps to 0; otherwise
// playback stops. The lock is released before setActive(false) is handed over through
// SynchronizeCall, since setActive takes the lock itself.
void TSecretPanel::TimerTick() {
  {
    std::unique_lock lock(lock_);
    if (scrollPos_ < scrollLength_) {
      ++scrollPos_;
    } else if (cycled_) {
      scrollPos_ = 0;
    } else {
      lock.unlock();
      timer_->SynchronizeCall([this] { setActive(false); });
      return;
    }
    // If a stop came first, the position has moved but nothing is drawn.
    if (!hasOffscreen_) return;
  }
  PaintText();
}

void TSecretPanel::PaintText() {
  std::lock_guard lock(lock_);
  // A stop may have come between the tick's test and this lock.
  if (!hasOffscreen_ || lines_.isEmpty() || textRect_.isEmpty()) return;
  const int w = textRect_.width(), h = textRect_.height();
  QPainter p(&offscreen_);
  // The translation puts the widget's textRect_ corner at the image origin, so only the part of
  // paintRect_ under the text lands in the picture.
  p.save();
  p.translate(-textRect_.topLeft());
  p.setBrush(background_);
  PaintClient(p, paintRect_);
  p.restore();
  p.setFont(tickFont_);
  QRect line;
  // Vertical text starts at the bottom (scrollPos 1 puts the first line's top at h-1). Horizontal
  // text starts at the right edge, and its band is as wide as the widest line.
  if (direction_ == sdVertical) line = QRect(0, h - scrollPos_, w, lineHeight_);
  else line = QRect(w - scrollPos_, 0, scrollLength_ - w, lineHeight_);
  const int align = alignment_ == TKitButtonGlyph::taLeftJustify    ? Qt::AlignLeft
                    : alignment_ == TKitButtonGlyph::taRightJustify ? Qt::AlignRight
                                                                    : Qt::AlignHCenter;
  const int flags = align | Qt::TextSingleLine | Qt::TextExpandTabs | Qt::TextDontClip;
  // The loop runs one slot past the last line, where it draws a single space. It stops once a
  // line's top passes the bottom, and it skips lines that lie wholly above the top.
  for (int i = firstLine_; i <= lines_.size() && line.top() < h; ++i) {
    if (line.y() + line.height() >= 0) {
      const QString text = i < lines_.size() ? lines_[i].left(255) : QStringLiteral(" ");
      // The shadow is drawn in the highlight colour, one pixel down-right for lowered text or
      // up-left for raised text, before the ink is drawn over it.
      if (textStyle_ == bvLowered || textStyle_ == bvRaised) {
        const int d = textStyle_ == bvLowered ? 1 : -1;
        p.setPen(highlight_);
        p.drawText(line.translated(d, d), flags, text);
      }
      p.setPen(ink_);
      p.drawText(line, flags, text);
    }
    line.translate(0, lineHeight_);
  }
  p.end();
  // The GUI thread shows the picture.
  QMetaObject::invokeMethod(
      this, [this] { update(textRect()); }, Qt::QueuedConnection);
}

// The outer bevel, the border in the background colour and the inner bevel each shrink r in turn,
// and the client fill is clipped to what remains.
void TSecretPanel::paintEvent(QPaintEvent *) {
  QPainter p(this);
  const QPalette &pal = palette();
  const QColor shadow = widgetColor(systemColor(kColorBtnShadow), pal);
  const QColor highlight = widgetColor(systemColor(kColorBtnHighlight), pal);
  const QColor background = widgetColor(color_, pal);
  QRect r = rect();
  auto bevel = [&](TPanelBevel b) {
    if (b == bvLowered) frame3D(p, r, shadow, highlight, bevelWidth_);
    if (b == bvRaised) frame3D(p, r, highlight, shadow, bevelWidth_);
  };
  bevel(bevelOuter_);
  frame3D(p, r, background, background, borderWidth_);
  bevel(bevelInner_);
  p.setClipRect(r);
  p.setBrush(background);
  PaintClient(p, r);
  std::lock_guard lock(lock_);
  if (!active_) return;
  // The geometry is computed again because the size may have changed since PrepareText. The
  // recursive mutex lets CalcRects take lock_ again.
  CalcRects();
  if (!glyph_.isNull()) DrawBitmapTransparent(p, glyphOrigin_.x(), glyphOrigin_.y(), glyph_, kBottomLeftColor);
  // The picture shows only from the first tick on.
  if (hasOffscreen_ && scrollPos_ > 0) p.drawImage(textRect_.topLeft(), offscreen_);
}

void TSecretPanel::setActive(bool on) {
  if (on == active_) return;
  // If PrepareText, the timer or a slot throws, the panel is left inactive with the timer off, and
  // the exception passes on.
  if (on) {
    {
      std::lock_guard lock(lock_);
      scrollPos_ = 0;
    }
    try {
      PrepareText();
      active_ = true;
      timer_->setEnabled(true);
      emit startPlay();
    } catch (...) {
      active_ = false;
      timer_->setEnabled(false);
      throw;
    }
    // Visible children are hidden. They are kept through QPointer, so any deleted meanwhile are
    // skipped when shown again.
    for (QObject *o : children()) {
      auto *w = qobject_cast<QWidget *>(o);
      if (w && !w->isWindow() && w->isVisibleTo(this)) {
        hidden_.emplace_back(w);
        w->hide();
      }
    }
  } else {
    {
      std::lock_guard lock(lock_);  // a tick that is drawing finishes first
      timer_->setEnabled(false);
      scrollPos_ = 0;
      offscreen_ = QImage();
      hasOffscreen_ = false;
      active_ = false;
    }
    // The signal is emitted after the lock is released.
    emit stopPlay();
    for (const QPointer<QWidget> &w : hidden_)
      if (w) w->show();
    hidden_.clear();
  }
  update();
}

void TSecretPanel::changed(bool restart) {
  // While inactive, setters only store values; PrepareText runs at the next activation.
  if (!active_) return;
  {
    std::lock_guard lock(lock_);
    if (restart) scrollPos_ = 0;
  }
  PrepareText();
  update();
}

void TSecretPanel::setCycled(bool on) {
  std::lock_guard lock(lock_);  // ticks read it
  cycled_ = on;
}

void TSecretPanel::setLines(const QStringList &lines) {
  {
    std::lock_guard lock(lock_);
    lines_ = lines;
  }
  // New lines scroll again from the start; other changes keep the current position.
  changed(true);
}

void TSecretPanel::setGlyph(const QImage &glyph) {
  {
    std::lock_guard lock(lock_);
    glyph_ = glyph.isNull() ? QImage() : glyph.convertToFormat(QImage::Format_RGB32);
  }
  changed(false);
}

void TSecretPanel::setGlyphLayout(TGlyphLayout layout) {
  {
    std::lock_guard lock(lock_);
    glyphLayout_ = layout;
  }
  changed(false);
}

void TSecretPanel::setTextStyle(TPanelBevel s) {
  {
    std::lock_guard lock(lock_);
    textStyle_ = s;
  }
  changed(false);
}

void TSecretPanel::setScrollDirection(TScrollDirection d) {
  {
    std::lock_guard lock(lock_);
    direction_ = d;
  }
  changed(true);
}

void TSecretPanel::setAlignment(TKitButtonGlyph::TAlignment a) {
  {
    std::lock_guard lock(lock_);
    alignment_ = a;
  }
  // Alignment is read only when the text is drawn, so no new preparation is needed.
  update();
}

void TSecretPanel::setBevelOuter(TPanelBevel b) {
  // These change the frame and so the text rect. update() repaints the frame even while inactive.
  bevelOuter_ = b;
  changed(false);
  update();
}
void TSecretPanel::setBevelInner(TPanelBevel b) {
  bevelInner_ = b;
  changed(false);
  update();
}
void TSecretPanel::setBevelWidth(int w) {
  // A negative width counts as 0.
  bevelWidth_ = std::max(0, w);
  changed(false);
  update();
}
void TSecretPanel::setBorderWidth(int w) {
  borderWidth_ = std::max(0, w);
  changed(false);
  update();
}
void TSecretPanel::setColor(uint c) {
  color_ = c;
  changed(false);
  update();
}

// The picture and the scroll length are remade to fit the new size.
void TSecretPanel::resizeEvent(QResizeEvent *) { changed(false); }

void TSecretPanel::changeEvent(QEvent *event) {
  QWidget::changeEvent(event);
  // The ticks draw with the font and its colour as they were prepared.
  if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange) changed(false);
}

QM_REGISTER_CLASS(TSecretPanel);

}  // namespace qm
