#pragma once
// Tool windows of a fixed content size on a form with a top and a bottom
// dock, and synthetic mouse input for dragging them.
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <memory>

#include "widgets/ToolWindow.h"

namespace qm {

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

inline void mouse(QWidget *w, QEvent::Type type, QPoint global, Qt::KeyboardModifiers mods = {}) {
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
  const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent e(type, QPointF(w->mapFromGlobal(global)), QPointF(global), button, held, mods);
  QCoreApplication::sendEvent(w, &e);
}

inline void drag(QWidget *w, QPoint grabLocal, QPoint toGlobal, Qt::KeyboardModifiers mods = {}) {
  mouse(w, QEvent::MouseButtonPress, w->mapToGlobal(grabLocal), mods);
  mouse(w, QEvent::MouseMove, toGlobal, mods);
  mouse(w, QEvent::MouseButtonRelease, toGlobal, mods);
}

}  // namespace qm
