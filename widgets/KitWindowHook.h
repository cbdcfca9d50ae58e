#pragma once
// Lets a component see every event of another widget before and after the
// widget's own processing, without deriving from the widget's class.
//
// All hooks on one widget share one TControlHook. Every TControlHook of the
// process lives in the one THookList, an application event filter that sees
// each event of a hooked widget before the widget's own event filters: it
// runs the hooks (the last attached first), then hands the event on to what
// came before them (the widget's event filters, then the widget itself), then
// runs the hooks again. So each filter on the widget still sees the event
// once, after the hooks' first look. The list frees the TControlHook objects
// that lost their last hook once control returns to the event loop. Hooks
// follow the widget, not its native window, so a window that is destroyed and
// created again stays hooked.
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <vector>

namespace qm {

class TControlHook;

class TKitWindowHook : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool Active READ active WRITE setActive)
  Q_PROPERTY(QWidget *WinControl READ winControl WRITE setWinControl STORED false)
  // Stored instead of WinControl: true puts the hook on the owner's window.
  Q_PROPERTY(bool IsForm READ isForm WRITE setIsForm)

 public:
  explicit TKitWindowHook(QObject *owner = nullptr);
  ~TKitWindowHook() override;

  bool active() const { return active_; }
  void setActive(bool value);
  void Activate();
  void Deactivate();

  QWidget *winControl() const;
  void setWinControl(QWidget *control);

  // True when the hooked widget is the window the owner lies on.
  bool isForm() const;
  void setIsForm(bool value);

  // The shared filter this hook is attached to, or null.
  TControlHook *controlHook() const { return hook_; }

 signals:
  // Setting `handled` in beforeMessage keeps the event from the widget and
  // from the hooks attached before this one.
  void beforeMessage(QEvent *event, bool &handled);
  void afterMessage(QEvent *event, bool &handled);

 private:
  friend class TControlHook;
  QWidget *ownerForm() const;
  void controlDestroyed(QObject *control);

  bool active_ = true;
  bool destroying_ = false;
  QPointer<QWidget> control_;
  QMetaObject::Connection controlWatch_;
  TControlHook *hook_ = nullptr;
};

class TControlHook : public QObject {
  Q_OBJECT

 public:
  friend class THookList;

  TControlHook();
  ~TControlHook() override;

  QWidget *control() const { return control_; }
  void setControl(QWidget *control);

  void Attach(TKitWindowHook *hook);
  void Detach(TKitWindowHook *hook);
  const std::vector<TKitWindowHook *> &hooks() const { return hooks_; }

  void Subclass();
  void Unsubclass();
  bool isSubclassed() const { return subclassed_; }

  // The event that stands for the native window's destruction: it always
  // reaches the widget's own processing.
  static bool isDestroyEvent(const QEvent *event);

 private:
  // Runs an event of the control through the hooks and what lies under
  // them; true when the event is done with.
  bool dispatch(QEvent *event);
  // Runs the hooks from the last attached to the first until one sets
  // `handled`; with `firstOnly` only the last attached one runs.
  void notify(bool before, QEvent *event, bool &handled, bool firstOnly);
  bool canNotify() const;

  QPointer<QWidget> control_;
  std::vector<TKitWindowHook *> hooks_;
  bool subclassed_ = false;
  bool destroying_ = false;
};

class THookList : public QObject {
  Q_OBJECT

 public:
  THookList();
  ~THookList() override;

  // The process's list, created on first use and freed when the application
  // object goes away.
  static THookList &SharedHookList();
  // Null when the list was never made or was freed already.
  static THookList *existingHookList();

  TControlHook *LookupControlHook(const QWidget *control) const;
  TControlHook *ControlHookFor(QWidget *control);
  bool contains(const TControlHook *hook) const;
  int count() const { return static_cast<int>(hooks_.size()); }

  // Frees `hook` later, once the current event has been handled, when it is
  // still listed and has no hooks attached.
  void postRelease(TControlHook *hook);
  // Takes a hook out of the list without freeing it (its destructor does).
  void remove(TControlHook *hook);

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  friend class TControlHook;
  void release(TControlHook *hook);
  // Starts or stops handing the events of that hook's control to it.
  void watch(TControlHook *hook);
  void unwatch(TControlHook *hook);
  // Delivers `event` to `receiver` as if the hooks were not there.
  void passOn(QObject *receiver, QEvent *event);
  // True when the event is the one passOn() already took to this parent.
  bool passTravelled(QObject *receiver, QEvent *event);

  std::vector<std::unique_ptr<TControlHook>> hooks_;
  std::vector<TControlHook *> watched_;
  // The events being handed on, which come back through eventFilter().
  std::vector<std::pair<const QObject *, const QEvent *>> passing_;
  struct Travelled {
    QPointer<QWidget> from;
    QEvent::Type type = QEvent::None;
  } travelled_;
};

}  // namespace qm
