/*
 * Gives tool windows two homes, a row in a TToolDock or a frameless tool-type host widget owned by
 * their form, and moves them between the two. A process-wide list of live windows and the
 * followWindows hook procedure, registered once per window, keep each floating host shown or
 * hidden as the application is activated and the form is shown, hidden, minimized or reframed.
 * setParentControl makes every change of home and then sizes the window with arrangeToContents. A
 * left press starts a drag, a frame resize or a close-button press; each grabs the mouse, drags
 * and resizes also grab the keyboard and show an outline, until a release, Escape or another left
 * press ends it.
 */
#include "widgets/ToolWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <algorithm>

#include "platform/base/Exceptions.h"
#include "platform/ui/ErrorHandler.h"
#include "widgets/DragOutline.h"
#include "widgets/KitColors.h"
#include "widgets/ToolHookRegistry.h"

namespace qm {

namespace {

// Indexed by the grip style, which setDragHandleStyle holds in 0..2, this is the extra margin on
// the grip side: style 0 draws two 3-pixel bars starting at x 4 and covering up to x 9, style 1
// draws none, style 2 draws one bar.
constexpr int kGripMargins[3] = {9, 0, 6};

// Each constructor adds to this list and each destructor removes from it; callers iterating a copy
// use isToolWindow to skip windows destroyed meanwhile.
std::vector<TCustomToolWindow *> &allToolWindows() {
  static std::vector<TCustomToolWindow *> list;
  return list;
}

bool isToolWindow(TCustomToolWindow *w) {
  const auto &list = allToolWindows();
  return std::find(list.begin(), list.end(), w) != list.end();
}

QRect workArea() {
  QScreen *s = QGuiApplication::primaryScreen();
  // Without a primary screen the area is 640 by 480 at the origin.
  return s ? s->availableGeometry() : QRect(0, 0, 640, 480);
}

QPoint clampToWorkArea(QPoint p) {
  const QRect wa = workArea();
  // right() and bottom() are inclusive, so the point stays on a pixel of the area.
  return {std::clamp(p.x(), wa.left(), wa.right()), std::clamp(p.y(), wa.top(), wa.bottom())};
}

bool applicationActive() { return QGuiApplication::applicationState() == Qt::ApplicationActive; }

// Docks of a form: at each level top, bottom, left, right docks first (each
// searched inside), then the other children.
void collectDocks(QWidget *w, std::vector<TToolDock *> &out) {
  // Only non-window children are searched, so floating hosts and their contents are skipped, and
  // tool windows are not searched inside; this order fixes which dock evaluateDrag tries first.
  std::vector<QWidget *> kids;
  for (QObject *c : w->children())
    if (auto *cw = qobject_cast<QWidget *>(c); cw && !cw->isWindow()) kids.push_back(cw);
  for (int pos = dpTop; pos <= dpRight; ++pos)
    for (QWidget *k : kids)
      if (auto *d = qobject_cast<TToolDock *>(k); d && d->position() == pos) {
        out.push_back(d);
        collectDocks(d, out);
      }
  for (QWidget *k : kids)
    if (!qobject_cast<TToolDock *>(k) && !qobject_cast<TCustomToolWindow *>(k)) collectDocks(k, out);
}

// A form's change that may show or hide what floats for it: not a mere move
// or resize.
bool showsHidesOrReframes(const QEvent *event) {
  switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::WindowStateChange:
    case QEvent::ContentsRectChange: return true;
    default: return false;
  }
}

// Floating windows follow the application's activation and their forms'
// showing, hiding, minimizing and frame changes.
void followWindows(THookProcCode code, QWidget *window, QEvent *event) {
  // Only the activation and position codes are registered. For a form change, a mere move or
  // resize is ignored; the list is copied and each entry re-checked because the visibility changes
  // below can run other code.
  if (code == hpWindowPosChanged && !(window && event && showsHidesOrReframes(event))) return;
  const std::vector<TCustomToolWindow *> windows = allToolWindows();
  for (TCustomToolWindow *w : windows) {
    if (!isToolWindow(w) || !w->floatingHost()) continue;
    QWidget *f = w->form();
    // A change to a window containing the form also counts, for example the top-level window
    // around a multiple-document sub-window form.
    if (code == hpActivateApp || (code == hpWindowPosChanged && f && (f == window || window->isAncestorOf(f))))
      w->updateFloatingVisibility();
  }
}

// One-pixel edges: `topLeft` along the top and left, `bottomRight` along the
// bottom and right.
void drawEdge(QPainter &p, const QRect &r, const QColor &topLeft, const QColor &bottomRight) {
  // The bottom and right edges are drawn last, so the bottom-left and top-right corner pixels take
  // bottomRight.
  p.fillRect(QRect(r.left(), r.top(), r.width(), 1), topLeft);
  p.fillRect(QRect(r.left(), r.top(), 1, r.height()), topLeft);
  p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), bottomRight);
  p.fillRect(QRect(r.right(), r.top(), 1, r.height()), bottomRight);
}

QColor sys(uint8_t index, const QPalette &pal) { return widgetColor(systemColor(index), pal); }

}  // namespace

