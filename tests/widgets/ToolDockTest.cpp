/*
 * Tests for TToolDock layout and for docking, dragging and floating TCustomToolWindow bars, built
 * on the Form fixture. Form supplies a form with a top dock 400 pixels wide and a bottom dock that
 * starts at y 300, and its bar() helper places a TBar at a given row and position. Most tests
 * place bars, call show() so the docks lay them out, and compare geometry in dock coordinates in
 * terms of kBarW and kBarH. Drag tests feed screen points from mapToGlobal to the drag() and
 * mouse() helpers, so the form must be shown first. Pixel tests grab a dock or bar and compare
 * against palette colours from widgetColor.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>

#include "platform/base/Exceptions.h"
#include "support/ScriptedSeams.h"
#include "widgets/DragOutline.h"
#include "widgets/KitColors.h"
#include "widgets/ToolDockFixture.h"

namespace qm {
namespace {

// An empty dock has no thickness of its own. FixAlign makes it keep one pixel. The bottom dock,
// still empty, stays zero high at the form's bottom edge, y 300.
TEST(ToolDock, EmptyDockThickness) {
  Form f;
  f.form->show();
  EXPECT_EQ(f.top->height(), 0);
  EXPECT_EQ(f.top->width(), 400);
  f.top->setFixAlign(true);
  EXPECT_EQ(f.top->height(), 1);
  EXPECT_EQ(f.bottom->geometry(), QRect(0, 300, 400, 0));
}

// One layout scenario. placed holds the requested row and position of each bar in creation order,
// expected holds the resulting top-left for the bar at the same index, and thickness is the dock's
// height after layout.
struct ArrangeCase {
  const char *name;
  std::vector<std::pair<int, int>> placed;  // DockRow, DockPos
  bool oneRow;
  std::vector<QPoint> expected;  // top-left in the dock
  int thickness;
};

TEST(ToolDock, ArrangesRowsAndPositions) {
  // Worked cases: in "empty rows close up", rows 0 and 3 become rows 0 and 1, so the second bar
  // sits at y kBarH and the dock is 2 * kBarH thick. In "overflow pulls back", 390 + kBarW passes
  // the 400-pixel dock, so the bar is moved back to end at 400. In "one row only", the row 2
  // request is folded into row 0, after the first bar.
  const ArrangeCase cases[] = {
      // The dock's quicksort exchanges a pair of equal keys: the later window comes first.
      {"same slot goes one after the other", {{0, 0}, {0, 0}}, false, {{kBarW, 0}, {0, 0}}, kBarH},
      {"three in one slot come out reversed",
       {{0, 0}, {0, 0}, {0, 0}},
       false,
       {{2 * kBarW, 0}, {kBarW, 0}, {0, 0}},
       kBarH},
      {"empty rows close up", {{0, 10}, {3, 20}}, false, {{10, 0}, {20, kBarH}}, 2 * kBarH},
      {"one row only", {{0, 0}, {2, 5}}, true, {{0, 0}, {kBarW, 0}}, kBarH},
      {"overflow pulls back", {{0, 390}}, false, {{400 - kBarW, 0}}, kBarH},
      {"sorted by position", {{0, 200}, {0, 20}}, false, {{200, 0}, {20, 0}}, kBarH},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // A new Form for each case, so no bar from an earlier case takes part in this layout.
    Form f;
    f.top->setLimitToOneRow(c.oneRow);
    std::vector<TBar *> bars;
    // Bars are created in the order of placed. That order decides which of two tied bars the sort
    // puts first.
    for (auto [row, pos] : c.placed) bars.push_back(f.bar(f.top, row, pos));
    // Layout runs on showing, so geometry is checked only after show().
    f.form->show();
    for (size_t i = 0; i < bars.size(); ++i) {
      EXPECT_EQ(bars[i]->pos(), c.expected[i]) << i;
      EXPECT_EQ(bars[i]->size(), QSize(kBarW, kBarH)) << i;
    }
    EXPECT_EQ(f.top->height(), c.thickness);
  }
}

// Each docked window is 4 pixels thicker than its row. The row holding only 3-pixel contents is
// raised to 8, giving a 12-pixel window. Row 1 takes its 30-pixel contents, giving 34, and starts
// at y 12. The 12-pixel bar in row 1 is stretched to the row's 34 as well.
TEST(ToolDock, RowsTakeThickestWindowAndAtLeastEight) {
  Form f;
  auto *thin = f.bar(f.top, 0, 0, 50, 3);
  auto *thick = f.bar(f.top, 1, 0, 50, 30);
  auto *next = f.bar(f.top, 1, 100, 50, 12);
  f.form->show();
  EXPECT_EQ(f.top->rowSizes(), (std::vector<int>{8, 30}));
  EXPECT_EQ(thin->geometry(), QRect(0, 0, kBarW, 12));
  EXPECT_EQ(thick->geometry(), QRect(0, 12, kBarW, 34));
  EXPECT_EQ(next->geometry(), QRect(100, 12, kBarW, 34));
  EXPECT_EQ(f.bottom->geometry(), QRect(0, 300, 400, 0));
}

TEST(ToolDock, FullSizeWindowTakesItsOwnRowAndTheWholeLength) {
  Form f;
  auto *a = f.bar(f.top, 0, 0);
  auto *full = f.bar(f.top, 0, 100);
  auto *c = f.bar(f.top, 1, 0);
  // Set after placement but before show(), so the layout that moves the rows happens when the form
  // is shown.
  full->setFullSize(true);
  f.form->show();
  // The full-size window pushes the other windows of its row and all later rows up.
  EXPECT_EQ(a->dockRow(), 1);
  EXPECT_EQ(full->dockRow(), 0);
  EXPECT_EQ(c->dockRow(), 2);
  EXPECT_EQ(full->geometry(), QRect(0, 0, 400, kBarH));
  EXPECT_EQ(a->pos(), QPoint(0, kBarH));
  EXPECT_EQ(c->pos(), QPoint(0, 2 * kBarH));
}

// On a left dock the bar is turned across the dock. The dock is kBarH wide and as tall as the
// 300-pixel form, and the 50x20 bar becomes kBarH wide and kBarW long.
TEST(ToolDock, VerticalDockPlacesAcross) {
  QWidget form;
  form.setGeometry(100, 100, 400, 300);
  auto *left = new TToolDock(&form);
  left->setPosition(dpLeft);
  auto *b = new TBar(left, 50, 20);
  form.show();
  EXPECT_EQ(left->geometry(), QRect(0, 0, kBarH, 300));
  EXPECT_EQ(b->geometry(), QRect(0, 0, kBarH, kBarW));
}

// Side docks sit between the top and bottom docks. The empty right dock with FixAlign keeps one
// pixel at x 399, and both side docks span 300 minus the two kBarH rows.
TEST(ToolDock, SideDocksFillTheHeightBetweenTopAndBottomDocks) {
  Form f;
  auto *left = new TToolDock(f.form.get());
  left->setPosition(dpLeft);
  auto *right = new TToolDock(f.form.get());
  right->setPosition(dpRight);
  right->setFixAlign(true);
  f.bar(f.top, 0, 0);
  f.bar(f.bottom, 0, 0);
  auto *b = f.bar(left, 0, 0);
  f.form->show();
  EXPECT_EQ(f.top->geometry(), QRect(0, 0, 400, kBarH));
  EXPECT_EQ(f.bottom->geometry(), QRect(0, 300 - kBarH, 400, kBarH));
  EXPECT_EQ(left->geometry(), QRect(0, kBarH, kBarH, 300 - 2 * kBarH));
  EXPECT_EQ(right->geometry(), QRect(399, kBarH, 1, 300 - 2 * kBarH));
  // A second row on top moves the side docks down.
  f.bar(f.top, 1, 0);
  EXPECT_EQ(left->geometry(), QRect(0, 2 * kBarH, kBarH, 300 - 3 * kBarH));
  // The left dock's bar moves with its dock, so its point in the form shifts down by the new row.
  EXPECT_EQ(b->mapTo(f.form.get(), QPoint(0, 0)), QPoint(0, 2 * kBarH));
}

TEST(ToolDock, RowAtCoordinate) {
  Form f;
  f.bar(f.top, 0, 0, 50, 20);
  f.bar(f.top, 1, 0, 50, 8);
  f.form->show();
  ASSERT_EQ(f.top->rowSizes(), (std::vector<int>{20, 8}));
  // Row 0 spans 0..23, row 1 spans 24..35.
  const struct {
    int coord, row;
    bool newRow;
  } cases[] = {{0, 0, true},  {5, 0, true},   {6, 0, false},  {19, 0, false}, {20, 1, true},
               {29, 1, true}, {30, 1, false}, {31, 1, false}, {32, 2, true},  {100, 2, true}};
  for (const auto &c : cases) {
    const auto hit = f.top->rowAt(c.coord);
    EXPECT_EQ(hit.row, c.row) << c.coord;
    EXPECT_EQ(hit.newRow, c.newRow) << c.coord;
  }
}

// Each refused placement throws EInvalidOperation and leaves state unchanged. The dock keeps
// dpTop, and the bar stays on the top dock after the failed move onto a plain widget.
TEST(ToolDock, PlacementErrors) {
  Form f;
  auto *b = f.bar(f.top, 0, 0);
  try {
    f.top->setPosition(dpLeft);
    FAIL() << "no error";
  } catch (const EInvalidOperation &e) {
    EXPECT_EQ(e.message(), "Cannot change Position of a TToolDock if it already contains controls");
  }
  EXPECT_EQ(f.top->position(), dpTop);
  for (QWidget *bad : std::initializer_list<QWidget *>{f.bottom, b}) {
    try {
      // A dock constructed with the bottom dock or a bar as its parent throws from its
      // constructor.
      TToolDock inner(bad);
      FAIL() << "no error";
    } catch (const EInvalidOperation &e) {
      EXPECT_EQ(e.message(), "A TToolDock control cannot be placed inside a tool window or another TToolDock");
    }
  }
  QWidget plain(f.form.get());
  try {
    b->setParentControl(&plain);
    FAIL() << "no error";
  } catch (const EInvalidOperation &e) {
    EXPECT_EQ(e.message(), "A tool window can only be placed on a TToolDock or directly on the form");
  }
  EXPECT_EQ(b->dockedTo(), f.top);
}

// Hiding a docked bar takes it out of the layout and emits insertRemoveBarEvent with false.
// Showing it emits the event again with true and the bar as the first argument.
TEST(ToolDock, InsertRemoveEventsAndHiddenWindowsTakeNoRoom) {
  Form f;
  QSignalSpy spy(f.top, &TToolDock::insertRemoveBarEvent);
  auto *a = f.bar(f.top, 0, 0);
  auto *b = f.bar(f.top, 1, 0);
  f.form->show();
  EXPECT_EQ(f.top->height(), 2 * kBarH);
  // The count is taken after show(), so only the hide's emission is measured and the events from
  // the first placement are left out.
  const qsizetype before = spy.count();
  a->hide();
  ASSERT_EQ(spy.count(), before + 1);
  EXPECT_EQ(spy.last().at(1).toBool(), false);
  EXPECT_EQ(f.top->height(), kBarH);
  // Row 0 is empty once a hides, so b's row 1 closes up to row 0.
  EXPECT_EQ(b->dockRow(), 0);
  // Shown again, a is listed after b with the same row and position; the
  // sort exchanges the pair, so a comes first.
  a->show();
  EXPECT_EQ(spy.last().at(0).value<TCustomToolWindow *>(), a);
  EXPECT_EQ(spy.last().at(1).toBool(), true);
  EXPECT_EQ(f.top->height(), kBarH);
  EXPECT_EQ(a->pos(), QPoint(0, 0));
  EXPECT_EQ(b->pos(), QPoint(kBarW, 0));
}

// The drag grabs the bar at (5, 10) and releases at form point (200, 295), over the bottom dock.
// The top dock empties to zero thickness and the bottom dock grows to kBarH.
TEST(ToolDock, DragMovesBarToAnotherDock) {
  Form f;
  auto *b = f.bar(f.top, 0, 0);
  f.form->show();
  const QPoint form = f.form->mapToGlobal(QPoint(0, 0));
  drag(b, QPoint(5, 10), form + QPoint(200, 295));
  ASSERT_EQ(b->dockedTo(), f.bottom);
  EXPECT_EQ(f.top->height(), 0);
  EXPECT_EQ(f.bottom->geometry(), QRect(0, 300 - kBarH, 400, kBarH));
  // The outline starts where the grab point puts it: 200 - 5.
  EXPECT_EQ(b->dockPos(), 195);
  EXPECT_EQ(b->geometry(), QRect(195, 0, kBarW, kBarH));
}

TEST(ToolDock, DropOnRowEdgeMakesNewRow) {
  Form f;
  auto *a = f.bar(f.top, 0, 0);
  auto *b = f.bar(f.top, 0, 100);
  f.form->show();
  const QPoint form = f.form->mapToGlobal(QPoint(0, 0));
  // The outline spans 14..37 across the dock; its centre 25 is past row 0: new row 1.
  drag(b, QPoint(5, 10), form + QPoint(300, 24));
  EXPECT_EQ(a->dockRow(), 0);
  EXPECT_EQ(b->dockRow(), 1);
  // The new row starts at kBarH, and x is 300 minus the grab x of 5.
  EXPECT_EQ(b->pos(), QPoint(295, kBarH));
  // Back onto the middle of row 0 at a's slot: the sort exchanges the tied
  // pair, so b takes the slot and a follows; row 1 closes.
  drag(b, QPoint(5, 10), form + QPoint(5, 10));
  EXPECT_EQ(b->dockRow(), 0);
  EXPECT_EQ(b->pos(), QPoint(0, 0));
  EXPECT_EQ(a->pos(), QPoint(kBarW, 0));
  EXPECT_EQ(f.top->height(), kBarH);
}

// A release in the middle of the form, over no dock, floats the bar in a host window and emits
// dockChanged once.
TEST(ToolDock, DragIntoTheOpenFloatsAndBack) {
  Form f;
  auto *b = f.bar(f.top, 0, 0);
  b->setWindowTitle(QStringLiteral("Tools"));
  f.form->show();
  const QPoint form = f.form->mapToGlobal(QPoint(0, 0));
  QSignalSpy changed(b, &TCustomToolWindow::dockChanged);
  drag(b, QPoint(11, 12), form + QPoint(200, 150));
  ASSERT_EQ(b->dockedTo(), nullptr);
  ASSERT_NE(b->floatingHost(), nullptr);
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(f.top->height(), 0);
  // Floating: 4-pixel frame and 15-pixel caption around the 50x20 contents;
  // the grab point keeps its share of the size.
  const QSize floating(58, 20 + 8 + 15);
  EXPECT_EQ(b->size(), floating);
  // The grab point is scaled by the ratio of floating to docked size, for example 11 * 58 / kBarW
  // across.
  const QPoint grab(11 * floating.width() / kBarW, 12 * floating.height() / kBarH);
  EXPECT_EQ(b->floatingHost()->geometry(), QRect(form + QPoint(200, 150) - grab, floating));
  // floatLeft and floatTop record the host's screen position.
  EXPECT_EQ(QPoint(b->floatLeft(), b->floatTop()), form + QPoint(200, 150) - grab);
  // Dragging by the caption back over the top dock docks it again.
  drag(b, QPoint(20, 8), form + QPoint(40, 2));
  EXPECT_EQ(b->dockedTo(), f.top);
  EXPECT_EQ(b->size(), QSize(kBarW, kBarH));
  EXPECT_EQ(f.top->height(), kBarH);
}

// Three ways a drop over the bottom dock still floats: Control held, a dockableTo mask without the
// bottom dock, and a requestDock handler that clears accept. In each case the bar ends up
// floating.
TEST(ToolDock, DragRulesThatPreventDocking) {
  struct Case {
    const char *name;
    Qt::KeyboardModifiers mods;
    int dockableTo;
    bool refuse;
  };
  // dockableTo is a bit mask over dock positions. The cases use 15 for every side and 1 << dpTop
  // for the top dock alone.
  const Case cases[] = {{"ctrl held", Qt::ControlModifier, 15, false},
                        {"side not allowed", {}, 1 << dpTop, false},
                        {"dock refuses", {}, 15, true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    Form f;
    auto *b = f.bar(f.top, 0, 0);
    b->setDockableTo(c.dockableTo);
    // The lambda captures c and b by reference. Both outlive the connection, because f.bottom is
    // destroyed with the Form at the end of the iteration.
    QObject::connect(f.bottom, &TToolDock::requestDock, [&](TCustomToolWindow *bar, bool &accept) {
      EXPECT_EQ(bar, b);
      if (c.refuse) accept = false;
    });
    f.form->show();
    drag(b, QPoint(5, 10), f.form->mapToGlobal(QPoint(200, 295)), c.mods);
    EXPECT_EQ(b->dockedTo(), nullptr);
    EXPECT_NE(b->floatingHost(), nullptr);
  }
}

// Escape, a second press or a double-click during a drag hides the outline and ends the drag. The
// later release then does nothing, so the bar stays at position 30 on the top dock.
TEST(ToolDock, EscapeAnotherPressOrDoubleClickEndsTheDragWithoutCompleting) {
  for (const QEvent::Type end : {QEvent::KeyPress, QEvent::MouseButtonPress, QEvent::MouseButtonDblClick}) {
    SCOPED_TRACE(int(end));
    Form f;
    auto *b = f.bar(f.top, 0, 30);
    f.form->show();
    const QPoint to = f.form->mapToGlobal(QPoint(200, 295));
    mouse(b, QEvent::MouseButtonPress, b->mapToGlobal(QPoint(5, 10)));
    mouse(b, QEvent::MouseMove, to);
    // Before the drag ends, the move has already made the bottom dock the target.
    EXPECT_EQ(b->dragTarget(), f.bottom);
    EXPECT_TRUE(b->outlineWindow()->isVisible());
    if (end == QEvent::KeyPress) {
      QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
      QCoreApplication::sendEvent(b, &esc);
    } else {
      mouse(b, end, to);
    }
    EXPECT_FALSE(b->dragging());
    EXPECT_FALSE(b->outlineWindow()->isVisible());
    mouse(b, QEvent::MouseButtonRelease, to);
    EXPECT_EQ(b->dockedTo(), f.top);
    EXPECT_EQ(b->pos(), QPoint(30, 0));
  }
}

// With dragging forbidden, the bar is only 4 pixels wider than its 50-pixel contents, and a drag
// into the open leaves it docked.
TEST(ToolDock, NoDragOnDockThatForbidsIt) {
  Form f;
  f.top->setAllowDrag(false);
  auto *b = f.bar(f.top, 0, 0);
  f.form->show();
  EXPECT_EQ(b->size(), QSize(50 + 4, kBarH));  // no grip margin
  drag(b, QPoint(5, 10), f.form->mapToGlobal(QPoint(200, 150)));
  EXPECT_EQ(b->dockedTo(), f.top);
}

// The first double-click floats the bar with its host at the bar's screen position and leaves the
// other bar docked. The second double-click docks it on its home dock, the bottom one, at row 0
// and position 0.
TEST(ToolDock, DoubleClickFloatsAndReturnsHome) {
  Form f;
  auto *b = f.bar(f.top, 0, 120);
  auto *other = f.bar(f.top, 0, 10);
  b->setHomeDock(f.bottom);
  f.form->show();
  const QPoint at = b->mapToGlobal(QPoint(0, 0));
  mouse(b, QEvent::MouseButtonDblClick, b->mapToGlobal(QPoint(5, 5)));
  ASSERT_EQ(b->dockedTo(), nullptr);
  EXPECT_EQ(b->floatingHost()->pos(), at);
  EXPECT_EQ(other->dockedTo(), f.top);
  mouse(b, QEvent::MouseButtonDblClick, b->mapToGlobal(QPoint(20, 20)));
  EXPECT_EQ(b->dockedTo(), f.bottom);
  EXPECT_EQ(b->dockRow(), 0);
  EXPECT_EQ(b->dockPos(), 0);
  EXPECT_EQ(f.bottom->height(), kBarH);
}

// A Control press carries ControlModifier and a release carries none, matching the key state after
// each event.
void key(QWidget *w, QEvent::Type type, int k) {
  QKeyEvent e(type, k, type == QEvent::KeyPress && k == Qt::Key_Control ? Qt::ControlModifier : Qt::NoModifier);
  QCoreApplication::sendEvent(w, &e);
}

// The primary screen's usable area, which drops and resizing are held within.
QRect workArea() { return QGuiApplication::primaryScreen()->availableGeometry(); }

// From the press on, an outline window shows where the bar would go. It starts on the bar itself,
// takes the dock's shape over a dock, and takes the floating shape in the open.
TEST(ToolDock, OutlineFollowsTheDragInTheSizeOfWhereTheWindowWouldGo) {
  Form f;
  auto *b = f.bar(f.top, 0, 0);
  f.form->show();
  const QPoint form = f.form->mapToGlobal(QPoint(0, 0));
  mouse(b, QEvent::MouseButtonPress, b->mapToGlobal(QPoint(5, 10)));
  ASSERT_NE(b->outlineWindow(), nullptr);
  // At the start the outline stands on the window itself, over its dock.
  EXPECT_EQ(b->dragTarget(), f.top);
  EXPECT_EQ(b->outlineWindow()->geometry(), QRect(b->mapToGlobal(QPoint(0, 0)), b->size()));

  struct Step {
    const char *name;
    QPoint cursor;
    TToolDock *target;
    QRect outline;  // screen pixels
    int thickness;
  };
  // Floating: 58x43 (4-pixel sizing frame and 15-pixel caption round 50x20);
  // the grab point (5, 10) keeps its share: (5 * 58 / 63, 10 * 43 / 24).
  const Step steps[] = {
      {"over the bottom dock", form + QPoint(200, 295), f.bottom, QRect(form + QPoint(195, 285), QSize(kBarW, kBarH)),
       1},
      {"in the open", form + QPoint(200, 150), nullptr, QRect(form + QPoint(200 - 4, 150 - 17), QSize(58, 43)),
       TCustomToolWindow::kFloatingFrame},
  };
  for (const Step &s : steps) {
    SCOPED_TRACE(s.name);
    mouse(b, QEvent::MouseMove, s.cursor);
    EXPECT_EQ(b->dragTarget(), s.target);
    EXPECT_EQ(b->dragOutline(), s.outline);
    EXPECT_TRUE(b->outlineWindow()->isVisible());
    EXPECT_EQ(b->outlineWindow()->geometry(), s.outline);
    EXPECT_EQ(b->outlineWindow()->thickness(), s.thickness);
  }
  // The release in the open puts the host exactly on the last outline, (196, 133) at 58x43.
  mouse(b, QEvent::MouseButtonRelease, form + QPoint(200, 150));
  EXPECT_FALSE(b->outlineWindow()->isVisible());
  EXPECT_EQ(b->floatingHost()->geometry(), QRect(form + QPoint(196, 133), QSize(58, 43)));
}

// A fixed frame is 3 pixels: 50 + 2 * 3 = 56 wide and 20 + 2 * 3 + 15 = 41 high. With the grab at
// (0, 0), the outline's top-left is the cursor itself.
TEST(ToolDock, FixedFloatingFrameGivesAThinnerOutline) {
  Form f;
  auto *b = f.bar(f.top, 0, 0);
  b->setResizable(false);
  f.form->show();
  const QPoint to = f.form->mapToGlobal(QPoint(200, 150));
  mouse(b, QEvent::MouseButtonPress, b->mapToGlobal(QPoint(0, 0)));
  mouse(b, QEvent::MouseMove, to);
  // A 3-pixel dialog frame: 56x41.
  EXPECT_EQ(b->dragOutline(), QRect(to, QSize(56, 41)));
  EXPECT_EQ(b->outlineWindow()->thickness(), TCustomToolWindow::kFixedFrame);
}

// Control switches the target to floating while held, even over a dock, and the outline takes the
// 58x43 floating size. Releasing it restores the bottom dock as target, and the drop then docks
// there.
TEST(ToolDock, ControlKeyKeepsTheWindowFromDockingWhileHeld) {
  Form f;
  auto *b = f.bar(f.top, 0, 0);
  f.form->show();
  const QPoint over = f.form->mapToGlobal(QPoint(200, 295));
  mouse(b, QEvent::MouseButtonPress, b->mapToGlobal(QPoint(5, 10)));
  mouse(b, QEvent::MouseMove, over);
  ASSERT_EQ(b->dragTarget(), f.bottom);
  key(b, QEvent::KeyPress, Qt::Key_Control);
  EXPECT_EQ(b->dragTarget(), nullptr);
  EXPECT_EQ(b->dragOutline().size(), QSize(58, 43));
  key(b, QEvent::KeyRelease, Qt::Key_Control);
  EXPECT_EQ(b->dragTarget(), f.bottom);
  mouse(b, QEvent::MouseButtonRelease, over);
  EXPECT_EQ(b->dockedTo(), f.bottom);
}

TEST(ToolDock, DropFarOutsideTheWorkAreaKeepsTheWindowWithinReach) {
  Form f;
  auto *b = f.bar(f.top, 0, 0);
  f.form->show();
  const QRect wa = workArea();
  // Released 3000 pixels beyond the work area's top-left corner.
  drag(b, QPoint(5, 10), wa.topLeft() - QPoint(3000, 3000));
  ASSERT_NE(b->floatingHost(), nullptr);
  // The cursor is held at the work area's corner and the outline placed by
  // the grab point (4, 17); its top may rise above the work area by no more
  // than frame + caption - 4 = 15 pixels.
  EXPECT_EQ(b->floatingHost()->pos(), wa.topLeft() + QPoint(-4, -15));
  drag(b, QPoint(20, 8), wa.bottomRight() + QPoint(3000, 3000));
  // Now held at the bottom-right corner: the grab point (20, 8) puts the
  // window's top-left at the corner minus (20, 8), well inside.
  EXPECT_EQ(b->floatingHost()->pos(), wa.bottomRight() - QPoint(20, 8));
}

// A bar with no parent form shows a message box, which the scripted seam records, instead of
// starting a drag. floatAt throws the same text without the trailing full stop.
TEST(ToolDock, WindowWithoutAFormCannotBeDragged) {
  TBar orphan(nullptr, 50, 20);
  orphan.setObjectName(QStringLiteral("TW9"));
  mouse(&orphan, QEvent::MouseButtonPress, orphan.mapToGlobal(QPoint(5, 5)));
  EXPECT_FALSE(orphan.dragging());
  ASSERT_EQ(test::scripted().boxes.size(), 1u);
  EXPECT_EQ(test::scripted().boxes[0].text, "Control 'TW9' has no parent window.");
  try {
    orphan.floatAt(QPoint(0, 0));
    FAIL() << "no error";
  } catch (const EInvalidOperation &e) {
    EXPECT_EQ(e.message(), "Control 'TW9' has no parent window");
  }
}

// Hiding and showing the form emits no insert or remove events, and the dock's list order {b, a}
// and the positions survive.
TEST(ToolDock, HidingTheFormDoesNotTakeWindowsOffTheirDock) {
  Form f;
  auto *a = f.bar(f.top, 0, 0);
  auto *b = f.bar(f.top, 0, 0);
  f.form->show();
  ASSERT_EQ(a->pos(), QPoint(kBarW, 0));
  QSignalSpy spy(f.top, &TToolDock::insertRemoveBarEvent);
  f.form->hide();
  f.form->show();
  EXPECT_EQ(spy.count(), 0);
  EXPECT_EQ(f.top->toolWindows(), (std::vector<TCustomToolWindow *>{b, a}));
  EXPECT_EQ(a->pos(), QPoint(kBarW, 0));
}

// Each bound line adds one pixel: top and bottom add 2 to the height, and left shifts the bar
// right by 1. Top and left lines are drawn in shadow, bottom and right in highlight, and the
// inside is button face.
TEST(ToolDock, BoundLinesTakeAPixelEachAndAreDrawnInShadowAndHighlight) {
  Form f;
  f.top->setBoundLines(blTop | blBottom | blLeft | blRight);
  auto *b = f.bar(f.top, 0, 10);
  f.form->show();
  EXPECT_EQ(f.top->height(), kBarH + 2);
  EXPECT_EQ(b->pos(), QPoint(1 + 10, 1));
  const QImage img = f.top->grab().toImage();
  const QRgb shadow = widgetColor(clBtnShadow, f.top->palette()).rgb();
  const QRgb light = widgetColor(clBtnHighlight, f.top->palette()).rgb();
  const QRgb face = widgetColor(clBtnFace, f.top->palette()).rgb();
  EXPECT_EQ(img.pixel(200, 0), shadow);
  // (0, 12) lies on the left line, and (399, 12) on the right one.
  EXPECT_EQ(img.pixel(0, 12), shadow);
  EXPECT_EQ(img.pixel(200, kBarH + 1), light);
  EXPECT_EQ(img.pixel(399, 12), light);
  EXPECT_EQ(img.pixel(200, 12), face);
  // Only the bottom line: one pixel thicker than the rows.
  f.top->setBoundLines(blBottom);
  EXPECT_EQ(f.top->height(), kBarH + 1);
  EXPECT_EQ(b->pos(), QPoint(10, 0));
}

// A 3x2 picture of pure colours; its bottom-left pixel is blue, like one other.
TBitmap backgroundPicture() {
  // Built as RGB32 pixel by pixel, then assigned into a 24-bit TBitmap.
  QImage image(3, 2, QImage::Format_RGB32);
  const QRgb colours[2][3] = {{qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(255, 255, 0)},
                              {qRgb(0, 0, 255), qRgb(0, 255, 255), qRgb(255, 0, 255)}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) image.setPixel(x, y, colours[y][x]);
  TBitmap bmp;
  bmp.assign(image, PixelFormat::Bit24);
  return bmp;
}

// The dock's background repeats the 3x2 picture starting from its contents rectangle, past any
// bound lines. In transparent mode, pixels matching the picture's transparent colour show the
// dock's green. The checked strip stops at x 150, left of the bar at 200.
TEST(ToolDock, BackgroundIsTiledFromTheClientCornerWithItsTransparentColour) {
  const TBitmap picture = backgroundPicture();
  const QImage tile = picture.image().convertToFormat(QImage::Format_RGB32);
  const QRgb blue = qRgb(0, 0, 255), green = qRgb(0, 255, 0);
  struct Case {
    const char *name;
    int boundLines;
    bool transparent;
  };
  for (const Case &c :
       {Case{"plain", 0, false}, Case{"after bound lines", blTop | blLeft, false}, Case{"transparent", blLeft, true}}) {
    SCOPED_TRACE(c.name);
    Form f;
    f.top->setBoundLines(c.boundLines);
    f.top->setBackground(picture);
    f.top->setBackgroundTransparent(c.transparent);
    f.top->setColor(rgbColor(0, 255, 0));
    f.bar(f.top, 0, 200);
    f.form->show();
    const QImage img = f.top->grab().toImage();
    const QPoint origin = f.top->contentsRect().topLeft();
    for (int y = origin.y(); y < f.top->height(); ++y)
      for (int x = origin.x(); x < 150; ++x) {
        // Tile coordinates wrap from the contents origin: x modulo 3, y modulo 2.
        QRgb want = tile.pixel((x - origin.x()) % 3, (y - origin.y()) % 2);
        if (c.transparent && want == blue) want = green;
        ASSERT_EQ(img.pixel(x, y), want) << x << "," << y;
      }
  }
}

// A docked bar paints the dock's tiles offset by its own position, so they line up with the dock
// around it. The grip and edges are drawn over the tiles. setBackgroundOnToolbars(false) returns
// the bar to plain face colour.
TEST(ToolDock, DockedWindowsShowTheDocksTilesAlignedOnTheDock) {
  Form f;
  f.top->setBoundLines(blLeft);
  f.top->setBackground(backgroundPicture());
  auto *b = f.bar(f.top, 0, 31);
  f.form->show();
  const QImage tile = f.top->background().image().convertToFormat(QImage::Format_RGB32);
  const QPalette &pal = b->palette();
  const QRgb face = widgetColor(clBtnFace, pal).rgb(), light = widgetColor(clBtnHighlight, pal).rgb(),
             shadow = widgetColor(clBtnShadow, pal).rgb();
  // The bar's left edge is at dock x 32, client x 31.
  auto tileAt = [&](int x, int y) { return tile.pixel((31 + x) % 3, y % 2); };
  QImage img = b->grab().toImage();
  // Raised outer edge; inside it the tiles, the inner frame and the grip strip included.
  EXPECT_EQ(img.pixel(0, 5), light);
  EXPECT_EQ(img.pixel(kBarW - 1, 5), shadow);
  for (QPoint p :
       {QPoint(1, 5), QPoint(5, 1), QPoint(10, 7), QPoint(11, 7), QPoint(40, 12), QPoint(kBarW - 2, kBarH - 2)})
    EXPECT_EQ(img.pixel(p), tileAt(p.x(), p.y())) << p.x() << "," << p.y();
  // The grip: two raised bars over the client height; the highlight runs to the bar's end.
  const int bottom = kBarH - 3;
  EXPECT_EQ(img.pixel(4, 10), light);
  EXPECT_EQ(img.pixel(5, 10), face);
  EXPECT_EQ(img.pixel(6, 10), shadow);
  EXPECT_EQ(img.pixel(7, 10), light);
  EXPECT_EQ(img.pixel(9, 10), shadow);
  EXPECT_EQ(img.pixel(4, bottom), light);
  EXPECT_EQ(img.pixel(5, bottom), shadow);
  EXPECT_EQ(img.pixel(4, 1), tileAt(4, 1));
  // Without the background on toolbars the window is drawn in its own colour.
  f.top->setBackgroundOnToolbars(false);
  img = b->grab().toImage();
  EXPECT_EQ(img.pixel(1, 5), face);
  EXPECT_EQ(img.pixel(40, 12), face);
}

// Border style 0 still has the edge pixels, but all four sides are drawn in button face instead of
// light and shadow.
TEST(ToolDock, BorderStyleNoneDrawsTheFrameInTheWindowsColour) {
  Form f;
  auto *b = f.bar(f.top, 0, 0);
  b->setBorderStyle(0);
  f.form->show();
  const QImage img = b->grab().toImage();
  const QRgb face = widgetColor(clBtnFace, b->palette()).rgb();
  for (QPoint p : {QPoint(0, 5), QPoint(30, 0), QPoint(kBarW - 1, 5), QPoint(30, kBarH - 1)})
    EXPECT_EQ(img.pixel(p), face) << p.x() << "," << p.y();
}

}  // namespace
}  // namespace qm
