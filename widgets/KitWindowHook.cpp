/*
 * Lets TKitWindowHook objects see a chosen widget's events before and after the widget does. Each
 * hooked widget gets one TControlHook, made on demand and owned by the shared THookList. A window
 * hook attaches to it while it is active and has a control. While any control hook is watched,
 * THookList filters every application event: an event for a watched widget goes to beforeMessage,
 * then to the widget through QCoreApplication::notify, then to afterMessage. Control hooks left
 * with no window hooks are freed later from the event loop, and the list itself when the
 * application shuts down.
 */
#include "widgets/KitWindowHook.h"

#include <QCoreApplication>
#include <QPlatformSurfaceEvent>
#include <algorithm>

#include "platform/ui/ClassRegistry.h"
#include "platform/ui/ErrorHandler.h"

namespace qm {

// ---- TKitWindowHook

TKitWindowHook::TKitWindowHook(QObject *owner) : QObject(owner) {}

TKitWindowHook::~TKitWindowHook() {
  // Set first so that Activate, reached again through setWinControl, cannot attach this hook.
  destroying_ = true;
  setActive(false);
  // Detaches from the widget and posts a release of its control hook if this was its last window
  // hook.
  setWinControl(nullptr);
  disconnect(controlWatch_);
}

void TKitWindowHook::setActive(bool value) {
  if (value == active_) return;
  if (value) Activate();
  else Deactivate();
}

void TKitWindowHook::Activate() {
  // active_ becomes true even with no control, so a control set later is attached at once by
  // setWinControl.
  if (control_ && !destroying_) THookList::SharedHookList().ControlHookFor(control_)->Attach(this);
  active_ = true;
}

void TKitWindowHook::Deactivate() {
  if (hook_) hook_->Detach(this);
  active_ = false;
}

// While attached, the control hook's widget is the one in effect.
QWidget *TKitWindowHook::winControl() const { return hook_ ? hook_->control() : control_.data(); }

void TKitWindowHook::setWinControl(QWidget *control) {
  if (control == winControl()) return;
  // Deactivate clears active_, so the earlier state is kept here to attach again to the new
  // control.
  const bool wasActive = active_;
  TControlHook *previous = hook_;
  Deactivate();
  disconnect(controlWatch_);
  control_ = control;
  if (control) controlWatch_ = connect(control, &QObject::destroyed, this, &TKitWindowHook::controlDestroyed);
  // The old control hook is freed later from the event loop; release checks again that no hook has
  // attached to it meanwhile.
  if (previous && previous->hooks().empty())
    if (THookList *list = THookList::existingHookList()) list->postRelease(previous);
  if (wasActive) Activate();
}

void TKitWindowHook::controlDestroyed(QObject *) {
  // The widget is gone already, so its filter can only be let go of.
  const bool wasActive = active_;
  TControlHook *previous = hook_;
  Deactivate();
  disconnect(controlWatch_);
  control_ = nullptr;
  if (previous && previous->hooks().empty())
    if (THookList *list = THookList::existingHookList()) list->postRelease(previous);
  // The active state is kept without attaching anything, so a control assigned later is attached
  // at once.
  active_ = wasActive;
}

QWidget *TKitWindowHook::ownerForm() const {
  auto *owner = qobject_cast<QWidget *>(parent());
  // The top-level window of the widget that owns this hook, or null when the owner is not a
  // widget.
  return owner ? owner->window() : nullptr;
}

bool TKitWindowHook::isForm() const {
  QWidget *control = winControl();
  return control && control == ownerForm();
}

void TKitWindowHook::setIsForm(bool value) {
  // Setting false changes nothing; the current control stays.
  if (value) setWinControl(ownerForm());
}

// ---- TControlHook

TControlHook::TControlHook() = default;

TControlHook::~TControlHook() {
  destroying_ = true;
  // remove takes the entry out of the list without deleting this object a second time; during
  // shutdown there is no list and the step is skipped.
  if (THookList *list = THookList::existingHookList()) list->remove(this);
  while (!hooks_.empty()) Detach(hooks_.back());
  Unsubclass();
}

void TControlHook::setControl(QWidget *control) {
  if (control == control_) return;
  Unsubclass();
  control_ = control;
  if (!hooks_.empty()) Subclass();
}

void TControlHook::Attach(TKitWindowHook *hook) {
  if (std::find(hooks_.begin(), hooks_.end(), hook) != hooks_.end()) return;
  hooks_.push_back(hook);
  hook->hook_ = this;
  // The window hook takes on this widget, so winControl gives the same result after a later
  // detach.
  hook->control_ = control_;
  // Subclass returns at once when already watching, so a second attached hook only adds its vector
  // entry.
  Subclass();
}

void TControlHook::Detach(TKitWindowHook *hook) {
  auto it = std::find(hooks_.begin(), hooks_.end(), hook);
  if (it == hooks_.end()) return;
  hook->hook_ = nullptr;
  hooks_.erase(it);
  // The widget stays watched while any window hook is attached.
  if (hooks_.empty()) Unsubclass();
}

void TControlHook::Subclass() {
  if (!control_ || destroying_ || subclassed_) return;
  THookList::SharedHookList().watch(this);
  subclassed_ = true;
}

void TControlHook::Unsubclass() {
  if (subclassed_)
    if (THookList *list = THookList::existingHookList()) list->unwatch(this);
  subclassed_ = false;
}

bool TControlHook::isDestroyEvent(const QEvent *event) {
  return event->type() == QEvent::PlatformSurface &&
         static_cast<const QPlatformSurfaceEvent *>(event)->surfaceEventType() ==
             QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed;
}

bool TControlHook::canNotify() const { return !hooks_.empty() && control_ && !destroying_; }

void TControlHook::notify(bool before, QEvent *event, bool &handled, bool firstOnly) {
  // A handler may detach hooks or free them; only those still attached run.
  std::vector<QPointer<TKitWindowHook>> order(hooks_.rbegin(), hooks_.rend());
  for (const QPointer<TKitWindowHook> &hook : order) {
    // Skips hooks freed, or detached from this control hook, by an earlier handler.
    if (!hook || hook->hook_ != this) continue;
    guarded([&] {
      if (before) emit hook->beforeMessage(event, handled);
      else emit hook->afterMessage(event, handled);
    });
    // firstOnly limits the after pass to a single hook when the before pass handled a
    // surface-destroy event.
    if (handled || firstOnly) break;
  }
}

bool TControlHook::dispatch(QEvent *event) {
  bool handled = false;
  // Quit events skip the before pass.
  if (event->type() != QEvent::Quit && canNotify()) notify(true, event, handled, false);
  const bool destroy = isDestroyEvent(event);
  // A handled event never reaches the widget, except a surface-destroy event, which the widget
  // still gets.
  if (handled && !destroy) return true;
  const bool handledBefore = handled;
  // A handler or the widget may free this control hook or the widget during the hand-on; the
  // QPointers show it afterwards.
  QPointer<TControlHook> self(this);
  QPointer<QWidget> control(control_);
  try {
    THookList::SharedHookList().passOn(control, event);
  } catch (...) {
    // After handlers still run when delivery throws, then the exception is rethrown.
    if (self && canNotify()) notify(false, event, handled, handledBefore);
    throw;
  }
  if (self && canNotify()) notify(false, event, handled, handledBefore);
  // Always consumed, because the widget has already had the event through passOn.
  return true;
}

// ---- THookList

namespace {
bool isMouseEvent(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease: return true;
    default: return false;
  }
}

// The events that the application hands on to a widget's parents while
// the widget leaves them unaccepted.
bool travelsUp(QEvent::Type type) {
  switch (type) {
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ContextMenu:
    case QEvent::ToolTip:
    case QEvent::WhatsThis:
    case QEvent::QueryWhatsThis:
    case QEvent::WhatsThisClicked:
    case QEvent::StatusTip:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::TouchBegin:
    case QEvent::NativeGesture:
    case QEvent::Gesture:
    case QEvent::GestureOverride: return true;
    default: return isMouseEvent(type);
  }
}

std::unique_ptr<THookList> &sharedList() {
  // Null until the first SharedHookList call, and null again once freeSharedList has run.
  static std::unique_ptr<THookList> list;
  return list;
}

void freeSharedList() {
  // Moved out first so that the filters leaving it find no list.
  std::unique_ptr<THookList> list = std::move(sharedList());
}
}  // namespace

