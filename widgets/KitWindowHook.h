#pragma once
// Lets a component see every event of another widget before and after the
// widget's own processing, without deriving from the widget's class.
//
// All hooks on one widget share one TControlHook, an event filter installed
// on that widget; the filter hands each event to the hooks (the last attached
// first), then to the widget itself, then to the hooks again. Every
// TControlHook of the process lives in the one THookList, which frees the
// filters that lost their last hook once control returns to the event loop.
// Qt keeps event filters on a widget whose native window is destroyed and
// created again, so hooks keep seeing its events without re-installing.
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

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  // Runs the hooks from the last attached to the first until one sets
  // `handled`; with `firstOnly` only the last attached one runs.
  void notify(bool before, QEvent *event, bool &handled, bool firstOnly);
  bool canNotify() const;

  QPointer<QWidget> control_;
  std::vector<TKitWindowHook *> hooks_;
  bool subclassed_ = false;
  bool destroying_ = false;
  bool dispatching_ = false;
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

 private:
  void release(TControlHook *hook);

  std::vector<std::unique_ptr<TControlHook>> hooks_;
};

}  // namespace qm
