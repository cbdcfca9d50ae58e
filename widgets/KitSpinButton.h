#pragma once
// A square button split along its diagonal: the upper half steps up, the
// lower half steps down; held, it repeats after 400 ms every 100 ms.
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <array>
#include <memory>

class QTimer;
class QToolButton;

namespace qm {

class TKitSpinButton : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QPixmap UpGlyph READ upGlyphPixmap WRITE setUpGlyphPixmap)
  Q_PROPERTY(QPixmap DownGlyph READ downGlyphPixmap WRITE setDownGlyphPixmap)

 public:
  enum TSpinButtonState { sbNotDown, sbTopDown, sbBottomDown };

  // True for a point of the lower half: y > h - (h / w) x.
  static bool InLowerHalf(QPoint p, QSize size);
  // The picture of the whole button with a half pressed (or none).
  QImage DrawImage(QSize size, TSpinButtonState state) const;

  explicit TKitSpinButton(QWidget *parent = nullptr);
  ~TKitSpinButton() override;

  // A null glyph restores the default ("KITSPINUP", "KITSPINDOWN").
  void setUpGlyph(const QImage &glyph);
  void setDownGlyph(const QImage &glyph);
  QPixmap upGlyphPixmap() const { return QPixmap::fromImage(upGlyph_); }
  void setUpGlyphPixmap(const QPixmap &p) { setUpGlyph(p.toImage()); }
  QPixmap downGlyphPixmap() const { return QPixmap::fromImage(downGlyph_); }
  void setDownGlyphPixmap(const QPixmap &p) { setDownGlyph(p.toImage()); }
  // The control that takes the focus when the button is pressed.
  void setFocusControl(QWidget *control) { focusControl_ = control; }
  TSpinButtonState pressedState() const { return down_; }

  QSize sizeHint() const override { return QSize(20, 20); }

 signals:
  void topClick();
  void bottomClick();

 protected:
  void paintEvent(QPaintEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void changeEvent(QEvent *event) override;

 private:
  void fire(TSpinButtonState half);
  void tick();

  QImage upGlyph_, downGlyph_;
  TSpinButtonState down_ = sbNotDown;
  TSpinButtonState lastDown_ = sbNotDown;  // the half pressed at the press
  bool tracking_ = false;
  bool leftDown_ = false;
  bool invalid_ = true;
  std::array<QImage, 3> images_;
  std::unique_ptr<QTimer> repeat_;  // a child named "RepeatTimer"
  QPointer<QWidget> focusControl_;
};

// The system's up-down control: two arrows, one step per press.
class TKitUpDown : public QWidget {
  Q_OBJECT
 public:
  explicit TKitUpDown(QWidget *parent = nullptr);

 signals:
  void click(bool up);

 protected:
  void resizeEvent(QResizeEvent *event) override;

 private:
  QToolButton *up_;  // children of this control
  QToolButton *down_;
};

}  // namespace qm
