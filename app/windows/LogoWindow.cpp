/*
 * Builds the splash window from its layout on a fixed background colour, fixes it at its layout
 * size and centres it on the primary screen; setStatus then updates its one label and forces a
 * paint.
 */
#include "app/windows/LogoWindow.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

#include "platform/ui/ClassRegistry.h"
#include "platform/ui/Layout.h"

namespace qm {

QM_REGISTER_CLASS(TfrmLogo);

TfrmLogo::TfrmLogo(QWidget *parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint), lbStatus_(nullptr) {
  loadLayout(this, &QWidget::staticMetaObject);
  lbStatus_ = layoutChild<QLabel>(this, QStringLiteral("lbStatus"));
  QPalette p = palette();
  p.setColor(QPalette::Window, QColor(0x00, 0x00, 0x80));
  setPalette(p);
  setAutoFillBackground(true);
  // The status text keeps the ordinary window-text colour on the picture.
  lbStatus_->setPalette(QGuiApplication::palette());
  // Fixing the size before centring keeps the window at the size the layout gave it, which the
  // centring below uses.
  setFixedSize(size());
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  move(screen.x() + (screen.width() - width()) / 2, screen.y() + (screen.height() - height()) / 2);
}

QString TfrmLogo::status() const { return lbStatus_->text(); }

void TfrmLogo::setStatus(const QString &text) {
  lbStatus_->setText(text);
  Repaint();
}

void TfrmLogo::Repaint() {
  repaint();
  // Pending paint events are handled now while keys and clicks wait in the queue, so the window
  // updates during busy start-up work.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace qm
