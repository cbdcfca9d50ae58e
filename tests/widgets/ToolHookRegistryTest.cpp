/*
 * Tests the global hook registry. RegisterHookProc adds a procedure with a mask of THookProcCode
 * bits, UnregisterHookProc removes one registration, and HookFilterInstalled reports whether any
 * event filter is live. The procedures write into g_calls through record(), which keeps only calls
 * about g_watched or the application, so unrelated windows do not disturb the checks. The fixture
 * requires no live tool window and no installed filter before each test, and after each test it
 * checks that the test unregistered everything it registered.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QWidget>
#include <algorithm>
#include <memory>
#include <stdexcept>
#include <vector>

#include "widgets/ToolHookRegistry.h"
#include "widgets/ToolWindow.h"

namespace qm {
namespace {

// One recorded procedure call. The defaulted == lets whole call lists be compared with EXPECT_EQ.
struct Call {
  char proc;
  THookProcCode code;
  QWidget *window;
  QEvent::Type type;
  bool operator==(const Call &) const = default;
};
std::vector<Call> g_calls;
QWidget *g_watched = nullptr;

// Only calls about the test's own widget (or the application) count: other
// windows may come and go meanwhile.
void record(char proc, THookProcCode code, QWidget *window, QEvent *event) {
  // hpActivateApp calls carry a null window, so they are recorded whatever g_watched is.
  if (window == g_watched || code == hpActivateApp) g_calls.push_back({proc, code, window, event->type()});
}
void procA(THookProcCode code, QWidget *window, QEvent *event) { record('A', code, window, event); }
void procB(THookProcCode code, QWidget *window, QEvent *event) { record('B', code, window, event); }
void thrower(THookProcCode code, QWidget *window, QEvent *event) {
  // The call is recorded before the throw, so the test can see the procedure ran.
  record('T', code, window, event);
  throw std::runtime_error("hook failed");
}

// What may happen to a form, in an order that each step changes something.
struct FormChange {
  const char *name;
  void (*act)(QWidget *);
  QEvent::Type type;
};
const std::vector<FormChange> &formChanges() {
  // Built once, so every test walks the same changes in the same order.
  static const std::vector<FormChange> changes = {
      {"shown", [](QWidget *x) { x->show(); }, QEvent::Show},
      {"moved", [](QWidget *x) { x->move(x->pos() + QPoint(7, 5)); }, QEvent::Move},
      {"resized", [](QWidget *x) { x->resize(x->size() + QSize(11, 13)); }, QEvent::Resize},
      {"frame changed", [](QWidget *x) { x->setContentsMargins(3, 3, 3, 3); }, QEvent::ContentsRectChange},
      {"minimized", [](QWidget *x) { x->setWindowState(Qt::WindowMinimized); }, QEvent::WindowStateChange},
      {"hidden", [](QWidget *x) { x->hide(); }, QEvent::Hide},
  };
  return changes;
}

bool reportedToA(QWidget *form, QEvent::Type type) {
  return std::find(g_calls.begin(), g_calls.end(), Call{'A', hpWindowPosChanged, form, type}) != g_calls.end();
}

// Each change of `form`, one after another, reaches procedure A.
void expectEveryChangeReported(QWidget *form) {
  for (const auto &c : formChanges()) {
    SCOPED_TRACE(c.name);
    // Cleared per step, so a report left from an earlier step cannot satisfy this one.
    g_calls.clear();
    c.act(form);
    // Minimizing may hide the window as well.
    EXPECT_TRUE(reportedToA(form, c.type));
  }
}

class ToolHookRegistry : public ::testing::Test {
 protected:
  // ASSERT in SetUp stops the test if a filter is already installed, because counts left by
  // another test would skew this one.
  void SetUp() override {
    // Tool windows register a procedure of their own; none may be alive here.
    ASSERT_TRUE(TCustomToolWindow::instances().empty());
    ASSERT_FALSE(HookFilterInstalled());
    g_calls.clear();
    window = std::make_unique<QWidget>();
    g_watched = window.get();
  }
  void TearDown() override {
    g_watched = nullptr;
    window.reset();
    EXPECT_FALSE(HookFilterInstalled()) << "a test left a procedure registered";
  }
  void moveMouse() {
    // Sent straight to the window with no button or modifier, which the registry maps to
    // hpMouseMove.
    QMouseEvent e(QEvent::MouseMove, QPointF(3, 4), QPointF(3, 4), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window.get(), &e);
  }
  std::unique_ptr<QWidget> window;
};

// Registrations are counted. After two, one unregistration keeps the filter and the procedure
// still receives the move. The second removes the filter, after which the move reaches no one.
TEST_F(ToolHookRegistry, SecondRegistrationNeedsSecondUnregistration) {
  RegisterHookProc(procA, hookCode(hpMouseMove));
  RegisterHookProc(procA, hookCode(hpMouseMove));
  UnregisterHookProc(procA);
  EXPECT_TRUE(HookFilterInstalled());
  moveMouse();
  EXPECT_EQ(g_calls, (std::vector<Call>{{'A', hpMouseMove, window.get(), QEvent::MouseMove}}));
  UnregisterHookProc(procA);
  EXPECT_FALSE(HookFilterInstalled());
  moveMouse();
  EXPECT_EQ(g_calls.size(), 1u);
  // Unregistering what is not registered changes nothing.
  UnregisterHookProc(procA);
  EXPECT_FALSE(HookFilterInstalled());
}

// The registry catches the first procedure's exception, calls the next one in registration order,
// and lets nothing escape to the sender.
TEST_F(ToolHookRegistry, ThrowingProcedureDoesNotStopTheNext) {
  RegisterHookProc(thrower, hookCode(hpMouseMove));
  RegisterHookProc(procB, hookCode(hpMouseMove));
  EXPECT_NO_THROW(moveMouse());
  EXPECT_EQ(g_calls, (std::vector<Call>{{'T', hpMouseMove, window.get(), QEvent::MouseMove},
                                        {'B', hpMouseMove, window.get(), QEvent::MouseMove}}));
  UnregisterHookProc(thrower);
  UnregisterHookProc(procB);
}

// Each procedure receives only the events of its own codes. A gets application activation, form
// changes and destruction, and B gets mouse moves.
TEST_F(ToolHookRegistry, EventsReachTheProceduresOfTheirCodes) {
  RegisterHookProc(procA, hookCode(hpActivateApp) | hookCode(hpWindowPosChanged) | hookCode(hpWindowDestroyed));
  RegisterHookProc(procB, hookCode(hpMouseMove));
  const auto only = [](QWidget *w, QEvent::Type t, THookProcCode code, char proc) {
    return std::vector<Call>{{proc, code, w, t}};
  };
  QWidget *w = window.get();

  // Activating the application is reported with a null window.
  QApplicationStateChangeEvent state(Qt::ApplicationActive);
  QCoreApplication::sendEvent(QCoreApplication::instance(), &state);
  EXPECT_EQ(g_calls, only(nullptr, QEvent::ApplicationStateChange, hpActivateApp, 'A'));

  expectEveryChangeReported(w);

  // A child widget is no window: its showing is not reported.
  w->showNormal();
  auto *child = new QWidget(w);
  child->hide();
  g_watched = child;
  g_calls.clear();
  child->show();
  EXPECT_TRUE(g_calls.empty());
  g_watched = w;

  g_calls.clear();
  moveMouse();
  EXPECT_EQ(g_calls, only(w, QEvent::MouseMove, hpMouseMove, 'B'));

  // Destroying a shown window reports it before it goes.
  g_calls.clear();
  // Destroying the shown window reports a hide as a position change, then hpWindowDestroyed with a
  // PlatformSurface event.
  window.reset();
  EXPECT_EQ(g_calls, (std::vector<Call>{{'A', hpWindowPosChanged, w, QEvent::Hide},
                                        {'A', hpWindowDestroyed, w, QEvent::PlatformSurface}}));
  UnregisterHookProc(procA);
  UnregisterHookProc(procB);
}

// An MDI sub-window counts as a form and gets every change reported, including a frame change from
// new window flags. Moving or resizing the form inside it or the area itself reports nothing.
TEST_F(ToolHookRegistry, FormsInsideAMultipleDocumentAreaAreReportedToo) {
  RegisterHookProc(procA, hookCode(hpWindowPosChanged));
  auto *area = new QMdiArea(window.get());
  window->resize(600, 400);
  area->resize(600, 400);
  window->show();
  auto *form = new QWidget;
  QMdiSubWindow *child = area->addSubWindow(form);
  child->resize(200, 150);
  g_watched = child;
  expectEveryChangeReported(child);
  // The frame the sub-window draws goes away.
  child->showNormal();
  g_calls.clear();
  child->setWindowFlags(Qt::SubWindow | Qt::FramelessWindowHint);
  EXPECT_TRUE(reportedToA(child, QEvent::ContentsRectChange));
  // The form inside is no window of its own, nor is the area.
  for (QWidget *inside : {form, static_cast<QWidget *>(area)}) {
    g_watched = inside;
    g_calls.clear();
    inside->move(inside->pos() + QPoint(1, 1));
    inside->resize(inside->size() + QSize(1, 1));
    EXPECT_TRUE(g_calls.empty());
  }
  g_watched = window.get();
  UnregisterHookProc(procA);
}

TEST_F(ToolHookRegistry, DeferredRegistrationWaitsForAnInstalledGroup) {
  RegisterHookProc(procA, hookCode(hpMouseMove), true);
  EXPECT_FALSE(HookFilterInstalled());
  moveMouse();
  EXPECT_TRUE(g_calls.empty());
  // Another procedure installs the mouse group; both are called through it.
  RegisterHookProc(procB, hookCode(hpMouseMove));
  moveMouse();
  EXPECT_EQ(g_calls, (std::vector<Call>{{'A', hpMouseMove, window.get(), QEvent::MouseMove},
                                        {'B', hpMouseMove, window.get(), QEvent::MouseMove}}));
  UnregisterHookProc(procB);
  EXPECT_FALSE(HookFilterInstalled());
  // A's own count never raised the group's: unregistering it keeps it at 0,
  // so the next registration installs the group again.
  UnregisterHookProc(procA);
  RegisterHookProc(procB, hookCode(hpMouseMove));
  EXPECT_TRUE(HookFilterInstalled());
  UnregisterHookProc(procB);
}

// The second registration only raises the count and keeps the mouse-move mask. Showing the window
// is not reported, while the move is. One unregistration then leaves the filter installed.
TEST_F(ToolHookRegistry, RegisteringAgainKeepsTheFirstCodes) {
  RegisterHookProc(procA, hookCode(hpMouseMove));
  RegisterHookProc(procA, hookCode(hpWindowPosChanged));
  window->show();
  EXPECT_TRUE(g_calls.empty());
  moveMouse();
  EXPECT_EQ(g_calls.size(), 1u);
  UnregisterHookProc(procA);
  EXPECT_TRUE(HookFilterInstalled());
  UnregisterHookProc(procA);
}

// Each tool window registers a procedure while alive. With two instances the filter is installed,
// and it is gone once both are destroyed at the end of the block.
TEST_F(ToolHookRegistry, ToolWindowsUseTheRegistryWhileTheyLive) {
  {
    class TEmpty : public TCustomToolWindow {
      // TEmpty overrides only the members a concrete tool window needs, with fixed sizes.
      int DockedThickness(int) const override { return 8; }
      QSize MinimumClientSize() const override { return {1, 1}; }
      QSize ArrangeContents(bool, int, TToolDock *) override { return {10, 10}; }
    };
    TEmpty a, b;
    EXPECT_TRUE(HookFilterInstalled());
  }
  EXPECT_FALSE(HookFilterInstalled());
}

}  // namespace
}  // namespace qm
