#pragma once
// The outline shown while a tool window is dragged or resized: a frameless
// top-level window above everything, shaped to a frame of the given
// thickness and filled with a checkerboard, so that it shows under any window
// manager without drawing on the desktop.
#include <QWidget>

namespace qm {

class TDragOutline : public QWidget {
  Q_OBJECT
 public:
  TDragOutline();

  // Shows the outline over `screenRect` (screen pixels), `thickness` pixels
  // wide; an unchanged outline is left alone.
  void showAt(const QRect &screenRect, int thickness);
  int thickness() const { return thickness_; }

 protected:
  void paintEvent(QPaintEvent *event) override;

 private:
  int thickness_ = 0;
};

}  // namespace qm
