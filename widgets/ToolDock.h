#pragma once
// A strip along one edge of a form that holds tool windows in rows.
#include <QPixmap>
#include <QWidget>
#include <vector>

#include "platform/picture/Bitmap.h"
#include "platform/picture/Color.h"

namespace qm {

class TCustomToolWindow;

enum TDockPosition { dpTop = 0, dpBottom = 1, dpLeft = 2, dpRight = 3 };
enum TDockBoundLine { blTop = 1, blBottom = 2, blLeft = 4, blRight = 8 };
using TDockBoundLines = int;  // a set of TDockBoundLine bits

// 0 none, 1 horizontal (top, bottom), 2 vertical (left, right).
enum DockType { dtNone = 0, dtHorizontal = 1, dtVertical = 2 };

class TToolDock : public QWidget {
  Q_OBJECT
  Q_PROPERTY(bool AllowDrag READ allowDrag WRITE setAllowDrag)
  Q_PROPERTY(bool BackgroundOnToolbars READ backgroundOnToolbars WRITE setBackgroundOnToolbars)
  Q_PROPERTY(bool BackgroundTransparent READ backgroundTransparent WRITE setBackgroundTransparent)
  Q_PROPERTY(int BoundLines READ boundLines WRITE setBoundLines)
  Q_PROPERTY(quint32 Color READ color WRITE setColor)
  Q_PROPERTY(bool FixAlign READ fixAlign WRITE setFixAlign)
  Q_PROPERTY(bool LimitToOneRow READ limitToOneRow WRITE setLimitToOneRow)
  Q_PROPERTY(int Position READ position WRITE setPosition)

 public:
  explicit TToolDock(QWidget *parent = nullptr);
  ~TToolDock() override;

  bool allowDrag() const { return allowDrag_; }
  void setAllowDrag(bool v);
  // Tiled behind the rows from the client area's top-left corner.
  const TBitmap &background() const { return background_; }
  void setBackground(const TBitmap &picture);
  // Docked windows show the same tiles behind their contents.
  bool backgroundOnToolbars() const { return backgroundOnToolbars_; }
  void setBackgroundOnToolbars(bool v);
  // The colour of the picture's bottom-left pixel is drawn in the dock's Color.
  bool backgroundTransparent() const { return backgroundTransparent_; }
  void setBackgroundTransparent(bool v);
  bool backgroundShowsOnToolbars() const { return backgroundOnToolbars_ && !background_.isEmpty(); }
  // Tiles `area` (painter co-ordinates) with the background, the tile grid
  // starting at `clientOrigin`, where the painter sees the dock's client
  // top-left corner. Does nothing without a background.
  void paintBackground(QPainter &painter, const QRect &area, QPoint clientOrigin) const;

  TDockBoundLines boundLines() const { return boundLines_; }
  void setBoundLines(TDockBoundLines v);
  TColor color() const { return color_; }
  void setColor(TColor v);
  bool fixAlign() const { return fixAlign_; }
  void setFixAlign(bool v);
  bool limitToOneRow() const { return limitToOneRow_; }
  void setLimitToOneRow(bool v);
  int position() const { return position_; }
  // Raises EInvalidOperation when the dock already holds controls.
  void setPosition(int v);
  // Raises EInvalidOperation for a tool window or another dock.
  void setParentControl(QWidget *parent);

  int dockType() const { return position_ <= dpBottom ? dtHorizontal : dtVertical; }
  // Client length along the dock.
  int clientLength() const;
  const std::vector<TCustomToolWindow *> &toolWindows() const { return windows_; }
  const std::vector<int> &rowSizes() const { return rowSizes_; }

  struct RowHit {
    int row;
    bool newRow;
  };
  // The row at a client coordinate across the rows (drop rule).
  RowHit rowAt(int coord) const;

  void arrange();
  void beginArrange() { ++arrangeDisable_; }
  void endArrange();
  void insertRemoveBar(TCustomToolWindow *bar, bool inserting, bool append);

 signals:
  void insertRemoveBarEvent(qm::TCustomToolWindow *bar, bool inserting);
  void requestDock(qm::TCustomToolWindow *bar, bool &accept);
  void resized();

 protected:
  void paintEvent(QPaintEvent *) override;
  void resizeEvent(QResizeEvent *) override;
  void moveEvent(QMoveEvent *) override;

 private:
  friend class TCustomToolWindow;
  void applyMargins();
  void alignToParent();
  void checkParent(QWidget *parent) const;
  void backgroundChanged();
  void repaintWithToolbars();
  const QPixmap &backgroundTile() const;

  bool allowDrag_ = true;
  TBitmap background_;
  bool backgroundOnToolbars_ = true;
  bool backgroundTransparent_ = false;
  // The background ready for tiling (with the transparent colour replaced);
  // built on first use.
  mutable QPixmap tile_;
  TDockBoundLines boundLines_ = 0;
  TColor color_;
  bool fixAlign_ = false;
  bool limitToOneRow_ = false;
  int position_ = dpTop;
  std::vector<TCustomToolWindow *> windows_;
  std::vector<int> rowSizes_;
  int arrangeDisable_ = 0;
  bool arrangePending_ = false;
  int thickness_ = 0;
  bool inResize_ = false;
};

}  // namespace qm
