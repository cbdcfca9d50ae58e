#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalSpy>
#include <memory>

#include "platform/base/Exceptions.h"
#include "widgets/ToolWindow.h"

namespace qm {
namespace {

// A bar whose contents are `len` long along the dock and `thick` across it.
class TBar : public TCustomToolWindow {
 public:
  TBar(QWidget *parent, int len, int thick) : TCustomToolWindow(nullptr), len_(len), thick_(thick) {
    if (parent) setParentControl(parent);
  }

 protected:
  int DockedThickness(int) const override { return thick_; }
  QSize MinimumClientSize() const override { return QSize(10, 10); }
  QSize ArrangeContents(bool, int dockType, TToolDock *) override {
    return dockType == dtVertical ? QSize(thick_, len_) : QSize(len_, thick_);
  }

 private:
  int len_, thick_;
};

// Docked outer size of a 50x20 bar: 2-pixel frame plus the 9-pixel grip.
constexpr int kBarW = 50 + 2 + 9 + 2, kBarH = 20 + 4;

struct Form {
  std::unique_ptr<QWidget> form = std::make_unique<QWidget>();
  TToolDock *top, *bottom;
  Form() {
    form->setGeometry(100, 100, 400, 300);
    top = new TToolDock(form.get());
    bottom = new TToolDock(form.get());
    bottom->setPosition(dpBottom);
  }
  TBar *bar(TToolDock *dock, int row, int pos, int len = 50, int thick = 20) {
    // Placement first, as a layout sets it before the window lands on its dock.
    auto *b = new TBar(nullptr, len, thick);
    b->setDockRow(row);
    b->setDockPos(pos);
    b->setParentControl(dock);  // owned by the dock from here
    return b;
  }
};

void mouse(QWidget *w, QEvent::Type type, QPoint global, Qt::KeyboardModifiers mods = {}) {
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
  const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent e(type, QPointF(w->mapFromGlobal(global)), QPointF(global), button, held, mods);
  QCoreApplication::sendEvent(w, &e);
}

void drag(QWidget *w, QPoint grabLocal, QPoint toGlobal, Qt::KeyboardModifiers mods = {}) {
  mouse(w, QEvent::MouseButtonPress, w->mapToGlobal(grabLocal), mods);
  mouse(w, QEvent::MouseMove, toGlobal, mods);
  mouse(w, QEvent::MouseButtonRelease, toGlobal, mods);
}

TEST(ToolDock, EmptyDockThickness) {
  Form f;
  f.form->show();
  EXPECT_EQ(f.top->height(), 0);
  EXPECT_EQ(f.top->width(), 400);
  f.top->setFixAlign(true);
  EXPECT_EQ(f.top->height(), 1);
  EXPECT_EQ(f.bottom->geometry(), QRect(0, 300, 400, 0));
}

struct ArrangeCase {
  const char *name;
  std::vector<std::pair<int, int>> placed;  // DockRow, DockPos
  bool oneRow;
  std::vector<QPoint> expected;  // top-left in the dock
  int thickness;
};

TEST(ToolDock, ArrangesRowsAndPositions) {
  const ArrangeCase cases[] = {
      {"same slot goes one after the other", {{0, 0}, {0, 0}}, false,
       {{0, 0}, {kBarW, 0}}, kBarH},
      {"empty rows close up", {{0, 10}, {3, 20}}, false, {{10, 0}, {20, kBarH}}, 2 * kBarH},
      {"one row only", {{0, 0}, {2, 5}}, true, {{0, 0}, {kBarW, 0}}, kBarH},
      {"overflow pulls back", {{0, 390}}, false, {{400 - kBarW, 0}}, kBarH},
      {"sorted by position", {{0, 200}, {0, 20}}, false, {{200, 0}, {20, 0}}, kBarH},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    Form f;
    f.top->setLimitToOneRow(c.oneRow);
    std::vector<TBar *> bars;
    for (auto [row, pos] : c.placed) bars.push_back(f.bar(f.top, row, pos));
    f.form->show();
    for (size_t i = 0; i < bars.size(); ++i) {
      EXPECT_EQ(bars[i]->pos(), c.expected[i]) << i;
      EXPECT_EQ(bars[i]->size(), QSize(kBarW, kBarH)) << i;
    }
    EXPECT_EQ(f.top->height(), c.thickness);
  }
}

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

TEST(ToolDock, RowAtCoordinate) {
  Form f;
  f.bar(f.top, 0, 0, 50, 20);
  f.bar(f.top, 1, 0, 50, 8);
  f.form->show();
  ASSERT_EQ(f.top->rowSizes(), (std::vector<int>{20, 8}));
  // Row 0 spans 0..23, row 1 spans 24..35.
  const struct { int coord, row; bool newRow; } cases[] = {
      {0, 0, true}, {5, 0, true}, {6, 0, false}, {19, 0, false}, {20, 1, true},
      {29, 1, true}, {30, 1, false}, {31, 1, false}, {32, 2, true}, {100, 2, true}};
  for (const auto &c : cases) {
    const auto hit = f.top->rowAt(c.coord);
    EXPECT_EQ(hit.row, c.row) << c.coord;
    EXPECT_EQ(hit.newRow, c.newRow) << c.coord;
  }
}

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
      TToolDock inner(bad);
      FAIL() << "no error";
    } catch (const EInvalidOperation &e) {
      EXPECT_EQ(e.message(),
                "A TToolDock control cannot be placed inside a tool window or another TToolDock");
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

TEST(ToolDock, InsertRemoveEventsAndHiddenWindowsTakeNoRoom) {
  Form f;
  QSignalSpy spy(f.top, &TToolDock::insertRemoveBarEvent);
  auto *a = f.bar(f.top, 0, 0);
  auto *b = f.bar(f.top, 1, 0);
  f.form->show();
  EXPECT_EQ(f.top->height(), 2 * kBarH);
  const qsizetype before = spy.count();
  a->hide();
  ASSERT_EQ(spy.count(), before + 1);
  EXPECT_EQ(spy.last().at(1).toBool(), false);
  EXPECT_EQ(f.top->height(), kBarH);
  EXPECT_EQ(b->dockRow(), 0);
  // Shown again with row 0 and position 0, it follows b, which holds the same slot.
  a->show();
  EXPECT_EQ(spy.last().at(1).toBool(), true);
  EXPECT_EQ(f.top->height(), kBarH);
  EXPECT_EQ(b->pos(), QPoint(0, 0));
  EXPECT_EQ(a->pos(), QPoint(kBarW, 0));
}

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
  EXPECT_EQ(b->pos(), QPoint(295, kBarH));
  // Back onto the middle of row 0 at a's slot: the tie keeps a first, row 1 closes.
  drag(b, QPoint(5, 10), form + QPoint(5, 10));
  EXPECT_EQ(b->dockRow(), 0);
  EXPECT_EQ(a->pos(), QPoint(0, 0));
  EXPECT_EQ(b->pos(), QPoint(kBarW, 0));
  EXPECT_EQ(f.top->height(), kBarH);
}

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
  const QPoint grab(11 * floating.width() / kBarW, 12 * floating.height() / kBarH);
  EXPECT_EQ(b->floatingHost()->geometry(), QRect(form + QPoint(200, 150) - grab, floating));
  EXPECT_EQ(QPoint(b->floatLeft(), b->floatTop()), form + QPoint(200, 150) - grab);
  // Dragging by the caption back over the top dock docks it again.
  drag(b, QPoint(20, 8), form + QPoint(40, 2));
  EXPECT_EQ(b->dockedTo(), f.top);
  EXPECT_EQ(b->size(), QSize(kBarW, kBarH));
  EXPECT_EQ(f.top->height(), kBarH);
}

