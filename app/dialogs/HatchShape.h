#pragma once
// A shape that fills itself with a black forward-diagonal hatch on white and
// has no outline, so uncovered or transparent parts of a picture above it
// show the hatch.
#include <QWidget>

namespace qm {

class THatchShape : public QWidget {
  Q_OBJECT
 public:
  explicit THatchShape(QWidget *parent = nullptr);

 protected:
  void paintEvent(QPaintEvent *event) override;
};

}  // namespace qm
