/*
 * Implements the diagonal spin button and a plain two-arrow up-down control. The spin button
 * paints from three cached images, one per pressed state, each drawn pixel by pixel with GDI-style
 * lines. They are redrawn only when the size, palette, enablement or a glyph changes. A left press
 * picks the half under the pointer, fires its signal at once and starts a repeat timer; moves keep
 * that half pressed only while the pointer stays over it. The up-down control lays out two
 * auto-repeating tool buttons and forwards their clicks as one signal with a direction.
 */
#include "widgets/KitSpinButton.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <cmath>
#include <initializer_list>

#include "platform/ui/ErrorHandler.h"
#include "widgets/KitColors.h"
#include "widgets/KitGraphics.h"

namespace qm {
namespace {

// Lines as GDI draws them: up to, not including, the end point.
void line(QImage &img, QPoint a, QPoint b, QRgb color) {
  // Bresenham's integer line: err balances the x and y steps so that each pixel stays within half
  // a pixel of the ideal line.
  int x = a.x(), y = a.y();
  const int dx = std::abs(b.x() - x), dy = -std::abs(b.y() - y);
  const int sx = x < b.x() ? 1 : -1, sy = y < b.y() ? 1 : -1;
  int err = dx + dy;
  // Stops on reaching the end point, so the end point itself is never plotted.
  while (x != b.x() || y != b.y()) {
    // Points off the image are skipped, so a line may start or end outside it.
    if (img.valid(x, y)) img.setPixel(x, y, color);
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
}

void polyline(QImage &img, std::initializer_list<QPoint> points, QRgb color) {
  const QPoint *prev = nullptr;
  // Each segment leaves out its end, which the next segment's start then draws. The final point is
  // drawn only when the path returns to its start.
  for (const QPoint &p : points) {
    if (prev) line(img, *prev, p, color);
    prev = &p;
  }
}

// The whole number nearest to v, a half to the even neighbour.
int nearest(double v) { return static_cast<int>(std::nearbyint(v)); }

}  // namespace

bool TKitSpinButton::InLowerHalf(QPoint p, QSize size) {
  // A zero or negative width has no diagonal, so no point counts as lower.
  if (size.width() <= 0) return false;
  const double h = size.height(), w = size.width();
  // On a 20 by 20 button, (15, 10) gives 10 > 20 - 15 = 5, so lower; (5, 10) gives 10 > 15, false,
  // so upper.
  return p.y() > h - (h / w) * p.x();
}

TKitSpinButton::TKitSpinButton(QWidget *parent) : QWidget(parent) {
  upGlyph_ = LoadBitmapImage(QStringLiteral("KITSPINUP"));
  downGlyph_ = LoadBitmapImage(QStringLiteral("KITSPINDOWN"));
  resize(20, 20);
}

TKitSpinButton::~TKitSpinButton() = default;

void TKitSpinButton::setUpGlyph(const QImage &glyph) {
  upGlyph_ = glyph.isNull() ? LoadBitmapImage(QStringLiteral("KITSPINUP")) : glyph;
  invalid_ = true;
  update();
}

void TKitSpinButton::setDownGlyph(const QImage &glyph) {
  downGlyph_ = glyph.isNull() ? LoadBitmapImage(QStringLiteral("KITSPINDOWN")) : glyph;
  invalid_ = true;
  update();
}

QImage TKitSpinButton::DrawImage(QSize size, TSpinButtonState s) const {
  const int W = size.width(), H = size.height();
  const QPalette &pal = palette();
  const QRgb face = widgetColor(clBtnFace, pal).rgb();
  const QRgb frame = widgetColor(clWindowFrame, pal).rgb();
  const QRgb highlight = widgetColor(clBtnHighlight, pal).rgb();
  const QRgb shadow = widgetColor(clBtnShadow, pal).rgb();
  QImage img(size, QImage::Format_RGB32);
  img.fill(face);
  // An empty size returns the filled image with nothing drawn on it.
  if (W <= 0 || H <= 0) return img;
  polyline(img, {{0, 0}, {W - 1, 0}, {W - 1, H - 1}, {0, H - 1}, {0, 0}}, frame);
  // The dividing diagonal runs from just past the bottom-left corner to just past the top-right,
  // and its off-image ends are skipped.
  line(img, {-1, H}, {W, -1}, frame);
  // The pressed half swaps highlight and shadow on its edges, which gives it a sunken look.
  const bool upper = s == sbTopDown, lower = s == sbBottomDown;
  polyline(img, {{1, H - 4}, {1, 1}, {W - 3, 1}}, upper ? shadow : highlight);
  if (!upper) line(img, {1, H - 3}, {W - 2, 0}, shadow);
  polyline(img, {{2, H - 2}, {W - 2, H - 2}, {W - 2, 1}}, lower ? highlight : shadow);
  line(img, {2, H - 2}, {W - 1, 1}, lower ? shadow : highlight);
  {
    QPainter p(&img);
    // The up glyph is centred on the upper-left quarter and moves one more pixel when the top half
    // is pressed. With W = 20 and an 8-pixel glyph: nearest(5 - 4) + 1 = 2 unpressed, 3 pressed.
    const int d = upper ? 2 : 1;
    DrawBitmapTransparent(p, nearest(W / 4.0 - upGlyph_.width() / 2.0) + d,
                          nearest(H / 4.0 - upGlyph_.height() / 2.0) + d, upGlyph_, kBottomLeftColor);
    // The down glyph is centred on the lower-right quarter, less one pixel, and does not move when
    // pressed.
    DrawBitmapTransparent(p, nearest(3.0 * W / 4.0 - downGlyph_.width() / 2.0) - 1,
                          nearest(3.0 * H / 4.0 - downGlyph_.height() / 2.0) - 1, downGlyph_, kBottomLeftColor);
  }
  // Drawn after the glyphs so that this shadow line lies on top of them.
  if (lower) line(img, {3, H - 2}, {W - 1, 2}, shadow);
  return img;
}

void TKitSpinButton::paintEvent(QPaintEvent *) {
  if (!isEnabled()) tracking_ = false;
  // All three images are rebuilt when marked stale or when the widget size has changed since they
  // were drawn.
  if (invalid_ || images_[0].size() != size()) {
    for (int s = 0; s < 3; ++s) images_[static_cast<size_t>(s)] = DrawImage(size(), TSpinButtonState(s));
    invalid_ = false;
  }
  QPainter p(this);
  // The state value indexes images_: 0 none, 1 top pressed, 2 bottom pressed.
  p.drawImage(0, 0, images_[down_]);
}

void TKitSpinButton::fire(TSpinButtonState half) {
  if (half == sbTopDown) emit topClick();
  else emit bottomClick();
  // A repeat after the release leaves nothing pressed.
  if (!leftDown_) down_ = sbNotDown;
}

void TKitSpinButton::mousePressEvent(QMouseEvent *event) {
  if (event->button() != Qt::LeftButton || !isEnabled()) return;
  leftDown_ = true;
  // The focus control takes focus only if it accepts tab focus, is enabled and visible, and
  // doesn't already have focus.
  if (focusControl_ && focusControl_->focusPolicy() & Qt::TabFocus && focusControl_->isEnabled() &&
      focusControl_->isVisible() && !focusControl_->hasFocus())
    focusControl_->setFocus(Qt::MouseFocusReason);
  if (down_ == sbNotDown) {
    lastDown_ = sbNotDown;
    down_ = InLowerHalf(event->position().toPoint(), size()) ? sbBottomDown : sbTopDown;
    // The first step fires immediately; the timer brings the repeats.
    fire(down_);
    if (lastDown_ != down_) {
      lastDown_ = down_;
      repaint();
    }
    if (!repeat_) {
      repeat_ = std::make_unique<QTimer>(this);
      repeat_->setObjectName(QStringLiteral("RepeatTimer"));
      connect(repeat_.get(), &QTimer::timeout, this, &TKitSpinButton::tick);
    }
    // 400 ms until the first repeat; tick shortens this to 100 ms.
    repeat_->setInterval(400);
    repeat_->start();
  }
  tracking_ = true;
}

void TKitSpinButton::tick() {
  repeat_->setInterval(100);
  // A tick fires only while a half is marked down and the left button is still held.
  if (down_ == sbNotDown || !leftDown_) return;
  try {
    fire(down_);
  } catch (...) {
    repeat_->stop();
    handleException(std::current_exception());
  }
}

void TKitSpinButton::mouseMoveEvent(QMouseEvent *event) {
  if (!tracking_) return;
  const QPoint pos = event->position().toPoint();
  TSpinButtonState next = sbNotDown;
  if (rect().contains(pos)) {
    const TSpinButtonState half = InLowerHalf(pos, size()) ? sbBottomDown : sbTopDown;
    // Only the half pressed at the start can show pressed again. The other half, or outside, shows
    // nothing pressed, and tick stops firing.
    if (half == lastDown_) next = half;
  }
  if (next != down_) {
    down_ = next;
    repaint();
  }
}

void TKitSpinButton::mouseReleaseEvent(QMouseEvent *event) {
  if (event->button() != Qt::LeftButton) return;
  tracking_ = false;
  leftDown_ = false;
  // A release outside leaves down_ as mouseMoveEvent last set it.
  if (rect().contains(event->position().toPoint())) {
    down_ = sbNotDown;
    lastDown_ = sbNotDown;
    repaint();
  }
}

void TKitSpinButton::changeEvent(QEvent *event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::EnabledChange || event->type() == QEvent::PaletteChange) {
    // Marking the cache stale makes the next paintEvent redraw all three images.
    invalid_ = true;
    update();
  }
}

TKitUpDown::TKitUpDown(QWidget *parent) : QWidget(parent), up_(new QToolButton(this)), down_(new QToolButton(this)) {
  for (QToolButton *b : {up_, down_}) {
    // Uses Qt's own auto-repeat; NoFocus stops the arrows from taking focus.
    b->setAutoRepeat(true);
    b->setFocusPolicy(Qt::NoFocus);
  }
  up_->setArrowType(Qt::UpArrow);
  down_->setArrowType(Qt::DownArrow);
  connect(up_, &QToolButton::clicked, this, [this] { guarded([this] { emit click(true); }); });
  connect(down_, &QToolButton::clicked, this, [this] { guarded([this] { emit click(false); }); });
}

void TKitUpDown::resizeEvent(QResizeEvent *) {
  // Odd heights give the extra pixel to the lower arrow: 21 splits into 10 and 11.
  const int half = height() / 2;
  up_->setGeometry(0, 0, width(), half);
  down_->setGeometry(0, half, width(), height() - half);
}

}  // namespace qm
