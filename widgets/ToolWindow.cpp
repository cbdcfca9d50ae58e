#include "widgets/ToolWindow.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <algorithm>

#include "platform/base/Exceptions.h"
#include "widgets/KitColors.h"

namespace qm {

namespace {

constexpr int kGripMargins[3] = {9, 0, 6};

QRect workArea() {
  QScreen *s = QGuiApplication::primaryScreen();
  return s ? s->availableGeometry() : QRect(0, 0, 640, 480);
}

// Docks of a form: at each level top, bottom, left, right docks first (each
// searched inside), then the other children.
void collectDocks(QWidget *w, std::vector<TToolDock *> &out) {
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
    if (!qobject_cast<TToolDock *>(k) && !qobject_cast<TCustomToolWindow *>(k))
      collectDocks(k, out);
}

}  // namespace

TFloatingWindowParent::TFloatingWindowParent(QWidget *form)
    : QWidget(form, Qt::Tool | Qt::FramelessWindowHint), form_(form) {
  setAttribute(Qt::WA_ShowWithoutActivating);
}

void TFloatingWindowParent::keyPressEvent(QKeyEvent *e) {
  if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier && form_) {
    form_->activateWindow();
    form_->setFocus();
    e->accept();
    return;
  }
  QWidget::keyPressEvent(e);
}

TCustomToolWindow::TCustomToolWindow(QWidget *parent) : QWidget(nullptr) {
  if (parent) setParentControl(parent);
}

TCustomToolWindow::~TCustomToolWindow() {
  destroying_ = true;
  if (dockedTo_) {
    auto &list = dockedTo_->windows_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
  // The host belongs to the form; an empty host has no use.
  if (host_) host_->deleteLater();
}

QWidget *TCustomToolWindow::form() const {
  if (host_) return floatingHost()->parentForm();
  return dockedTo_ ? dockedTo_->window() : window();
}

void TCustomToolWindow::setFullSize(bool v) {
  fullSize_ = v;
  if (dockedTo_) dockedTo_->arrange();
}

void TCustomToolWindow::setDragHandleStyle(int v) {
  gripStyle_ = std::clamp(v, 0, 2);
  arrangeToContents();
}

void TCustomToolWindow::setParentControl(QWidget *parent) {
  auto *dock = qobject_cast<TToolDock *>(parent);
  if (parent && !dock && !parent->isWindow())
    throw EInvalidOperation(
        QStringLiteral("A tool window can only be placed on a TToolDock or directly on the form"));
  if (!destroying_) emit dockChanging();
  ++inhibitBounds_;
  TToolDock *oldDock = dockedTo_;
  QPointer<QWidget> oldHost = host_;
  dockedTo_ = dock;
  QWidget *newParent = parent;
  if (parent && !dock) {
    if (!(oldHost && static_cast<TFloatingWindowParent *>(oldHost.data())->parentForm() == parent)) host_ = new TFloatingWindowParent(parent);
    newParent = host_;
  } else {
    host_ = nullptr;
  }
  const bool wasHidden = testAttribute(Qt::WA_WState_ExplicitShowHide) && isHidden();
  setParent(newParent);
  if (host_) move(0, 0);
  // Take the size for the new place before the dock arranges with it.
  arrangeToContents();
  if (oldDock && oldDock != dock) oldDock->insertRemoveBar(this, false, false);
  if (dock && !wasHidden) dock->insertRemoveBar(this, true, true);
  if (!wasHidden) show();
  if (oldHost && oldHost != host_) oldHost->deleteLater();
  --inhibitBounds_;
  arrangeToContents();
  if (host_) {
    host_->resize(size());
    host_->move(floatPos_);
    floatingHost()->shouldBeVisible = !wasHidden;
    host_->setVisible(!wasHidden && parent->isVisible());
  }
  if (!destroying_) emit dockChanged();
}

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
      const int t = rows[size_t(dockRow_)] + 4 - (horizontal ? nc.height() : nc.width());
      if (horizontal) client.setHeight(std::max(client.height(), t));
      else client.setWidth(std::max(client.width(), t));
    }
    if (fullSize_) {
      const int len = dockedTo_->clientLength() - (horizontal ? nc.width() : nc.height());
      if (horizontal) client.setWidth(len); else client.setHeight(len);
    }
  }
  const QSize outer = client + nonClientSize(type, dockedTo_);
  if (outer != size()) {
    ++inhibitBounds_;
    resize(outer);
    --inhibitBounds_;
    if (host_) host_->resize(outer);
  }
}

