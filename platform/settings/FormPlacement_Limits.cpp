// The window placement's size limits, its maximized position and its links.
#include <QDialog>
#include <QWindow>
#include <algorithm>

#include "platform/settings/FormPlacement.h"
#include "platform/settings/PlacementLink.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/Layout.h"

namespace qm {
namespace {

bool isDialog(const QWidget *w) {
  return qobject_cast<const QDialog *>(w) || (w->windowFlags() & Qt::WindowType_Mask) == Qt::Dialog;
}

// Whether the window manager is asked for a maximize button.
bool hasMaximizeButton(const QWidget *w) {
  const Qt::WindowFlags f = w->windowFlags();
  if (f & Qt::CustomizeWindowHint) return f & Qt::WindowMaximizeButtonHint;
  return (f & Qt::WindowMaximizeButtonHint) || (f & Qt::WindowType_Mask) == Qt::Window;
}

}  // namespace

void TFormPlacement::bindLimits() {
  connect(minMaxInfo_, &TPersistent::changed, this, &TFormPlacement::limitsChanged);
  if (!form_) return;
  hadMaximizeButton_ = hasMaximizeButton(form_);
  if (!isClassRegistered(QStringLiteral("TKitWindowHook"))) return;
  hook_ = createObject(QStringLiteral("TKitWindowHook"), this);
  markInternal(hook_);
  hook_->setProperty("Active", false);
  hook_->setProperty("WinControl", QVariant::fromValue<QWidget *>(form_));
  connect(hook_, SIGNAL(afterMessage(QEvent *, bool &)), this, SLOT(hookMessage(QEvent *, bool &)));
}

void TFormPlacement::unbindLimits() {
  for (TPlacementLink *link : links_) link->placement_ = nullptr;
  links_.clear();
  delete hook_;  // lets the window go before anything else of this one goes
  hook_ = nullptr;
}

void TFormPlacement::setMinMaxInfo(TWinMinMaxInfo *info) {
  if (info) minMaxInfo_->Assign(*info);
}

void TFormPlacement::setPreventResize(bool on) {
  if (on == preventResize_) return;
  preventResize_ = on;
  updateBorderIcons();
  limitsChanged();
}

QObject *TFormPlacement::activeHook() const { return hook_ && hook_->property("Active").toBool() ? hook_ : nullptr; }

void TFormPlacement::limitsChanged() {
  if (hook_) hook_->setProperty("Active", limited());
  if (limited()) {
    applyLimits();
  } else if (form_ && ownConstraints_) {
    form_->setMinimumSize(ownConstraints_->first);
    form_->setMaximumSize(ownConstraints_->second);
    ownConstraints_.reset();
  }
  updatePlacement();
}

void TFormPlacement::updateBorderIcons() {
  if (!form_) return;
  const bool wanted = !preventResize_ && hadMaximizeButton_ && !isDialog(form_);
  if (hasMaximizeButton(form_) == wanted) return;
  Qt::WindowFlags f = form_->windowFlags();
  if (!(f & Qt::CustomizeWindowHint)) {
    // The window's default buttons, from now on asked for one by one.
    f |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if ((f & Qt::WindowType_Mask) == Qt::Window) f |= Qt::WindowMinimizeButtonHint;
  }
  f.setFlag(Qt::WindowMaximizeButtonHint, wanted);
  // Without setWindowFlags(), which would hide a shown window.
  form_->overrideWindowFlags(f);
  if (QWindow *window = form_->windowHandle()) window->setFlags(f);
}

QSize TFormPlacement::frameExtra() const { return form_->frameGeometry().size() - form_->geometry().size(); }

void TFormPlacement::applyLimits() {
  if (!form_) return;
  if (!ownConstraints_) ownConstraints_.emplace(form_->minimumSize(), form_->maximumSize());
  const auto [ownMin, ownMax] = *ownConstraints_;
  QSize smallest = ownMin, largest = ownMax;
  if (preventResize_) {
    // A shown window stays at its size; a hidden one may still be sized.
    if (form_->isVisible()) smallest = largest = form_->size();
  } else {
    const TWinMinMaxInfo &m = *minMaxInfo_;
    const QSize extra = frameExtra();
    const auto inner = [](int outer, int frame, int own) { return outer ? std::max(outer - frame, 0) : own; };
    smallest = QSize(inner(m.minTrackWidth(), extra.width(), ownMin.width()),
                     inner(m.minTrackHeight(), extra.height(), ownMin.height()));
    largest = QSize(inner(m.maxTrackWidth(), extra.width(), ownMax.width()),
                    inner(m.maxTrackHeight(), extra.height(), ownMax.height()));
  }
  if (form_->minimumSize() != smallest) form_->setMinimumSize(smallest);
  if (form_->maximumSize() != largest) form_->setMaximumSize(largest);
  // The maximized position the limits give; the window manager places a
  // maximized window itself, so the maximized size and position are what
  // the placement records, not where the window goes.
  const TWinMinMaxInfo &m = *minMaxInfo_;
  if (!preventResize_ && (m.maxPosLeft() || m.maxPosTop())) {
    const QPoint system = maximizedPosition();
    maxPosition_ = QPoint(m.maxPosLeft() ? m.maxPosLeft() : system.x(), m.maxPosTop() ? m.maxPosTop() : system.y());
  }
}

void TFormPlacement::hookMessage(QEvent *event, bool &) {
  if (!form_ || !limited()) return;
  switch (event->type()) {
    case QEvent::Show:
    case QEvent::Resize:
    case QEvent::WindowStateChange: applyLimits(); break;
    default: break;
  }
}

void TFormPlacement::updatePlacement() {
  if (!form_ || isLoading(form_) || limited()) return;
  maxPosition_.reset();
}

QPoint TFormPlacement::maximizedPosition() const {
  if (maxPosition_) return *maxPosition_;
  if (!form_ || (form_->windowFlags() & Qt::FramelessWindowHint)) return QPoint(0, 0);
  // Minus the frame's width and height (its side and its bottom).
  const QRect frame = form_->frameGeometry(), inner = form_->geometry();
  return QPoint(frame.x() - inner.x(), inner.bottom() - frame.bottom());
}

void TFormPlacement::addLink(TPlacementLink *link) {
  if (std::find(links_.begin(), links_.end(), link) == links_.end()) links_.push_back(link);
}

void TFormPlacement::removeLink(TPlacementLink *link) {
  links_.erase(std::remove(links_.begin(), links_.end(), link), links_.end());
}

void TFormPlacement::tellLinks(void (TPlacementLink::*signal)()) {
  const std::vector<TPlacementLink *> now = links_;
  for (TPlacementLink *link : now)
    if (std::find(links_.begin(), links_.end(), link) != links_.end()) emit(link->*signal)();
}

}  // namespace qm
