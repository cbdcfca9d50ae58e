#pragma once
// The base of tool windows: docked in a TToolDock or floating above their
// form in a borderless host, moved between the two by dragging, and resized
// from their frame while floating.
//
// Dragging and resizing capture the mouse and keyboard and run as a state
// machine in the event handlers; an outline window shows where the window
// would go.
#include <QFontMetrics>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "platform/picture/Color.h"
#include "widgets/ToolDock.h"

namespace qm {

class TDragOutline;
class TPlacementStore;

// The floating caption's text: one that does not fit gets "..." and loses the
// character before it until it fits or is four characters long.
QString ShortenToolCaption(const QString &text, const QFontMetrics &metrics, int width);

class TFloatingWindowParent : public QWidget {
  Q_OBJECT
 public:
  // Owned by the form through Qt parenthood; shown as its own tool window.
  explicit TFloatingWindowParent(QWidget *form);
  QWidget *parentForm() const { return form_; }
  // Whether the host is to be shown under the floating rules.
  bool shouldBeVisible = false;

 protected:
  void keyPressEvent(QKeyEvent *e) override;
  // Closing the host closes the form it floats for.
  void closeEvent(QCloseEvent *e) override;

 private:
  QPointer<QWidget> form_;
};

// Where a point of a tool window lies, as the window's hit test answers.
enum TToolHit {
  thNowhere = 0,
  thClient = 1,
  thCaption = 2,
  thBorder = 18,  // a fixed frame: no sizing
  thLeft = 10,
  thRight = 11,
  thTop = 12,
  thTopLeft = 13,
  thTopRight = 14,
  thBottom = 15,
  thBottomLeft = 16,
  thBottomRight = 17,
  thClose = 20,
};

class TCustomToolWindow : public QWidget {
  Q_OBJECT
  Q_PROPERTY(int DockPos READ dockPos WRITE setDockPos)
  Q_PROPERTY(int DockRow READ dockRow WRITE setDockRow)
  Q_PROPERTY(bool FullSize READ fullSize WRITE setFullSize)
  Q_PROPERTY(bool Resizable READ resizable WRITE setResizable)
  Q_PROPERTY(bool CloseButton READ closeButton WRITE setCloseButton)
  Q_PROPERTY(bool ActivateParent READ activateParent WRITE setActivateParent)
  Q_PROPERTY(bool HideWhenInactive READ hideWhenInactive WRITE setHideWhenInactive)
  Q_PROPERTY(int BorderStyle READ borderStyle WRITE setBorderStyle)
  Q_PROPERTY(int DockableTo READ dockableTo WRITE setDockableTo)
  Q_PROPERTY(int DragHandleStyle READ dragHandleStyle WRITE setDragHandleStyle)
  Q_PROPERTY(int FloatLeft READ floatLeft WRITE setFloatLeft)
  Q_PROPERTY(int FloatTop READ floatTop WRITE setFloatTop)

 public:
  explicit TCustomToolWindow(QWidget *parent = nullptr);
  ~TCustomToolWindow() override;

  // Every tool window of the process, in creation order.
  static const std::vector<TCustomToolWindow *> &instances();

  int dockPos() const { return dockPos_; }
  void setDockPos(int v) { dockPos_ = v; }
  int dockRow() const { return dockRow_; }
  void setDockRow(int v) { dockRow_ = v; }
  bool fullSize() const { return fullSize_; }
  void setFullSize(bool v);
  bool resizable() const { return resizable_; }
  void setResizable(bool v);
  bool closeButton() const { return closeButton_; }
  void setCloseButton(bool v);
  bool activateParent() const { return activateParent_; }
  void setActivateParent(bool v) { activateParent_ = v; }
  bool hideWhenInactive() const { return hideWhenInactive_; }
  void setHideWhenInactive(bool v);
  // 1: a raised edge round the docked window; 0: a frame in the window's colour.
  int borderStyle() const { return borderStyle_; }
  void setBorderStyle(int v);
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
  // None as well while the form is tearing the host down.
  TFloatingWindowParent *floatingHost() const { return qobject_cast<TFloatingWindowParent *>(host_.data()); }
  // The form the window belongs to (the dock's or the floating host's), or none.
  QWidget *form() const;
  // The same, raising "Control '%s' has no parent window" when there is none.
  QWidget *parentForm() const;

  // Forms whose docks also take the window when it is dropped on them.
  void addDockForm(QWidget *form);
  void removeDockForm(QWidget *form);

  // Accepts a TToolDock (docks), a form (floats above it) or none; raises
  // EInvalidOperation otherwise.
  void setParentControl(QWidget *parent);
  // Floats at `pos` (screen pixels) above the window's form, moved into the
  // work area when it would lie wholly outside it.
  void floatAt(QPoint pos);
  // Docks into `dock` at that row and position, and arranges the dock.
  void dockTo(TToolDock *dock, int row, int pos);