// Returns the text whole when it fits. Otherwise it appends "..." and drops the character just
// before the dots until the string fits or only one character and the dots remain, which may still
// be wider than width. Example: "Tools" becomes "Tools...", then "Tool...", "Too..." and so on.
QString ShortenToolCaption(const QString &text, const QFontMetrics &metrics, int width) {
  if (metrics.horizontalAdvance(text) <= width) return text;
  QString s = text + QStringLiteral("...");
  while (s.size() > 4 && metrics.horizontalAdvance(s) > width) s.remove(s.size() - 4, 1);
  return s;
}

// Parented to the form as a frameless tool window; showing it does not take the activation.
TFloatingWindowParent::TFloatingWindowParent(QWidget *form)
    : QWidget(form, Qt::Tool | Qt::FramelessWindowHint), form_(form) {
  setAttribute(Qt::WA_ShowWithoutActivating);
}

void TFloatingWindowParent::keyPressEvent(QKeyEvent *e) {
  // Escape with no modifiers hands the keyboard back to the form instead of the host.
  if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier && form_) {
    form_->activateWindow();
    form_->setFocus();
    e->accept();
    return;
  }
  QWidget::keyPressEvent(e);
}

void TFloatingWindowParent::closeEvent(QCloseEvent *e) {
  // A close request on the host itself is refused and goes to the form's top-level window instead.
  e->ignore();
  if (form_) form_->window()->close();
}

// The widget starts without a parent so that setParentControl does the placing, with its checks
// and host creation. Each window adds one use count to followWindows, and the destructor removes
// it again.
TCustomToolWindow::TCustomToolWindow(QWidget *parent) : QWidget(nullptr) {
  allToolWindows().push_back(this);
  RegisterHookProc(followWindows, hookCode(hpActivateApp) | hookCode(hpWindowPosChanged));
  if (parent) setParentControl(parent);
}

