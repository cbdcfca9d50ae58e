/*
 * Tests for TKitWindowHook, which attaches to a widget through a TControlHook event filter that
 * all hooks on that widget share, found through THookList::SharedHookList. Around the widget's own
 * event handling, each hook emits beforeMessage and afterMessage, and a listener can set the
 * handled flag to cut the chain short. LoggingWidget and watch() write into one QStringList, so
 * each test compares the order of hook notifications and the widget's own processing with an
 * expected list. Further tests cover attaching and detaching, teardown in either order, failing
 * listeners, recreated native windows, other event filters, and hooked forms used with placement
 * storage, alignment, input and layouts.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QShortcut>
#include <QTest>
#include <QPlatformSurfaceEvent>
#include <QTemporaryDir>
#include <QWidget>
#include <QWindow>
#include <memory>
#include <stdexcept>

#include "platform/settings/FormStorage.h"
#include "platform/settings/IniFile.h"
#include "platform/ui/Layout.h"
#include "support/QtPrinters.h"
#include "support/ScriptedSeams.h"
#include "widgets/KitWindowHook.h"

namespace qm {
namespace {

// A user event type used only so test events can be told apart from the many other events a widget
// receives.
const QEvent::Type Probe = static_cast<QEvent::Type>(QEvent::User + 7);

// Logs its own processing of the probe, quit and destroy events.
class LoggingWidget : public QWidget {
 public:
  // The log is not owned, and it must outlive the widget.
  explicit LoggingWidget(QStringList *log, QWidget *parent = nullptr) : QWidget(parent), log_(log) {}
  using QWidget::create;
  using QWidget::destroy;

 protected:
  bool event(QEvent *e) override {
    // Logged only for the event kinds the hooks also log, so the two sides line up in the log.
    if (e->type() == Probe || e->type() == QEvent::Quit || TControlHook::isDestroyEvent(e))
      log_->append(QStringLiteral("own"));
    return QWidget::event(e);
  }

 private:
  QStringList *log_;
};

// Logs the hook's notifications of the same events; sets Handled where told.
struct HookProbe {
  QString name;
  bool handleBefore = false;
  bool handleAfter = false;
  bool throwBefore = false;
};

// The slots capture log and p as pointers, so both must outlive the hook's connections; relevant()
// keeps paint, show and other incidental events out of the log.
void watch(TKitWindowHook &hook, QStringList *log, HookProbe *p) {
  auto relevant = [](QEvent *e) {
    return e->type() == Probe || e->type() == QEvent::Quit || TControlHook::isDestroyEvent(e);
  };
  QObject::connect(&hook, &TKitWindowHook::beforeMessage, [=](QEvent *e, bool &handled) {
    if (!relevant(e)) return;
    log->append(p->name + QStringLiteral(".before"));
    // The exception leaves a slot inside the hook's dispatch;
    // FailingHookIsReportedAndTheNextStillRuns checks what the hook does with it.
    if (p->throwBefore) throw std::runtime_error("hook failed");
    if (p->handleBefore) handled = true;
  });
  QObject::connect(&hook, &TKitWindowHook::afterMessage, [=](QEvent *e, bool &handled) {
    if (!relevant(e)) return;
    log->append(p->name + QStringLiteral(".after"));
    if (p->handleAfter) handled = true;
  });
}

// A destroy is sent as a real QPlatformSurfaceEvent with SurfaceAboutToBeDestroyed; any other type
// is sent as a plain QEvent. sendEvent delivers synchronously, so the log is complete when this
// returns.
void send(QWidget &w, QEvent::Type type) {
  if (type == QEvent::PlatformSurface) {
    QPlatformSurfaceEvent e(QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed);
    QCoreApplication::sendEvent(&w, &e);
  } else {
    QEvent e(type);
    QCoreApplication::sendEvent(&w, &e);
  }
}

// An event filter of someone else's: logs the probe events it sees.
class LoggingFilter : public QObject {
 public:
  LoggingFilter(QStringList *log, QString name) : log_(log), name_(std::move(name)) {}

 protected:
  // Returning false always passes the event on, so the filter only observes.
  bool eventFilter(QObject *, QEvent *e) override {
    if (e->type() == Probe) log_->append(name_);
    return false;
  }

 private:
  QStringList *log_;
  QString name_;
};

// Delivers only posted MetaCall events, which carry queued calls; tests run it to let a released
// filter's queued cleanup happen.
void flushPosted() { QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall); }

// The three flags feed handleBefore of each probe and handleAfter of the second.
struct OrderCase {
  const char *what;
  QEvent::Type event;
  bool firstHandlesBefore, secondHandlesBefore, secondHandlesAfter;
  QStringList expected;  // "first" was attached before "second"
};

TEST(KitWindowHook, HooksRunLastAttachedFirstAroundTheWidget) {
  const QEvent::Type Destroy = QEvent::PlatformSurface;
  // Handling in a before notification skips the remaining before notifications and the widget.
  // Handling in an after notification skips the later after notifications. A destroy still reaches
  // the widget even when handled, though first.after is missing. Quit gets no before notifications
  // at all.
  const OrderCase cases[] = {
      {"nobody handles",
       Probe,
       false,
       false,
       false,
       {"second.before", "first.before", "own", "second.after", "first.after"}},
      {"last attached handles before", Probe, false, true, false, {"second.before"}},
      {"first attached handles before", Probe, true, false, false, {"second.before", "first.before"}},
      {"handled after stops the after run",
       Probe,
       false,
       false,
       true,
       {"second.before", "first.before", "own", "second.after"}},
      {"destroy reaches the widget though handled",
       Destroy,
       true,
       true,
       false,
       {"second.before", "own", "second.after"}},
      {"quit skips the before run", QEvent::Quit, true, true, false, {"own", "second.after", "first.after"}},
  };
  for (const OrderCase &c : cases) {
    SCOPED_TRACE(c.what);
    QStringList log;
    LoggingWidget w(&log);
    TKitWindowHook first, second;
    HookProbe p1{"first", c.firstHandlesBefore, false, false};
    HookProbe p2{"second", c.secondHandlesBefore, c.secondHandlesAfter, false};
    watch(first, &log, &p1);
    watch(second, &log, &p2);
    // first is attached before second, so second is the last attached and is notified first, both
    // before and after.
    first.setWinControl(&w);
    second.setWinControl(&w);
    send(w, c.event);
    EXPECT_EQ(log, c.expected);
  }
}

// Hooks a and c share the filter of widget w, while b on the other widget gets its own.
TEST(KitWindowHook, HooksOnOneWidgetShareOneFilterInAttachOrder) {
  QStringList log;
  LoggingWidget w(&log), other(&log);
  TKitWindowHook a, b, c;
  a.setWinControl(&w);
  b.setWinControl(&other);
  c.setWinControl(&w);
  ASSERT_NE(a.controlHook(), nullptr);
  EXPECT_EQ(a.controlHook(), c.controlHook());
  EXPECT_NE(a.controlHook(), b.controlHook());
  EXPECT_EQ(THookList::SharedHookList().LookupControlHook(&w), a.controlHook());
  // Looking up a null widget gives null rather than failing.
  EXPECT_EQ(THookList::SharedHookList().LookupControlHook(nullptr), nullptr);
  const std::vector<TKitWindowHook *> order{&a, &c};
  // hooks() lists the hooks in attach order, the reverse of the order in which they are notified.
  EXPECT_EQ(a.controlHook()->hooks(), order);
  EXPECT_EQ(a.winControl(), &w);
}

TEST(KitWindowHook, DeactivatingAndMovingDetach) {
  QStringList log;
  LoggingWidget w(&log), other(&log);
  TKitWindowHook hook;
  HookProbe p{"hook"};
  watch(hook, &log, &p);
  hook.setWinControl(&w);
  TControlHook *filter = hook.controlHook();
  ASSERT_NE(filter, nullptr);
  // isSubclassed is true while an active hook holds the widget.
  EXPECT_TRUE(filter->isSubclassed());

  hook.setActive(false);
  EXPECT_FALSE(filter->isSubclassed());  // the only hook left: the widget is let go
  send(w, Probe);
  EXPECT_EQ(log, QStringList{"own"});
  // Deactivating keeps the widget assignment, so reactivating needs no new setWinControl.
  EXPECT_EQ(hook.winControl(), &w);

  log.clear();
  hook.setActive(true);
  send(w, Probe);
  EXPECT_EQ(log, (QStringList{"hook.before", "own", "hook.after"}));

  // Moving to another widget frees the old filter once the event is done.
  log.clear();
  // The old filter stays listed until the queued cleanup runs, so it is not freed while an event
  // may still be passing through it.
  hook.setWinControl(&other);
  EXPECT_TRUE(THookList::SharedHookList().contains(filter));
  flushPosted();
  EXPECT_FALSE(THookList::SharedHookList().contains(filter));
  EXPECT_EQ(THookList::SharedHookList().LookupControlHook(&w), nullptr);
  send(w, Probe);
  send(other, Probe);
  // w now only logs its own handling; the hook notifies around other.
  EXPECT_EQ(log, (QStringList{"own", "hook.before", "own", "hook.after"}));
}

// The widget goes first: the hook clears its widget and filter but stays active, and the filter's
// release waits for posted calls.
TEST(KitWindowHook, DestroyingTheWidgetFirstLeavesTheHookUnattached) {
  QStringList log;
  auto w = std::make_unique<LoggingWidget>(&log);
  TKitWindowHook hook;
  hook.setWinControl(w.get());
  TControlHook *filter = hook.controlHook();
  w.reset();
  EXPECT_EQ(hook.winControl(), nullptr);
  EXPECT_EQ(hook.controlHook(), nullptr);
  EXPECT_TRUE(hook.active());
  flushPosted();
  EXPECT_FALSE(THookList::SharedHookList().contains(filter));

  // Still usable on a new widget.
  LoggingWidget again(&log);
  // The probe is connected only now, so the earlier teardown leaves nothing in the log.
  HookProbe p{"hook"};
  watch(hook, &log, &p);
  hook.setWinControl(&again);
  send(again, Probe);
  EXPECT_EQ(log, (QStringList{"hook.before", "own", "hook.after"}));
}

TEST(KitWindowHook, DestroyingAHookFirstLeavesTheOthers) {
  QStringList log;
  LoggingWidget w(&log);
  auto gone = std::make_unique<TKitWindowHook>();
  TKitWindowHook stays;
  HookProbe pg{"gone"}, ps{"stays"};
  watch(*gone, &log, &pg);
  watch(stays, &log, &ps);
  stays.setWinControl(&w);
  // gone is attached last and would run first, so losing it must leave stays' notifications
  // intact.
  gone->setWinControl(&w);
  gone.reset();
  send(w, Probe);
  EXPECT_EQ(log, (QStringList{"stays.before", "own", "stays.after"}));

  // An owned hook goes with its owner.
  log.clear();
  auto owner = std::make_unique<QObject>();
  // The hook is a QObject child of owner, so deleting owner deletes it, and it must then drop out
  // of w's filter.
  auto *owned = new TKitWindowHook(owner.get());
  HookProbe po{"owned"};
  watch(*owned, &log, &po);
  owned->setWinControl(&w);
  owner.reset();
  send(w, Probe);
  EXPECT_EQ(log, (QStringList{"stays.before", "own", "stays.after"}));
}

TEST(KitWindowHook, FailingHookIsReportedAndTheNextStillRuns) {
  // Clears boxes recorded earlier, so the count below sees only this test's box.
  test::resetScripted();
  QStringList log;
  LoggingWidget w(&log);
  TKitWindowHook first, second;
  // second throws in its before notification; the log shows first.before, the widget and both
  // after notifications still run.
  HookProbe p1{"first"}, p2{"second", false, false, true};
  watch(first, &log, &p1);
  watch(second, &log, &p2);
  first.setWinControl(&w);
  second.setWinControl(&w);
  send(w, Probe);
  EXPECT_EQ(log, (QStringList{"second.before", "first.before", "own", "second.after", "first.after"}));
  ASSERT_EQ(test::scripted().boxes.size(), 1u);
  // The box text carries the exception's what() message.
  EXPECT_TRUE(test::scripted().boxes[0].text.contains(QStringLiteral("hook failed")));
}

TEST(KitWindowHook, RecreatedNativeWindowStaysHooked) {
  QStringList log;
  LoggingWidget w(&log);
  TKitWindowHook hook;
  // handleBefore is set, so every relevant event stops at the hook's before notification.
  HookProbe p{"hook", true};  // handles everything it sees
  watch(hook, &log, &p);
  hook.setWinControl(&w);
  w.show();
  ASSERT_NE(w.windowHandle(), nullptr);
  // destroy() ends the native window, which sends SurfaceAboutToBeDestroyed through the hook.
  w.destroy();
  // The native window's end reached the widget whatever the hook answered.
  EXPECT_EQ(log, (QStringList{"hook.before", "own", "hook.after"}));
  log.clear();
  // Showing again makes a new native window; the probe stopping at hook.before shows the hook
  // still applies.
  w.show();
  send(w, Probe);
  EXPECT_EQ(log, QStringList{"hook.before"});
}

TEST(KitWindowHook, OtherFiltersOnTheWidgetStillSeeEachEventOnce) {
  struct Case {
    const char *what;
    bool handleBefore;
    QStringList expected;
  };
  // When passed on, the hook's before notification comes ahead even of the application filter; the
  // widget's own filters then run newest first (later before earlier), and the widget and the
  // after notification follow. When handled, no other filter sees the event.
  const Case cases[] = {
      {"handed on", false, {"hook.before", "app", "later", "earlier", "own", "hook.after"}},
      {"handled by the hook", true, {"hook.before"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    QStringList log;
    LoggingWidget w(&log);
    LoggingFilter app(&log, QStringLiteral("app")), earlier(&log, QStringLiteral("earlier")),
        later(&log, QStringLiteral("later"));
    qApp->installEventFilter(&app);
    w.installEventFilter(&earlier);
    TKitWindowHook hook;
    HookProbe p{"hook", c.handleBefore};
    watch(hook, &log, &p);
    hook.setWinControl(&w);
    w.installEventFilter(&later);
    send(w, Probe);
    EXPECT_EQ(log, c.expected);
    // The application filter is removed because app is destroyed at the end of each pass while
    // qApp lives on.
    qApp->removeEventFilter(&app);
  }
}

// The hook is parented to the window, and setting IsForm attaches it there, as the non-null filter
// shows; TFormStorage must still restore and save placement through it.
TEST(KitWindowHook, PlacementStorageOnAHookedWindowStillRestoresAndSaves) {
  QTemporaryDir dir;
  const QString ini = dir.filePath(QStringLiteral("quartzmint.ini"));
  {
    QMainWindow w;
    w.setGeometry(10, 30, 400, 300);
    auto *storage = new TFormStorage(&w);
    storage->setIniFileName(ini);
    storage->setIniSection(QStringLiteral("[main]"));
    TKitWindowHook hook(&w);
    hook.setIsForm(true);
    ASSERT_NE(hook.controlHook(), nullptr);
    w.show();
    // The ini file is still empty, so this is a first start.
    EXPECT_TRUE(w.windowState() & Qt::WindowMaximized) << "a first start opens maximized";
    w.close();
  }
  const IniFile file(ini);
  // Written when the window closes.
  EXPECT_EQ(file.readString("[main]", "ShowCmd", ""), "3");
  // The normal geometry as left, top, right, bottom: 10 + 400 = 410 and 30 + 300 = 330.
  EXPECT_EQ(file.readString("[main]", "NormPos", ""), "10,30,410,330");
  EXPECT_EQ(file.readString("[main]", "Visible", ""), "0");
}

// After the hooked form grows to 300 by 150, the top child spans the width at its height of 20 and
// the client fills the rest: 150 - 20 = 130 high.
TEST(KitWindowHook, AlignedChildOfAHookedFormFollowsIt) {
  QWidget form;
  form.resize(200, 100);
  auto *top = new QWidget(&form);
  top->resize(10, 20);
  setAlign(top, Align::Top);
  auto *client = new QWidget(&form);
  setAlign(client, Align::Client);
  TKitWindowHook hook;
  hook.setWinControl(&form);
  form.show();
  form.resize(300, 150);
  EXPECT_EQ(top->geometry(), QRect(0, 0, 300, 20));
  EXPECT_EQ(client->geometry(), QRect(0, 20, 300, 130));
}

// Counts the input its children leave to it, and leaves it too.
class InputSink : public QWidget {
 public:
  using QWidget::QWidget;
  // Each handler counts and then ignores the event, so it goes on to the parent.
  int keys = 0, presses = 0;

 protected:
  void keyPressEvent(QKeyEvent *e) override {
    ++keys;
    e->ignore();
  }
  void mousePressEvent(QMouseEvent *e) override {
    ++presses;
    e->ignore();
  }
};

// The hooked child is a plain QWidget, so F6 and the right click are left to its parents; middle
// and top must each count them once, not twice.
TEST(KitWindowHook, InputAHookedChildLeavesReachesItsParentsOnce) {
  InputSink top;
  auto *middle = new InputSink(&top);
  auto *child = new QWidget(middle);
  child->setFocusPolicy(Qt::StrongFocus);
  int shortcuts = 0;
  auto *shortcut = new QShortcut(QKeySequence(Qt::Key_F5), &top);
  QObject::connect(shortcut, &QShortcut::activated, [&] { ++shortcuts; });
  TKitWindowHook hook;
  hook.setWinControl(child);
  top.show();
  QApplication::setActiveWindow(&top);
  child->setFocus();
  QTest::keyClick(child, Qt::Key_F6);
  QTest::mouseClick(child, Qt::RightButton);
  for (const InputSink *w : {middle, &top}) {
    EXPECT_EQ(w->keys, 1);
    EXPECT_EQ(w->presses, 1);
  }
  // A key the child leaves still reaches the window's shortcuts.
  QTest::keyClick(child, Qt::Key_F5);
  // F5 is the top window's shortcut, so it must fire exactly once.
  EXPECT_EQ(shortcuts, 1);
}

TEST(KitWindowHook, LayoutPutsTheHookOnItsForm) {
  QWidget form;
  form.setObjectName(QStringLiteral("Form1"));
  // IsForm puts the hook on its form, though Active = false keeps it from attaching a filter until
  // it is activated.
  readLayout(&form, parseLayout(QStringLiteral("object Form1: QWidget\n"
                                               "  object Hook1: TKitWindowHook\n"
                                               "    IsForm = true\n"
                                               "    Active = false\n"
                                               "  end\n"
                                               "end\n"),
                                QStringLiteral("hooktest")));
  auto *hook = form.findChild<TKitWindowHook *>(QStringLiteral("Hook1"));
  ASSERT_NE(hook, nullptr);
  EXPECT_EQ(hook->winControl(), &form);
  EXPECT_TRUE(hook->isForm());
  EXPECT_FALSE(hook->active());
  // Inactive: the widget is set but no filter exists.
  EXPECT_EQ(hook->controlHook(), nullptr);
  hook->setActive(true);
  ASSERT_NE(hook->controlHook(), nullptr);
  EXPECT_EQ(hook->controlHook()->control(), &form);
}

}  // namespace
}  // namespace qm