THookList::THookList() = default;

THookList::~THookList() {
  // The filter comes off before the control hooks are freed.
  if (QCoreApplication *app = QCoreApplication::instance()) app->removeEventFilter(this);
  while (!hooks_.empty()) {
    // Each entry is popped before it is destroyed, so the vector never holds an entry whose
    // destructor is running.
    std::unique_ptr<TControlHook> last = std::move(hooks_.back());
    hooks_.pop_back();
  }
}

THookList &THookList::SharedHookList() {
  std::unique_ptr<THookList> &list = sharedList();
  if (!list) {
    list = std::make_unique<THookList>();
    // Registered on each creation; Qt runs it when QCoreApplication is destroyed.
    qAddPostRoutine(freeSharedList);
  }
  return *list;
}

THookList *THookList::existingHookList() { return sharedList().get(); }

TControlHook *THookList::LookupControlHook(const QWidget *control) const {
  if (!control) return nullptr;
  // Linear search; ControlHookFor reuses a found hook, so each widget has at most one.
  for (const auto &hook : hooks_)
    if (hook->control() == control) return hook.get();
  return nullptr;
}

TControlHook *THookList::ControlHookFor(QWidget *control) {
  if (TControlHook *found = LookupControlHook(control)) return found;
  auto hook = std::make_unique<TControlHook>();
  hook->setControl(control);
  hooks_.push_back(std::move(hook));
  return hooks_.back().get();
}