TEST(ToolDock, DragRulesThatPreventDocking) {
  struct Case {
    const char *name;
    Qt::KeyboardModifiers mods;
    int dockableTo;
    bool refuse;
  };
  const Case cases[] = {{"ctrl held", Qt::ControlModifier, 15, false},
                        {"side not allowed", {}, 1 << dpTop, false},
                        {"dock refuses", {}, 15, true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    Form f;
    auto *b = f.bar(f.top, 0, 0);
    b->setDockableTo(c.dockableTo);
    QObject::connect(f.bottom, &TToolDock::requestDock,
                     [&](TCustomToolWindow *bar, bool &accept) {
                       EXPECT_EQ(bar, b);
                       if (c.refuse) accept = false;
                     });
    f.form->show();
    drag(b, QPoint(5, 10), f.form->mapToGlobal(QPoint(200, 295)), c.mods);
    EXPECT_EQ(b->dockedTo(), nullptr);
    EXPECT_NE(b->floatingHost(), nullptr);
  }
}

TEST(ToolDock, EscapeCancelsDrag) {
  Form f;
  auto *b = f.bar(f.top, 0, 30);
  f.form->show();
  const QPoint to = f.form->mapToGlobal(QPoint(200, 295));
  mouse(b, QEvent::MouseButtonPress, b->mapToGlobal(QPoint(5, 10)));
  mouse(b, QEvent::MouseMove, to);
  EXPECT_EQ(b->dragTarget(), f.bottom);
  QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QCoreApplication::sendEvent(b, &esc);
  EXPECT_FALSE(b->dragging());
  mouse(b, QEvent::MouseButtonRelease, to);
  EXPECT_EQ(b->dockedTo(), f.top);
  EXPECT_EQ(b->pos(), QPoint(30, 0));
}

TEST(ToolDock, NoDragOnDockThatForbidsIt) {
  Form f;
  f.top->setAllowDrag(false);
  auto *b = f.bar(f.top, 0, 0);
  f.form->show();
  EXPECT_EQ(b->size(), QSize(50 + 4, kBarH));  // no grip margin
  drag(b, QPoint(5, 10), f.form->mapToGlobal(QPoint(200, 150)));
  EXPECT_EQ(b->dockedTo(), f.top);
}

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

}  // namespace
}  // namespace qm
