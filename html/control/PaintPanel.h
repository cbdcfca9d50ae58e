#pragma once
// TPaintPanel: the drawing surface of THtmlControl. It paints through the
// control and hands it its mouse events; the form widgets of the document
// are its children.
#include <QWidget>

namespace qm {

class THtmlControl;

class TPaintPanel : public QWidget {
  Q_OBJECT
 public:
  TPaintPanel(THtmlControl &control, QWidget *parent);

 protected:
  void paintEvent(QPaintEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void mouseDoubleClickEvent(QMouseEvent *event) override;
  void wheelEvent(QWheelEvent *event) override;

 private:
  THtmlControl &control_;
};

}  // namespace qm