void TCustomToolWindow::moveIntoWorkArea() {
  const QRect wa = workArea();
  QRect r(floatPos_, size());
  if (r.intersects(wa)) return;
  floatPos_.setX(std::clamp(r.left(), wa.left(), wa.right() - r.width() + 1));
  floatPos_.setY(std::clamp(r.top(), wa.top(), wa.bottom() - r.height() + 1));
  if (host_) host_->move(floatPos_);
}

void TCustomToolWindow::floatAt(QPoint pos) {
  floatPos_ = pos;
  if (host_) host_->move(pos);
  else setParentControl(form());
  moveIntoWorkArea();
}

void TCustomToolWindow::mousePressEvent(QMouseEvent *e) {
  if (e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
  if (drag_.active) {  // another press ends the drag without completing
    drag_ = Drag{};
    return;
  }
  if (QWidget *c = childAt(e->position().toPoint()); c && !ChildIsNotDragArea(c)) return;
  if (dockedTo_ && !dockedTo_->allowDrag()) return;
  if (host_) {
    host_->raise();
    const int f = resizable_ ? kFloatingFrame : kFixedFrame;
    const QRect close(width() - f - kCaptionHeight, f, kCaptionHeight, kCaptionHeight);
    if (closeButton_ && close.contains(e->position().toPoint())) {
      hide();
      host_->hide();
      emit closed();
      return;
    }
  }
  drag_ = Drag{};
  drag_.active = true;
  drag_.grab = e->position().toPoint();
  drag_.size = size();
  evaluateDrag(e->globalPosition().toPoint(), e->modifiers() & Qt::ControlModifier);
}

void TCustomToolWindow::evaluateDrag(QPoint cursor, bool noDock) {
  drag_.target = nullptr;
  const int gw = std::max(1, drag_.size.width()), gh = std::max(1, drag_.size.height());
  if (!noDock) {
    std::vector<TToolDock *> docks;
    if (QWidget *f = form()) collectDocks(f, docks);
    const int s = 32 * drag_.grab.x() / gw, u = 20 * drag_.grab.y() / gh;
    for (TToolDock *d : docks) {
      if (!d->allowDrag() || !(dockableTo_ & (1 << d->position())) || !d->isVisible()) continue;
      const QSize sz = outerSizeFor(d->dockType(), d);
      const QRect outline(cursor - QPoint(drag_.grab.x() * sz.width() / gw,
                                          drag_.grab.y() * sz.height() / gh),
                          sz);
      QRect dr(d->mapToGlobal(QPoint(0, 0)), d->size());
      if (dr.width() < 1) dr.setWidth(1);
      if (dr.height() < 1) dr.setHeight(1);
      if (!dr.intersects(outline)) continue;
      if (cursor.x() < dr.left() + s - 32 || cursor.x() > dr.right() + s - 1) continue;
      if (cursor.y() < dr.top() + u - 20 || cursor.y() > dr.bottom() + u - 1) continue;
      if (d->dockType() == dtVertical && (cursor.y() < dr.top() || cursor.y() > dr.bottom()))
        continue;
      bool accept = true;
      emit d->requestDock(this, accept);
      if (!accept) continue;
      drag_.target = d;
      drag_.outline = outline;
      return;
    }
  }
  const QRect wa = workArea();
  const QPoint c(std::clamp(cursor.x(), wa.left(), wa.right()),
                 std::clamp(cursor.y(), wa.top(), wa.bottom()));
  const QSize sz = outerSizeFor(dtNone, nullptr);
  QRect r(c - QPoint(drag_.grab.x() * sz.width() / gw, drag_.grab.y() * sz.height() / gh), sz);
  const int f = resizable_ ? kFloatingFrame : kFixedFrame;
  const QRect keep = wa.adjusted(f + 4, f + 4, -(f + 4), -(f + 4));
  if (r.right() < keep.left()) r.moveRight(keep.left());
  if (r.left() > keep.right()) r.moveLeft(keep.right());
  if (r.bottom() < keep.top()) r.moveBottom(keep.top());
  if (r.top() > keep.bottom()) r.moveTop(keep.bottom());
  const int minTop = wa.top() + 4 - f - kCaptionHeight;
  if (r.top() < minTop) r.moveTop(minTop);
  drag_.outline = r;
}

void TCustomToolWindow::mouseMoveEvent(QMouseEvent *e) {
  if (!drag_.active) return QWidget::mouseMoveEvent(e);
  evaluateDrag(e->globalPosition().toPoint(), e->modifiers() & Qt::ControlModifier);
}

void TCustomToolWindow::mouseReleaseEvent(QMouseEvent *e) {
  if (!drag_.active || e->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(e);
  evaluateDrag(e->globalPosition().toPoint(), e->modifiers() & Qt::ControlModifier);
  completeDrag();
}

void TCustomToolWindow::keyPressEvent(QKeyEvent *e) {
  if (drag_.active && e->key() == Qt::Key_Escape) {
    drag_ = Drag{};
    return;
  }
  QWidget::keyPressEvent(e);
}

void TCustomToolWindow::completeDrag() {
  const Drag d = drag_;
  drag_ = Drag{};
  if (TToolDock *dock = d.target) {
    const QRect local(dock->mapFromGlobal(d.outline.topLeft()), d.outline.size());
    const QRect cr = dock->contentsRect();
    const bool horizontal = dock->dockType() == dtHorizontal;
    const int across = (horizontal ? local.center().y() - cr.top() : local.center().x() - cr.left());
    auto hit = dock->rowAt(across);
    dock->beginArrange();
    if (hit.newRow)
      for (auto *w : dock->windows_)
        if (w != this && w->dockRow_ >= hit.row) ++w->dockRow_;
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
    dockPos_ = horizontal ? local.left() - cr.left() : local.top() - cr.top();
    if (dockedTo_ != dock) setParentControl(dock);
    dock->endArrange();
    dock->arrange();
  } else if (d.active) {
    floatAt(d.outline.topLeft());
  }
}

void TCustomToolWindow::mouseDoubleClickEvent(QMouseEvent *e) {
  if (e->button() != Qt::LeftButton) return QWidget::mouseDoubleClickEvent(e);
  drag_ = Drag{};
  if (dockedTo_) {
    floatAt(mapToGlobal(QPoint(0, 0)));
  } else if (homeDock_) {
    dockRow_ = 0;
    dockPos_ = -8;
    setParentControl(homeDock_);
  }
}

void TCustomToolWindow::moveEvent(QMoveEvent *) {
  if (inhibitBounds_ == 0) emit moved();
}

void TCustomToolWindow::resizeEvent(QResizeEvent *) {
  if (host_ && inhibitBounds_ == 0) host_->resize(size());
  emit resizedWindow();
}

void TCustomToolWindow::showEvent(QShowEvent *) {
  if (dockedTo_ && inhibitBounds_ == 0) dockedTo_->insertRemoveBar(this, true, true);
}

void TCustomToolWindow::hideEvent(QHideEvent *) {
  if (dockedTo_ && inhibitBounds_ == 0 && !destroying_) dockedTo_->insertRemoveBar(this, false, false);
}

void TCustomToolWindow::paintEvent(QPaintEvent *) {
  QPainter p(this);
  const QPalette &pal = palette();
  p.fillRect(rect(), widgetColor(clBtnFace, pal));
  const QColor light = widgetColor(clBtnHighlight, pal), shadow = widgetColor(clBtnShadow, pal);
  auto raised = [&](QRect r) {
    p.fillRect(QRect(r.left(), r.top(), r.width(), 1), light);
    p.fillRect(QRect(r.left(), r.top(), 1, r.height()), light);
    p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), shadow);
    p.fillRect(QRect(r.right(), r.top(), 1, r.height()), shadow);
  };
  raised(rect());
  if (host_) {
    const int f = resizable_ ? kFloatingFrame : kFixedFrame;
    const QRect cap(f, f, width() - 2 * f, kCaptionHeight - 1);
    p.fillRect(cap, pal.color(QPalette::Highlight));
    p.setPen(pal.color(QPalette::HighlightedText));
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    p.setFont(font);
    const QRect textRect = cap.adjusted(2, 0, closeButton_ ? -kCaptionHeight : 0, 0);
    p.drawText(textRect, Qt::AlignVCenter | Qt::TextSingleLine,
               p.fontMetrics().elidedText(windowTitle(), Qt::ElideRight, textRect.width()));
    if (closeButton_) {
      const QRect box(cap.right() - kCaptionHeight + 2, cap.top() + 1, kCaptionHeight - 3,
                      kCaptionHeight - 3);
      p.fillRect(box, widgetColor(clBtnFace, pal));
      p.setPen(widgetColor(clBtnText, pal));
      p.drawLine(box.topLeft() + QPoint(3, 3), box.bottomRight() - QPoint(3, 3));
      p.drawLine(box.topRight() + QPoint(-3, 3), box.bottomLeft() + QPoint(3, -3));
    }
  } else if (dockedTo_ && dockedTo_->allowDrag() && gripStyle_ != 1) {
    const bool horizontal = dockedTo_->dockType() == dtHorizontal;
    const int bars = gripStyle_ == 0 ? 2 : 1;
    for (int i = 0; i < bars; ++i) {
      const QRect bar = horizontal ? QRect(4 + 3 * i, 2, 3, height() - 4)
                                   : QRect(2, 4 + 3 * i, width() - 4, 3);
      raised(bar);
    }
  }
}

}  // namespace qm
