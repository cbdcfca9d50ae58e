#pragma once
// The base of tool windows: docked in a TToolDock or floating above their
// form in a borderless host, moved between the two by dragging.
#include <QPointer>
#include <QRect>
#include <QWidget>

#include "platform/picture/Color.h"
#include "widgets/ToolDock.h"

namespace qm {

class TFloatingWindowParent : public QWidget {
  Q_OBJECT
 public:
  // Owned by the form through Qt parenthood; shown as its own tool window.
  explicit TFloatingWindowParent(QWidget *form);
  QWidget *parentForm() const { return form_; }
  bool shouldBeVisible = false;

 protected:
  void keyPressEvent(QKeyEvent *e) override;

 private:
  QPointer<QWidget> form_;
};

class TCustomToolWindow : public QWidget {
  Q_OBJECT
  Q_PROPERTY(int DockPos READ dockPos WRITE setDockPos)
  Q_PROPERTY(int DockRow READ dockRow WRITE setDockRow)
  Q_PROPERTY(bool FullSize READ fullSize WRITE setFullSize)
  Q_PROPERTY(bool Resizable READ resizable WRITE setResizable)
  Q_PROPERTY(bool CloseButton READ closeButton WRITE setCloseButton)
  Q_PROPERTY(int DockableTo READ dockableTo WRITE setDockableTo)
  Q_PROPERTY(int DragHandleStyle READ dragHandleStyle WRITE setDragHandleStyle)
  Q_PROPERTY(int FloatLeft READ floatLeft WRITE setFloatLeft)
  Q_PROPERTY(int FloatTop READ floatTop WRITE setFloatTop)

 public:
  explicit TCustomToolWindow(QWidget *parent = nullptr);
  ~TCustomToolWindow() override;

  int dockPos() const { return dockPos_; }
  void setDockPos(int v) { dockPos_ = v; }
  int dockRow() const { return dockRow_; }
  void setDockRow(int v) { dockRow_ = v; }
  bool fullSize() const { return fullSize_; }
  void setFullSize(bool v);
  bool resizable() const { return resizable_; }
  void setResizable(bool v) { resizable_ = v; }
  bool closeButton() const { return closeButton_; }
  void setCloseButton(bool v) { closeButton_ = v; }
  int dockableTo() const { return dockableTo_; }
  void setDockableTo(int v) { dockableTo_ = v; }
  int dragHandleStyle() const { return gripStyle_; }
  void setDragHandleStyle(int v);
  int floatLeft() const { return floatPos_.x(); }
  void setFloatLeft(int v) { floatPos_.setX(v); }
  int floatTop() const { return floatPos_.y(); }
  void setFloatTop(int v) { floatPos_.setY(v); }

  TToolDock *dockedTo() const { return dockedTo_; }
  bool docked() const { return dockedTo_ != nullptr; }
  TToolDock *homeDock() const { return homeDock_; }
  void setHomeDock(TToolDock *d) { homeDock_ = d; }
  TFloatingWindowParent *floatingHost() const {
    return static_cast<TFloatingWindowParent *>(host_.data());
  }

  // Accepts a TToolDock (docks), a form (floats above it) or none; raises
  // EInvalidOperation otherwise.
  void setParentControl(QWidget *parent);

  int currentDockType() const { return dockedTo_ ? dockedTo_->dockType() : dtNone; }
  // Outer size minus client size for a dock type (dtNone = floating).
  QSize nonClientSize(int dockType, const TToolDock *dock) const;
  QMargins nonClientMargins(int dockType, const TToolDock *dock) const;
  void arrangeToContents();

  // Drag state, readable while a drag runs.
  bool dragging() const { return drag_.active; }
  TToolDock *dragTarget() const { return drag_.target; }
  QRect dragOutline() const { return drag_.outline; }

  static constexpr int kFloatingFrame = 4;   // sizable frame
  static constexpr int kFixedFrame = 3;      // dialog frame
  static constexpr int kCaptionHeight = 15;  // small caption

 signals:
  void dockChanging();
  void dockChanged();
  void moved();
  void resizedWindow();
  void closed();

 protected:
  virtual int DockedThickness(int dockType) const = 0;
  virtual QSize MinimumClientSize() const = 0;
  virtual QSize ArrangeContents(bool apply, int dockType, TToolDock *dock) = 0;
  virtual void SizeChanging(int, int) {}
  virtual bool ChildIsNotDragArea(QWidget *) const { return false; }

  void mousePressEvent(QMouseEvent *e) override;
  void mouseMoveEvent(QMouseEvent *e) override;
  void mouseReleaseEvent(QMouseEvent *e) override;
  void mouseDoubleClickEvent(QMouseEvent *e) override;
  void keyPressEvent(QKeyEvent *e) override;
  void paintEvent(QPaintEvent *e) override;
  void moveEvent(QMoveEvent *e) override;
  void resizeEvent(QResizeEvent *e) override;
  void showEvent(QShowEvent *e) override;
  void hideEvent(QHideEvent *e) override;

 private:
  friend class TToolDock;
  struct Drag {
    bool active = false;
    QPoint grab;
    QSize size;
    TToolDock *target = nullptr;
    QRect outline;
  };
  QWidget *form() const;
  void evaluateDrag(QPoint cursor, bool noDock);
  void completeDrag();
  void floatAt(QPoint pos);
  void moveIntoWorkArea();
  QSize outerSizeFor(int dockType, TToolDock *dock);

  int dockPos_ = -1;
  int dockRow_ = 0;
  TToolDock *dockedTo_ = nullptr;
  QPointer<TToolDock> homeDock_;
  bool fullSize_ = false;
  bool resizable_ = true;
  bool closeButton_ = true;
  int gripStyle_ = 0;
  int dockableTo_ = 15;
  QPoint floatPos_;
  // Held as a plain widget: the form may be tearing the host down.
  QPointer<QWidget> host_;
  int inhibitBounds_ = 0;
  bool destroying_ = false;
  Drag drag_;
};

}  // namespace qm
