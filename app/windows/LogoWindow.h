#pragma once
// TfrmLogo: the borderless splash window centred on the screen while the
// program starts, with one status line.
#include <QWidget>

class QLabel;

namespace qm {

class TfrmLogo : public QWidget {
  Q_OBJECT
 public:
  explicit TfrmLogo(QWidget *parent = nullptr);

  QString status() const;
  // Writes the status line and repaints at once (no user input is handled).
  void setStatus(const QString &text);
  // Paints the window now, so it shows while the program is busy.
  void Repaint();

 private:
  QLabel *lbStatus_;
};

}  // namespace qm