bool THookList::contains(const TControlHook *hook) const {
  return std::any_of(hooks_.begin(), hooks_.end(), [hook](const auto &h) { return h.get() == hook; });
}

void THookList::postRelease(TControlHook *hook) {
  QMetaObject::invokeMethod(
      this, [this, hook] { release(hook); }, Qt::QueuedConnection);
}

void THookList::remove(TControlHook *hook) {
  auto it = std::find_if(hooks_.begin(), hooks_.end(), [hook](const auto &h) { return h.get() == hook; });
  if (it == hooks_.end()) return;
  (void)it->release();  // the caller is that object's destructor
  hooks_.erase(it);
}

void THookList::release(TControlHook *hook) {
  auto it = std::find_if(hooks_.begin(), hooks_.end(), [hook](const auto &h) { return h.get() == hook; });
  // Only an unused hook is freed.
  if (it == hooks_.end() || !(*it)->hooks().empty()) return;
  std::unique_ptr<TControlHook> freed = std::move(*it);
  hooks_.erase(it);
}

void THookList::watch(TControlHook *hook) {
  if (std::find(watched_.begin(), watched_.end(), hook) == watched_.end()) watched_.push_back(hook);
  // Installing again moves the filter to the front: application filters
  // installed since then see hooked events once, inside the hand-on.
  if (QCoreApplication *app = QCoreApplication::instance()) app->installEventFilter(this);
}

void THookList::unwatch(TControlHook *hook) {
  watched_.erase(std::remove(watched_.begin(), watched_.end(), hook), watched_.end());
  // With nothing watched, the filter is taken off the application.
  if (watched_.empty())
    if (QCoreApplication *app = QCoreApplication::instance()) app->removeEventFilter(this);
}

void THookList::passOn(QObject *receiver, QEvent *event) {
  if (!receiver) return;
  const std::pair<const QObject *, const QEvent *> key(receiver, event);
  // Marks this receiver and event so eventFilter lets the inner delivery through instead of
  // dispatching it again; nested hand-ons of other events push their own keys.
  passing_.push_back(key);
  struct Done {
    std::vector<std::pair<const QObject *, const QEvent *>> &passing;
    std::pair<const QObject *, const QEvent *> key;
    // Runs on every exit, exceptions included, so a throwing widget leaves no stale key.
    ~Done() { passing.erase(std::find(passing.begin(), passing.end(), key)); }
  } done{passing_, key};
  // Cleared so a record left by an earlier hand-on does not swallow this event's delivery.
  travelled_ = {};
  QPointer<QObject> alive(receiver);
  // notify() rather than sendEvent(): the event keeps its spontaneous flag.
  QCoreApplication::instance()->notify(receiver, event);
  // An input event the widget left unaccepted has gone on to its parents
  // inside notify(); the delivery that called this must not take it there
  // again.
  auto *w = qobject_cast<QWidget *>(alive.data());
  // For example, a dialog's line edit ignores a key press, and inside notify the press has already
  // reached the dialog. The outer delivery then offers it to those parents again, and
  // passTravelled swallows it.
  if (w && !w->isWindow() && !event->isAccepted() && travelsUp(event->type())) {
    travelled_ = {w, event->type()};
    // What was not passed by is forgotten once control is back in the loop.
    QMetaObject::invokeMethod(
        this, [this] { travelled_ = {}; }, Qt::QueuedConnection);
  }
}

bool THookList::passTravelled(QObject *receiver, QEvent *event) {
  // Only the event type is matched, so any event of that type to an ancestor in the same window
  // counts as the travelled one until the record is cleared.
  if (!travelled_.from || event->type() != travelled_.type) return false;
  // eventFilter calls this only for widgets, so the cast holds.
  auto *w = static_cast<QWidget *>(receiver);
  if (!w->isAncestorOf(travelled_.from) || w->window() != travelled_.from->window()) return false;
  event->ignore();
  // Propagation ends at the window, or at a widget that stops mouse events, so later deliveries
  // are not caught once the record is cleared.
  if (w->isWindow() || (isMouseEvent(event->type()) && w->testAttribute(Qt::WA_NoMousePropagation))) travelled_ = {};
  return true;
}

bool THookList::eventFilter(QObject *watched, QEvent *event) {
  // Events for non-widgets, and all events while nothing is watched, pass through untouched.
  if (watched_.empty() || !watched->isWidgetType()) return false;
  for (const auto &p : passing_)
    if (p.first == watched && p.second == event) return false;
  if (passTravelled(watched, event)) return true;
  for (TControlHook *hook : watched_)
    if (hook->control_.data() == watched) return hook->dispatch(event);
  return false;
}

QM_REGISTER_CLASS(TKitWindowHook);

}  // namespace qm