TCustomToolWindow::~TCustomToolWindow() {
  // Set first so that, while the widget is torn down, setVisible and arrangeToContents do nothing
  // and setParentControl emits no signals.
  destroying_ = true;
  if (drag_.active || resize_.active || closePress_.active) endCapture();
  auto &all = allToolWindows();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
  UnregisterHookProc(followWindows);
  // The window leaves the dock's list directly, without insertRemoveBar, so the dock is not
  // arranged from here.
  if (dockedTo_) {
    auto &list = dockedTo_->windows_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
  // The host belongs to the form; an empty host has no use.
  if (host_) host_->deleteLater();
}

const std::vector<TCustomToolWindow *> &TCustomToolWindow::instances() { return allToolWindows(); }

// A floating window answers with the form its host was made for, a docked one with the dock's
// top-level window, and any other with its parent's top-level window; the result is null when none
// applies.
QWidget *TCustomToolWindow::form() const {
  if (host_) {
    const TFloatingWindowParent *h = floatingHost();
    return h ? h->parentForm() : nullptr;
  }
  if (dockedTo_) return dockedTo_->window();
  QWidget *p = parentWidget();
  return p ? p->window() : nullptr;
}

QWidget *TCustomToolWindow::parentForm() const {
  QWidget *f = form();
  if (!f) throw EInvalidOperation(QStringLiteral("Control '%1' has no parent window").arg(objectName()));
  return f;
}

void TCustomToolWindow::addDockForm(QWidget *f) {
  // Null and duplicate forms are ignored. While shown, these forms are searched for docks during a
  // drag.
  if (f && std::find(dockForms_.begin(), dockForms_.end(), f) == dockForms_.end()) dockForms_.emplace_back(f);
}

void TCustomToolWindow::removeDockForm(QWidget *f) {
  dockForms_.erase(std::remove(dockForms_.begin(), dockForms_.end(), f), dockForms_.end());
}

void TCustomToolWindow::setFullSize(bool v) {
  fullSize_ = v;
  if (dockedTo_) dockedTo_->arrange();
}

void TCustomToolWindow::setResizable(bool v) {
  resizable_ = v;
  if (host_) arrangeToContents();
  update();
}

void TCustomToolWindow::setCloseButton(bool v) {
  closeButton_ = v;
  update();
}

void TCustomToolWindow::setHideWhenInactive(bool v) {
  hideWhenInactive_ = v;
  updateFloatingVisibility();
}

void TCustomToolWindow::setBorderStyle(int v) {
  // Any nonzero style becomes 1, the raised edge in paintDockedFrame.
  borderStyle_ = v ? 1 : 0;
  update();
}

void TCustomToolWindow::setDragHandleStyle(int v) {
  // The grip style changes the non-client margins, so the window is sized again.
  gripStyle_ = std::clamp(v, 0, 2);
  arrangeToContents();
}

bool TCustomToolWindow::visibleSetting() const {
  // A window counts as visible unless it was explicitly hidden, so one never shown or hidden
  // counts as visible.
  return !(testAttribute(Qt::WA_WState_ExplicitShowHide) && testAttribute(Qt::WA_WState_Hidden));
}

void TCustomToolWindow::setVisible(bool visible) {
  const bool before = visibleSetting();
  QWidget::setVisible(visible);
  // Only the window's own setting counts: its form hiding it changes nothing.
  if (inhibitBounds_ > 0 || destroying_ || before == visibleSetting()) return;
  if (dockedTo_) dockedTo_->insertRemoveBar(this, visible, true);
  else if (host_) updateFloatingVisibility();
}

void TCustomToolWindow::updateFloatingVisibility() {
  auto *host = floatingHost();
  if (!host) return;
  QWidget *f = host->parentForm();
  QWidget *top = f ? f->window() : nullptr;
  // The host shows only when all of these hold: the window's own setting is visible, the form
  // exists and is visible, neither the form nor its top-level window is minimized, and, with
  // hideWhenInactive_, the application is active.
  const bool show = visibleSetting() && f && top && !top->isMinimized() && f->isVisible() && !f->isMinimized() &&
                    (!hideWhenInactive_ || applicationActive());
  host->shouldBeVisible = show;
  if (host->isVisible() != show) host->setVisible(show);
  update();  // the caption follows the application's activation
}

void TCustomToolWindow::setParentControl(QWidget *parent) {
  auto *dock = qobject_cast<TToolDock *>(parent);
  // Only a dock, a top-level window or null is accepted; null leaves the widget with no parent at
  // all.
  if (parent && !dock && !parent->isWindow())
    throw EInvalidOperation(QStringLiteral("A tool window can only be placed on a TToolDock or directly on the form"));
  if (!destroying_) emit dockChanging();
  // Kept raised over the reparenting so setVisible leaves the dock and host alone, resizeEvent
  // does not size the host and moveEvent emits no moved.
  ++inhibitBounds_;
  TToolDock *oldDock = dockedTo_;
  QPointer<QWidget> oldHost = host_;
  dockedTo_ = dock;
  QWidget *newParent = parent;
  if (parent && !dock) {
    auto *reusable = qobject_cast<TFloatingWindowParent *>(oldHost.data());
    // A host already made for the same form is reused; otherwise a new one is made and the old one
    // is deleted further down.
    if (!reusable || reusable->parentForm() != parent) host_ = new TFloatingWindowParent(parent);
    newParent = host_;
  } else {
    host_ = nullptr;
  }
  // Read before setParent, which hides the widget; show() below restores it.
  const bool wasHidden = !visibleSetting();
  setParent(newParent);
  if (host_) move(0, 0);
  // Floating windows show sizing cursors over their frame.
  setMouseTracking(host_ != nullptr);
  if (!host_) unsetCursor();
  // Take the size for the new place before the dock arranges with it.
  arrangeToContents();
  // The old dock drops the window without appending; the new dock takes it only if it is meant to
  // be visible.
  if (oldDock && oldDock != dock) oldDock->insertRemoveBar(this, false, false);
  if (dock && !wasHidden) dock->insertRemoveBar(this, true, true);
  if (!wasHidden) show();
  if (oldHost && oldHost != host_) oldHost->deleteLater();
  --inhibitBounds_;
  // Sized again once the dock has arranged, so the row size and full-size length now apply; the
  // host then follows that size and moves to floatPos_.
  arrangeToContents();
  if (host_) {
    host_->resize(size());
    host_->move(floatPos_);
    updateFloatingVisibility();
  }
  if (!destroying_) emit dockChanged();
}

// Floating windows get the frame on every side plus the caption on top. Docked windows get 2 on
// each side, plus the grip margin on the left of a horizontal dock or on top of a vertical one
// when the dock allows dragging. Example: horizontal, style 0, dragging allowed gives margins 11,
// 2, 2, 2 and a non-client size of 13 by 4.
QMargins TCustomToolWindow::nonClientMargins(int dockType, const TToolDock *dock) const {
  if (dockType == dtNone) {
    const int f = resizable_ ? kFloatingFrame : kFixedFrame;
    return QMargins(f, f + kCaptionHeight, f, f);
  }
  QMargins m(2, 2, 2, 2);
  if (dock && dock->allowDrag()) {
    if (dockType == dtHorizontal) m.setLeft(m.left() + kGripMargins[gripStyle_]);
    else m.setTop(m.top() + kGripMargins[gripStyle_]);
  }
  return m;
}

QSize TCustomToolWindow::nonClientSize(int dockType, const TToolDock *dock) const {
  const QMargins m = nonClientMargins(dockType, dock);
  return QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize TCustomToolWindow::outerSizeFor(int dockType, TToolDock *dock) {
  // Used while dragging to size the outline for each candidate dock without moving the window
  // there.
  return ArrangeContents(false, dockType, dock) + nonClientSize(dockType, dock);
}

void TCustomToolWindow::arrangeToContents() {
  if (destroying_ || !parentWidget()) return;
  const int type = currentDockType();
  setContentsMargins(nonClientMargins(type, dockedTo_));
  QSize client = ArrangeContents(true, type, dockedTo_);
  if (dockedTo_) {
    const auto &rows = dockedTo_->rowSizes();
    const bool horizontal = type == dtHorizontal;
    const QSize nc = nonClientSize(type, dockedTo_);
    if (dockRow_ >= 0 && dockRow_ < int(rows.size())) {
      // The window reaches across its whole row, since its outer thickness is at least the row
      // size plus 4. Example: a row size of 24 with a non-client height of 4 gives a client height
      // of at least 24 and an outer height of 28.
      const int t = rows[size_t(dockRow_)] + 4 - (horizontal ? nc.height() : nc.width());
      if (horizontal) client.setHeight(std::max(client.height(), t));
      else client.setWidth(std::max(client.width(), t));
    }
    if (fullSize_) {
      // A full-size window takes the dock's whole client length minus its own non-client length.
      const int len = dockedTo_->clientLength() - (horizontal ? nc.width() : nc.height());
      if (horizontal) client.setWidth(len);
      else client.setHeight(len);
    }
  }
  const QSize outer = client + nonClientSize(type, dockedTo_);
  if (outer != size()) {
    // Raised so resizeEvent does not size the host; the host is sized right after.
    ++inhibitBounds_;
    resize(outer);
    --inhibitBounds_;
    if (host_) host_->resize(outer);
  }
}

void TCustomToolWindow::moveIntoWorkArea() {
  const QRect wa = workArea();
  QRect r(floatPos_, size());
  // Only a window wholly outside the work area is moved, and then it is clamped to fit. Example:
  // with an area spanning x 0..1919, a window 200 wide at x 2000 moves to x 1720.
  if (r.intersects(wa)) return;
  floatPos_.setX(std::clamp(r.left(), wa.left(), wa.right() - r.width() + 1));
  floatPos_.setY(std::clamp(r.top(), wa.top(), wa.bottom() - r.height() + 1));
  if (host_) host_->move(floatPos_);
}

void TCustomToolWindow::floatAt(QPoint pos) {
  floatPos_ = pos;
  if (host_) host_->move(pos);
  else setParentControl(parentForm());
  moveIntoWorkArea();
}

void TCustomToolWindow::dockTo(TToolDock *dock, int row, int pos) {
  dockRow_ = row;
  dockPos_ = pos;
  // Already in that dock, so only the new row and position need an arrange.
  if (dockedTo_ != dock) setParentControl(dock);
  else dock->arrange();
}

QRect TCustomToolWindow::captionRect() const {
  const int f = floatingFrameWidth();
  // One pixel shorter than kCaptionHeight; hitTest still counts the row below as caption.
  return QRect(f, f, width() - 2 * f, kCaptionHeight - 1);
}

QRect TCustomToolWindow::closeBoxRect() const {
  const QRect cap = captionRect();
  const int side = cap.height();
  // A square of the caption's height at the caption's right end.
  return QRect(cap.right() - side + 1, cap.top(), side, side);
}

TToolHit TCustomToolWindow::hitTest(QPoint local) const {
  if (!rect().contains(local)) return thNowhere;
  // A docked window has no frame or caption, so all of it is client.
  if (!host_) return thClient;
  const int f = floatingFrameWidth();
  if (!rect().adjusted(f, f, -f, -f).contains(local)) {
    if (!resizable_) return thBorder;
    // Corner zones run along the frame as far as the caption's bottom.
    const int corner = kCaptionHeight + f - 1;
    const bool nearLeft = local.x() < corner, nearRight = local.x() >= width() - corner;
    const bool nearTop = local.y() < corner, nearBottom = local.y() >= height() - corner;
    if (local.x() < f) return nearTop ? thTopLeft : nearBottom ? thBottomLeft : thLeft;
    if (local.x() >= width() - f) return nearTop ? thTopRight : nearBottom ? thBottomRight : thRight;
    if (local.y() < f) return nearLeft ? thTopLeft : nearRight ? thTopRight : thTop;
    return nearLeft ? thBottomLeft : nearRight ? thBottomRight : thBottom;
  }
  // The close box is tested before the caption it lies in.
  if (closeButton_ && closeBoxRect().contains(local)) return thClose;
  if (local.y() < f + kCaptionHeight) return thCaption;
  return thClient;
}

void TCustomToolWindow::showOutline(const QRect &r, int thickness) {
  // Created on first use and kept for later drags and resizes.
  if (!outline_) outline_ = std::make_unique<TDragOutline>();
  outline_->showAt(r, thickness);
}

void TCustomToolWindow::endCapture() {
  releaseMouse();
  releaseKeyboard();
  if (outline_) outline_->hide();
}

bool TCustomToolWindow::cancelCapture() {
  // A drag is dropped without completing, and a resize ends with ResizeEnd(false). A close press
  // is not cancelled here, so it gives false.
  if (drag_.active) {
    drag_ = Drag{};
    endCapture();
    return true;
  }
  if (resize_.active) {
    endResize(false);
    return true;
  }
  return false;
}

void TCustomToolWindow::mousePressEvent(QMouseEvent *e) {
  guarded([&] { pressed(e); });
}

void TCustomToolWindow::pressed(QMouseEvent *e) {
  const bool capturing = drag_.active || resize_.active || closePress_.active;
  // Other buttons reach the base class only when nothing is being captured.
  if (e->button() != Qt::LeftButton) {
    if (!capturing) QWidget::mousePressEvent(e);
    return;
  }
  // Another left press ends a drag or resize without completing it.
  if (cancelCapture() || closePress_.active) return;
  const QPoint local = e->position().toPoint();
  const TToolHit hit = hitTest(local);
  if (hit == thNowhere || hit == thBorder) return;
  if (host_) {
    // A press brings the window up but leaves the activation with its form.
    host_->raise();
    // With activateParent_, the press activates the form's top-level window when it is not already
    // active.
    if (QWidget *f = form(); activateParent_ && f && !f->window()->isActiveWindow()) f->window()->activateWindow();
  }
  switch (hit) {
    case thClose:
      closePress_ = {true, true};
      grabMouse();
      update(closeBoxRect());
      return;
    // Ctrl held at the press starts a drag that will not dock.
    case thCaption: beginDrag(local, e->globalPosition().toPoint(), e->modifiers() & Qt::ControlModifier); return;
    case thClient:
      // A press on a child widget starts a drag only when ChildIsNotDragArea returns true for it;
      // a dock that forbids dragging keeps its windows in place.
      if (QWidget *c = childAt(local); c && !ChildIsNotDragArea(c)) return;
      if (dockedTo_ && !dockedTo_->allowDrag()) return;
      beginDrag(local, e->globalPosition().toPoint(), e->modifiers() & Qt::ControlModifier);
      return;
    default: beginResize(hit, e->globalPosition().toPoint()); return;
  }
}

void TCustomToolWindow::beginDrag(QPoint local, QPoint global, bool noDock) {
  parentForm();  // a window without a form has nowhere to go
  drag_ = Drag{};
  drag_.active = true;
  // The grab point and the size at the press scale the outline in evaluateDrag.
  drag_.grab = local;
  drag_.size = size();
  grabMouse();
  grabKeyboard();
  evaluateDrag(global, noDock);
}

std::vector<TToolDock *> TCustomToolWindow::candidateDocks() const {
  std::vector<TToolDock *> docks;
  // The window's own form is searched first; other registered forms are searched only while shown
  // and when they differ from it.
  if (QWidget *f = form()) collectDocks(f, docks);
  for (const QPointer<QWidget> &other : dockForms_)
    if (other && other != form() && other->isVisible()) collectDocks(other, docks);
  return docks;
}

void TCustomToolWindow::evaluateDrag(QPoint cursor, bool noDock) {
  drag_.cursor = cursor;
  drag_.noDock = noDock;
  drag_.target = nullptr;
  // Guards the divisions below against a zero size.
  const int gw = std::max(1, drag_.size.width()), gh = std::max(1, drag_.size.height());
  if (!noDock) {
    // s runs 0..31 and u runs 0..19 as the grab point moves across the window, and they shift the
    // dock's accept zone. Grabbed at the left edge (s 0), the cursor may range from 32 pixels left
    // of the dock to one pixel inside its right edge. Grabbed at the right edge (s 31), it may
    // range from 1 pixel left of the dock to 30 pixels beyond its right edge.
    const int s = 32 * drag_.grab.x() / gw, u = 20 * drag_.grab.y() / gh;
    for (TToolDock *d : candidateDocks()) {
      if (!d->allowDrag() || !(dockableTo_ & (1 << d->position())) || !d->isVisible()) continue;
      const QSize sz = outerSizeFor(d->dockType(), d);
      // The grab point keeps its proportion in the new size. Example: grabbing (50, 10) in a 200
      // by 30 window with a docked size of 100 by 20 puts the outline's top-left at the cursor
      // minus (25, 6).
      const QRect outline(cursor - QPoint(drag_.grab.x() * sz.width() / gw, drag_.grab.y() * sz.height() / gh), sz);
      QRect dr(d->mapToGlobal(QPoint(0, 0)), d->size());
      // An empty dock gets at least one pixel each way so it can still be hit.
      if (dr.width() < 1) dr.setWidth(1);
      if (dr.height() < 1) dr.setHeight(1);
      if (!dr.intersects(outline)) continue;
      if (cursor.x() < dr.left() + s - 32 || cursor.x() > dr.right() + s - 1) continue;
      if (cursor.y() < dr.top() + u - 20 || cursor.y() > dr.bottom() + u - 1) continue;
      // A vertical dock also needs the cursor inside its own height.
      if (d->dockType() == dtVertical && (cursor.y() < dr.top() || cursor.y() > dr.bottom())) continue;
      bool accept = true;
      // Any slot may refuse through accept; the first dock in candidate order that accepts is
      // taken.
      emit d->requestDock(this, accept);
      if (!accept) continue;
      drag_.target = d;
      drag_.outline = outline;
      showOutline(outline, 1);
      return;
    }
  }
  // With no dock, the window floats: the cursor is held in the work area and the outline is kept
  // at least partly inside the area shrunk by f + 4 on each side.
  const QPoint c = clampToWorkArea(cursor);
  const QSize sz = outerSizeFor(dtNone, nullptr);
  QRect r(c - QPoint(drag_.grab.x() * sz.width() / gw, drag_.grab.y() * sz.height() / gh), sz);
  const QRect wa = workArea();
  const int f = floatingFrameWidth();
  // Keep a part of the window, and its caption, within reach.
  const QRect keep = wa.adjusted(f + 4, f + 4, -(f + 4), -(f + 4));
  if (r.right() < keep.left()) r.moveRight(keep.left());
  if (r.left() > keep.right()) r.moveLeft(keep.right());
  if (r.bottom() < keep.top()) r.moveBottom(keep.top());
  if (r.top() > keep.bottom()) r.moveTop(keep.bottom());
  // At minTop the caption band's last row in hitTest, f + kCaptionHeight - 1 below the top, lands
  // at wa.top() + 3, inside the area.
  const int minTop = wa.top() + 4 - f - kCaptionHeight;
  if (r.top() < minTop) r.moveTop(minTop);
  drag_.outline = r;
  // The floating outline is as thick as the frame, while the docking outline is one pixel.
  showOutline(r, f);
}

void TCustomToolWindow::mouseMoveEvent(QMouseEvent *e) {
  const QPoint global = e->globalPosition().toPoint();
  if (drag_.active) {
    // Ctrl is read on every move, so holding or releasing it switches between docking and
    // floating.
    evaluateDrag(global, e->modifiers() & Qt::ControlModifier);
  } else if (resize_.active) {
    trackResize(global);
  } else if (closePress_.active) {
    const bool over = closeBoxRect().contains(e->position().toPoint());
    // Only a change of over repaints, switching the close box between its pushed and raised look.
    if (over != closePress_.over) {
      closePress_.over = over;
      update(closeBoxRect());
    }
  } else {
    if (host_) {
      // Sizing cursors appear only over a floating, resizable frame; a fixed frame hits thBorder,
      // which unsets the cursor.
      switch (hitTest(e->position().toPoint())) {
        case thLeft:
        case thRight: setCursor(Qt::SizeHorCursor); break;
        case thTop:
        case thBottom: setCursor(Qt::SizeVerCursor); break;
        case thTopLeft:
        case thBottomRight: setCursor(Qt::SizeFDiagCursor); break;
        case thTopRight:
        case thBottomLeft: setCursor(Qt::SizeBDiagCursor); break;
        default: unsetCursor(); break;
      }
    }
    QWidget::mouseMoveEvent(e);
  }
}

void TCustomToolWindow::mouseReleaseEvent(QMouseEvent *e) {
  if (e->button() != Qt::LeftButton) {
    if (!drag_.active && !resize_.active && !closePress_.active) QWidget::mouseReleaseEvent(e);
    return;
  }
  const QPoint global = e->globalPosition().toPoint();
  if (drag_.active) {
    // The drop is evaluated at the release point before completing.
    evaluateDrag(global, e->modifiers() & Qt::ControlModifier);
    guarded([&] { completeDrag(); });
  } else if (resize_.active) {
    trackResize(global);
    endResize(true);
  } else if (closePress_.active) {
    const bool over = closeBoxRect().contains(e->position().toPoint());
    closePress_ = ClosePress{};
    endCapture();
    update(closeBoxRect());
    // The close acts only on a release over the box: the window hides, which setVisible passes to
    // the dock or host, and closed is emitted.
    if (over) {
      hide();
      emit closed();
    }
  } else {
    QWidget::mouseReleaseEvent(e);
  }
}

void TCustomToolWindow::keyPressEvent(QKeyEvent *e) {
  if (drag_.active || resize_.active) {
    if (e->key() == Qt::Key_Escape) {
      cancelCapture();
    } else if (e->key() == Qt::Key_Control && drag_.active) {
      evaluateDrag(drag_.cursor, true);
    }
    return;
  }
  QWidget::keyPressEvent(e);
}

void TCustomToolWindow::keyReleaseEvent(QKeyEvent *e) {
  if (drag_.active || resize_.active) {
    if (e->key() == Qt::Key_Control && drag_.active) evaluateDrag(drag_.cursor, false);
    return;
  }
  QWidget::keyReleaseEvent(e);
}

void TCustomToolWindow::completeDrag() {
  // The drag state is copied and cleared first, so anything reached from here sees no drag in
  // progress.
  const Drag d = drag_;
  drag_ = Drag{};
  endCapture();
  if (TToolDock *dock = d.target) {
    const QRect local(dock->mapFromGlobal(d.outline.topLeft()), d.outline.size());
    const QRect cr = dock->contentsRect();
    const bool horizontal = dock->dockType() == dtHorizontal;
    // The row is chosen from the outline's centre across the dock, measured from the client area.
    const int across = (horizontal ? local.center().y() - cr.top() : local.center().x() - cr.left());
    auto hit = dock->rowAt(across);
    dock->beginArrange();
    // A new row pushes every other window on it or a later row one row further.
    if (hit.newRow)
      for (auto *w : dock->windows_)
        if (w != this && w->dockRow_ >= hit.row) ++w->dockRow_;
    // A full-size window dropped on a row that others use gets its own row just after it. Example:
    // if row 1 is occupied, the window takes row 2 and windows on rows 2 and up move down one.
    if (!hit.newRow && fullSize_) {
      const bool others = std::any_of(dock->windows_.begin(), dock->windows_.end(),
                                      [&](auto *w) { return w != this && w->dockRow_ == hit.row; });
      if (others) {
        ++hit.row;
        for (auto *w : dock->windows_)
          if (w != this && w->dockRow_ >= hit.row) ++w->dockRow_;
      }
    }
    dockRow_ = hit.row;
    // The position along the dock is the outline's leading edge in client co-ordinates.
    dockPos_ = horizontal ? local.left() - cr.left() : local.top() - cr.top();
    if (dockedTo_ != dock) setParentControl(dock);
    // Arranging is held while the rows and the parent change, then done once.
    dock->endArrange();
    dock->arrange();
  } else if (d.active) {
    floatAt(d.outline.topLeft());
  }
}

void TCustomToolWindow::beginResize(TToolHit edge, QPoint global) {
  resize_ = Resize{};
  resize_.active = true;
  resize_.edge = edge;
  // Clamped the same way trackResize clamps the cursor, so a cursor that has not moved gives zero
  // travel.
  resize_.start = clampToWorkArea(global);
  resize_.from = QRect(host_ ? host_->pos() : floatPos_, size());
  // The minimum outer size is the minimum client size plus the floating frame and caption, held
  // within 1..kMaxTrackSize.
  const QSize min = MinimumClientSize() + nonClientSize(dtNone, nullptr);
  resize_.minimum = QSize(std::clamp(min.width(), 1, kMaxTrackSize), std::clamp(min.height(), 1, kMaxTrackSize));
  resize_.rect = resize_.from;
  ResizeBegin(edge);
  grabMouse();
  grabKeyboard();
  showOutline(resize_.rect, floatingFrameWidth());
}

void TCustomToolWindow::trackResize(QPoint global) {
  const TToolHit e = resize_.edge;
  const bool movesLeft = e == thLeft || e == thTopLeft || e == thBottomLeft;
  const bool movesTop = e == thTop || e == thTopLeft || e == thTopRight;
  const bool changesWidth = e != thTop && e != thBottom;
  const bool changesHeight = e != thLeft && e != thRight;
  // The cursor is held inside the work area, as if it were confined there.
  const QPoint travel = clampToWorkArea(global) - resize_.start;
  QRect r = resize_.from;
  if (changesWidth) {
    if (movesLeft) r.setLeft(r.left() + travel.x());
    else r.setRight(r.right() + travel.x());
  }
  if (changesHeight) {
    if (movesTop) r.setTop(r.top() + travel.y());
    else r.setBottom(r.bottom() + travel.y());
  }
  // Each dimension is held between its limits by moving the dragged edge back.
  const int w = std::clamp(r.width(), resize_.minimum.width(), kMaxTrackSize);
  const int h = std::clamp(r.height(), resize_.minimum.height(), kMaxTrackSize);
  if (w != r.width()) {
    if (movesLeft) r.setLeft(r.right() - w + 1);
    else r.setRight(r.left() + w - 1);
  }
  if (h != r.height()) {
    if (movesTop) r.setTop(r.bottom() - h + 1);
    else r.setBottom(r.top() + h - 1);
  }
  ResizeTrack(r);
  resize_.rect = r;
  showOutline(r, floatingFrameWidth());
}

void TCustomToolWindow::endResize(bool accept) {
  const Resize r = resize_;
  resize_ = Resize{};
  endCapture();
  // ResizeEnd is told of a cancelled resize too; only an accepted resize of a floating window
  // changes the geometry.
  ResizeEnd(accept);
  if (!accept || !host_) return;
  floatPos_ = r.rect.topLeft();
  // The window is resized with the host's resizing suppressed, then the host takes the rect's
  // place and size.
  ++inhibitBounds_;
  resize(r.rect.size());
  host_->setGeometry(r.rect);
  --inhibitBounds_;
  moveIntoWorkArea();
}

void TCustomToolWindow::mouseDoubleClickEvent(QMouseEvent *e) {
  if (e->button() != Qt::LeftButton) return QWidget::mouseDoubleClickEvent(e);
  // A double-click ends a drag or resize without completing it.
  if (cancelCapture()) return;
  const TToolHit hit = hitTest(e->position().toPoint());
  // Only the caption and client toggle: a docked window floats where it stands on screen, and a
  // floating one with a home dock goes back to that dock's row 0.
  if (hit != thClient && hit != thCaption) return;
  guarded([&] {
    if (dockedTo_) {
      floatAt(mapToGlobal(QPoint(0, 0)));
    } else if (homeDock_) {
      dockTo(homeDock_, 0, -8);
    }
  });
}

void TCustomToolWindow::moveEvent(QMoveEvent *) {
  // The tiles behind the window are aligned on the dock.
  if (dockedTo_ && dockedTo_->backgroundShowsOnToolbars()) update();
  // No moved is emitted for moves made while inhibitBounds_ is raised.
  if (inhibitBounds_ == 0) emit moved();
}

void TCustomToolWindow::resizeEvent(QResizeEvent *) {
  // The host follows size changes from outside; internal resizes size the host themselves.
  if (host_ && inhibitBounds_ == 0) host_->resize(size());
  emit resizedWindow();
}

void TCustomToolWindow::changeEvent(QEvent *e) {
  // A floating window repaints its caption when its title changes.
  if (e->type() == QEvent::WindowTitleChange && host_) update(captionRect());
  QWidget::changeEvent(e);
}

void TCustomToolWindow::paintEvent(QPaintEvent *) {
  QPainter p(this);
  if (host_) paintFloatingFrame(p);
  else paintDockedFrame(p);
}

void TCustomToolWindow::paintDockedFrame(QPainter &p) {
  const QPalette &pal = palette();
  const QColor face = widgetColor(clBtnFace, pal);
  const QColor light = widgetColor(clBtnHighlight, pal), shadow = widgetColor(clBtnShadow, pal);
  // The tile origin handed over is the dock's client top-left in this window's co-ordinates, so
  // these tiles line up with the dock's own.
  const bool tiles = dockedTo_ && dockedTo_->backgroundShowsOnToolbars();
  // The dock's tiles show inside the outer frame, grip strip and contents included.
  if (tiles) dockedTo_->paintBackground(p, rect(), dockedTo_->contentsRect().topLeft() - pos());
  else p.fillRect(rect(), face);
  // Border style 0 draws a flat edge in the face colour.
  if (borderStyle_ == 1) drawEdge(p, rect(), light, shadow);
  else drawEdge(p, rect(), face, face);
  // No grip is drawn without a dock that allows dragging, or with style 1.
  if (!dockedTo_ || !dockedTo_->allowDrag() || gripStyle_ == 1) return;
  const bool horizontal = dockedTo_->dockType() == dtHorizontal;
  const int bars = gripStyle_ == 0 ? 2 : 1;
  for (int i = 0; i < bars; ++i) {
    // Bars are 3 pixels thick, start 4 pixels in from the leading edge and 2 from the sides, and
    // each further bar sits 3 pixels along.
    const QRect bar = horizontal ? QRect(4 + 3 * i, 2, 3, height() - 4) : QRect(2, 4 + 3 * i, width() - 4, 3);
    p.fillRect(bar, face);
    drawEdge(p, bar, light, shadow);
    // The highlight runs the bar's whole length.
    p.fillRect(QRect(horizontal ? bar.bottomLeft() : bar.topRight(), QSize(1, 1)), light);
  }
}

void TCustomToolWindow::paintFloatingFrame(QPainter &p) {
  const QPalette &pal = palette();
  p.fillRect(rect(), widgetColor(clBtnFace, pal));
  // A raised window edge: two pixels.
  drawEdge(p, rect(), sys(kColor3DLight, pal), sys(kColor3DDkShadow, pal));
  drawEdge(p, rect().adjusted(1, 1, -1, -1), sys(kColorBtnHighlight, pal), sys(kColorBtnShadow, pal));
  // The caption and text colours follow the application's activation.
  const bool active = applicationActive();
  const QColor caption = sys(active ? kColorActiveCaption : kColorInactiveCaption, pal);
  const QRect cap = captionRect();
  p.fillRect(cap, caption);
  QRect textRect = cap.adjusted(2, 0, 0, 0);
  // The text starts 2 pixels into the caption and stops before the close box.
  if (closeButton_) textRect.setRight(closeBoxRect().left() - 1);
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setPixelSize(11);
  font.setWeight(QFont::Normal);
  font.setStyleStrategy(QFont::NoAntialias);
  p.setFont(font);
  p.setPen(sys(active ? kColorCaptionText : kColorInactiveCaptionText, pal));
  // An empty title falls back to the object name.
  const QString text = windowTitle().isEmpty() ? objectName() : windowTitle();
  p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
             ShortenToolCaption(text, p.fontMetrics(), textRect.width()));
  if (!closeButton_) return;
  // The close button inside a one-pixel frame of the caption's colour.
  const QRect button = closeBoxRect().adjusted(1, 1, -1, -1);
  const bool pushed = closeBoxPushed();
  p.fillRect(button, widgetColor(clBtnFace, pal));
  if (pushed) {
    drawEdge(p, button, sys(kColorBtnShadow, pal), sys(kColorBtnHighlight, pal));
  } else {
    drawEdge(p, button, sys(kColor3DLight, pal), sys(kColor3DDkShadow, pal));
    drawEdge(p, button.adjusted(1, 1, -1, -1), sys(kColorBtnHighlight, pal), sys(kColorBtnShadow, pal));
  }
  // The cross sits 3 pixels inside the button and moves one pixel right and down while pushed.
  const QRect glyph = button.adjusted(3, 3, -3, -3).translated(pushed ? 1 : 0, pushed ? 1 : 0);
  p.setPen(QPen(widgetColor(clBtnText, pal), 1));
  p.drawLine(glyph.topLeft(), glyph.bottomRight());
  p.drawLine(glyph.topRight(), glyph.bottomLeft());
}

}  // namespace qm
