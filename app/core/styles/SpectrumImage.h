#pragma once
// The colour strip of the style controls: hues from left to right, lighter
// toward the top and darker toward the bottom. Moving the mouse over it
// reports the colour under the mouse; releasing a button over it picks that
// colour. Points outside the picture report nothing.
#include <QImage>
#include <QWidget>
#include <optional>

#include "platform/picture/Color.h"

namespace qm {

// The 198 x 15 picture, 24 bits per pixel, made once and shared.
const QImage &spectrumPicture();

class SpectrumImage : public QWidget {
  Q_OBJECT
 public:
  explicit SpectrumImage(QWidget *parent = nullptr);

  // The picture's colour at `pos`, when it lies on both the picture and the
  // widget.
  std::optional<TColor> colorAt(QPoint pos) const;

  QSize sizeHint() const override { return spectrumPicture().size(); }

 signals:
  void colorHovered(qm::TColor color);
  void colorPicked(qm::TColor color);

 protected:
  void paintEvent(QPaintEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
};

}  // namespace qm
