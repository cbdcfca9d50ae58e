/*
 * Shows the about box from its layout, with link labels that open the maker's home page and mail
 * address and change colour under the mouse. An event filter on the whole application passes each
 * key press meant for the box to FormKeyPress. FormKeyPress steps keyIndex_ through the access
 * word and, at its end, shows and starts the secret panel. FormCreate sets the icon and puts the
 * panel and keyIndex_ in their starting state, so the constructor calls it only after the children
 * are found.
 */
#include "app/dialogs/AboutBox.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>

#include "platform/ui/ClassRegistry.h"
#include "platform/picture/Color.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Seams.h"
#include "widgets/KitGraphics.h"
#include "widgets/KitLabel.h"
#include "widgets/SecretPanel.h"

namespace qm {

const char kMakerHomePage[] = "https://www.tolvesen.example/";
const char kMakerMail[] = "quartzmint@tolvesen.example";

namespace {

// Matched from its second character: the key index starts at 1.
constexpr char kAccessWord[5] = {'b', 'r', 'i', 's', 'k'};
// Five letters: starting at 1, four matching keys take keyIndex_ to 5 and show the credits.
constexpr uint8_t kAccessLength = sizeof kAccessWord;

void setFontColor(QWidget *label, TColor color) {
  QPalette p = label->palette();
  // The colour is resolved against the application palette for this label, and only the label's
  // own palette changes.
  p.setColor(QPalette::WindowText, widgetColor(color, QApplication::palette(label)));
  label->setPalette(p);
}

}  // namespace

QM_REGISTER_CLASS(TAboutBox);

TAboutBox::TAboutBox(QWidget *parent) : QDialog(parent) {
  loadLayout(this, &QDialog::staticMetaObject);
  setWindowFlag(Qt::WindowStaysOnTopHint);  // the box stays above the program's windows
  CenterWindowWhenShown(this);
  imIcon_ = layoutChild<QLabel>(this, QStringLiteral("imIcon"));
  secret_ = layoutChild<TSecretPanel>(this, QStringLiteral("Secret"));
  lHome_ = layoutChild<TKitLabel>(this, QStringLiteral("lHome"));
  lEMail_ = layoutChild<TKitLabel>(this, QStringLiteral("lEMail"));
  lHome_->setToolTip(QString::fromLatin1(kMakerHomePage));
  lEMail_->setToolTip(QString::fromLatin1(kMakerMail));
  lHome_->setCursor(Qt::PointingHandCursor);
  lEMail_->setCursor(Qt::PointingHandCursor);
  FormCreate();
  // Key preview: the box sees each key before the control with the focus.
  qApp->installEventFilter(this);
}

void TAboutBox::FormCreate() {
  imIcon_->setPixmap(QApplication::windowIcon().pixmap(imIcon_->size()));
  secret_->hide();
  secret_->setActive(false);
  keyIndex_ = 1;
}

bool TAboutBox::eventFilter(QObject *watched, QEvent *event) {
  // Every branch returns false, so the filter only watches and each key still reaches its control.
  if (event->type() != QEvent::KeyPress) return false;
  // A key press travels up from the focused control to the box; only its
  // first delivery counts.
  QWidget *first = focusWidget();
  if (!first) first = this;
  // The filter sees key presses for every object in the program; this keeps only those sent to the
  // box's focused control, or to the box when nothing has focus.
  if (watched != first || first->window() != this) return false;
  // A key with no text, such as an arrow, matches nothing; text with several characters is matched
  // one character at a time.
  for (const QChar c : static_cast<QKeyEvent *>(event)->text()) FormKeyPress(c);
  return false;
}

void TAboutBox::FormKeyPress(QChar key) {
  // A wrong key neither advances nor resets the index, and once the word is complete, later keys
  // are ignored.
  if (keyIndex_ >= kAccessLength || key != QLatin1Char(kAccessWord[keyIndex_])) return;
  ++keyIndex_;
  if (keyIndex_ == kAccessLength) ShowCredits();
}

void TAboutBox::ShowCredits() {
  secret_->show();
  secret_->raise();
  secret_->setActive(true);
}

void TAboutBox::lbHomePageClick() { seams().shellOpen(QString::fromLatin1(kMakerHomePage)); }

void TAboutBox::lbEMailClick() { seams().shellOpen(QStringLiteral("mailto:") + QString::fromLatin1(kMakerMail)); }

void TAboutBox::lHomeMouseEnter() { setFontColor(lHome_, systemColor(kColorHighlight)); }
void TAboutBox::lHomeMouseLeave() { setFontColor(lHome_, systemColor(kColorWindowText)); }
void TAboutBox::lEMailMouseEnter() { setFontColor(lEMail_, systemColor(kColorHighlight)); }
void TAboutBox::lEMailMouseLeave() { setFontColor(lEMail_, systemColor(kColorWindowText)); }

void ShowAboutBox() {
  // The box has no parent, so the unique pointer deletes it when exec returns.
  const auto box = std::make_unique<TAboutBox>();
  box->exec();
}

}  // namespace qm