  // The showing rules of a floating window: shown while it is meant to be
  // visible, its form is visible and not minimized, and the application is
  // active (unless it stays shown while inactive).
  void updateFloatingVisibility();
  // The window's own Visible setting, whatever its host or form shows.
  bool visibleSetting() const;

  int currentDockType() const { return dockedTo_ ? dockedTo_->dockType() : dtNone; }
  // Outer size minus client size for a dock type (dtNone = floating).
  QSize nonClientSize(int dockType, const TToolDock *dock) const;
  QMargins nonClientMargins(int dockType, const TToolDock *dock) const;
  void arrangeToContents();

  // Floating geometry, in the window's co-ordinates.
  int floatingFrameWidth() const { return resizable_ ? kFloatingFrame : kFixedFrame; }
  QRect captionRect() const;
  QRect closeBoxRect() const;
  TToolHit hitTest(QPoint local) const;

  // Drag and resize state, readable while they run.
  bool dragging() const { return drag_.active; }
  TToolDock *dragTarget() const { return drag_.target; }
  QRect dragOutline() const { return drag_.outline; }
  bool resizing() const { return resize_.active; }
  QRect resizeOutline() const { return resize_.rect; }
  // The outline window, once a drag or resize has shown it.
  const TDragOutline *outlineWindow() const { return outline_.get(); }
  bool closeBoxPushed() const { return closePress_.active && closePress_.over; }

  // Placement saving: extra values a window class stores in its section
  // after the common keys, and reads back.
  virtual void WritePositionData(TPlacementStore &, const std::string &) {}
  virtual void ReadPositionData(TPlacementStore &, const std::string &) {}
  virtual void DoneReadingPositionData(TPlacementStore &, const std::string &) {}

  static constexpr int kFloatingFrame = 4;   // sizable frame
  static constexpr int kFixedFrame = 3;      // dialog frame
  static constexpr int kCaptionHeight = 15;  // small caption
  static constexpr int kMaxTrackSize = 32767;

  void setVisible(bool visible) override;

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
  // Resizing a floating window: its start (with the hit code of the edge),
  // each step (the rectangle may be changed), and its end.
  virtual void ResizeBegin(TToolHit) {}
  virtual void ResizeTrack(QRect &) {}
  virtual void ResizeEnd(bool /*accepted*/) {}

  void mousePressEvent(QMouseEvent *e) override;
  void mouseMoveEvent(QMouseEvent *e) override;
  void mouseReleaseEvent(QMouseEvent *e) override;
  void mouseDoubleClickEvent(QMouseEvent *e) override;
  void keyPressEvent(QKeyEvent *e) override;
  void keyReleaseEvent(QKeyEvent *e) override;
  void paintEvent(QPaintEvent *e) override;
  void moveEvent(QMoveEvent *e) override;
  void resizeEvent(QResizeEvent *e) override;
  void changeEvent(QEvent *e) override;

 private:
  friend class TToolDock;
  struct Drag {
    bool active = false;
    QPoint grab;
    QSize size;
    TToolDock *target = nullptr;
    QRect outline;
    QPoint cursor;
    bool noDock = false;
  };
  struct Resize {
    bool active = false;
    TToolHit edge = thNowhere;
    QPoint start;  // cursor, screen pixels
    QRect from;    // window, screen pixels
    QSize minimum;
    QRect rect;
  };
  struct ClosePress {
    bool active = false;
    bool over = false;
  };
  void pressed(QMouseEvent *e);
  void beginDrag(QPoint local, QPoint global, bool noDock);
  void evaluateDrag(QPoint cursor, bool noDock);
  void completeDrag();
  void beginResize(TToolHit edge, QPoint global);
  void trackResize(QPoint global);
  void endResize(bool accept);
  void endCapture();
  // Ends a drag or resize without completing it; false when none runs.
  bool cancelCapture();
  void showOutline(const QRect &r, int thickness);
  std::vector<TToolDock *> candidateDocks() const;
  void moveIntoWorkArea();
  QSize outerSizeFor(int dockType, TToolDock *dock);
  void paintFloatingFrame(QPainter &p);
  void paintDockedFrame(QPainter &p);

  int dockPos_ = -1;
  int dockRow_ = 0;
  TToolDock *dockedTo_ = nullptr;
  QPointer<TToolDock> homeDock_;
  bool fullSize_ = false;
  bool resizable_ = true;
  bool closeButton_ = true;
  bool activateParent_ = true;
  bool hideWhenInactive_ = true;
  int borderStyle_ = 1;
  int gripStyle_ = 0;
  int dockableTo_ = 15;
  QPoint floatPos_;
  std::vector<QPointer<QWidget>> dockForms_;
  // Held as a plain widget: the form may be tearing the host down.
  QPointer<QWidget> host_;
  int inhibitBounds_ = 0;
  bool destroying_ = false;
  Drag drag_;
  Resize resize_;
  ClosePress closePress_;
  std::unique_ptr<TDragOutline> outline_;
};

}  // namespace qm
