/*
 * Builds the clip-art dialog in two steps, construction and then build, so the layout's children
 * are found before any drawing. ButtonClipArt starts the background and preview from the button's
 * picture, loads the first listed file and runs the dialog. Choosing a file makes it the
 * background. Each caption or style change copies the background into the preview and draws the
 * caption centred over it in the chooser's font. built_ keeps DrawPreview idle until build has
 * finished.
 */
#include "app/dialogs/ClipArtDialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>

#include "app/core/model/QmButton.h"
#include "app/core/styles/StyleChange.h"
#include "platform/text/Ansi.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/ErrorHandler.h"
#include "platform/io/FileSearch.h"
#include "platform/picture/Jpeg.h"
#include "platform/ui/Layout.h"
#include "platform/picture/PictureText.h"
#include "platform/base/ProgramFolder.h"
#include "widgets/KitGraphics.h"

namespace qm {

QM_REGISTER_FACTORY("TfrmBClipArt", [](QObject *owner) -> QObject * {
  return TfrmBClipArt::create(qobject_cast<QWidget *>(owner)).release();
});

TfrmBClipArt::TfrmBClipArt(QWidget *parent) : QDialog(parent) {}

std::unique_ptr<TfrmBClipArt> TfrmBClipArt::create(QWidget *parent) {
  std::unique_ptr<TfrmBClipArt> dlg(new TfrmBClipArt(parent));
  dlg->build();
  return dlg;
}

QString TfrmBClipArt::clipArtFolder() { return programFolder() + QStringLiteral("CLIPART/BUTTONS/"); }

void TfrmBClipArt::build() {
  loadLayout(this, &QDialog::staticMetaObject);
  CenterWindowWhenShown(this);
  lbClipArt_ = layoutChild<QListWidget>(this, "lbClipArt");
  edCaption_ = layoutChild<QLineEdit>(this, "edCaption");
  styleChange_ = layoutChild<TStyleChange>(this, "StyleChange");
  previewLabel_ = findChild<QLabel *>(QStringLiteral("Preview"));
  // Preview is looked up with findChild, which gives null rather than raising, so its absence is
  // raised here.
  if (!previewLabel_) throw Exception(QStringLiteral("The clip-art dialog's layout is incomplete."));
  auto *ok = layoutChild<QPushButton>(this, "Button1");
  auto *cancel = layoutChild<QPushButton>(this, "Button2");
  setTabOrder(ok, cancel);
  setTabOrder(cancel, edCaption_);
  setTabOrder(edCaption_, lbClipArt_);
  setTabOrder(lbClipArt_, styleChange_);
  FillClipArtList();
  built_ = true;
}

void TfrmBClipArt::FillClipArtList() {
  // The blocker stops clearing the list and selecting the first row from emitting list signals, so
  // no file is loaded yet.
  const QSignalBlocker quiet(lbClipArt_);
  lbClipArt_->clear();
  lbClipArt_->addItems(listFiles(clipArtFolder()));
  if (lbClipArt_->count() > 0) lbClipArt_->setCurrentRow(0);
}

void TfrmBClipArt::setPicture(const TBitmap &picture) {
  background_ = picture;
  preview_ = picture;
  showPreview();
}

void TfrmBClipArt::lbClipArtClick() {
  const int row = lbClipArt_->currentRow();
  // currentRow is -1 when the list is empty or nothing is selected.
  if (row < 0) return;
  TJPEGImage jpeg;
  jpeg.loadFromFile(clipArtFolder() + lbClipArt_->item(row)->text());
  // The background changes only after the JPEG has loaded, so a failed load keeps the old one.
  background_ = jpeg.bitmap();
  preview_ = background_;
  DrawPreview();
}

void TfrmBClipArt::DrawPreview() {
  if (!built_) return;
  // Every drawing starts again from the clean background.
  preview_ = background_;
  const TextRect whole{0, 0, preview_.width(), preview_.height()};
  drawText(preview_, styleChange_->StyleFont(), whole, toAnsi(edCaption_->text()), HAlign::Center, VAlign::Center);
  showPreview();
}

void TfrmBClipArt::showPreview() {
  // An empty bitmap clears the label.
  previewLabel_->setPixmap(preview_.isEmpty() ? QPixmap() : QPixmap::fromImage(preview_.image()));
}

void TfrmBClipArt::edCaptionChange() { DrawPreview(); }
void TfrmBClipArt::StyleChangeChange() { DrawPreview(); }

bool ButtonClipArt(TqmButton &button) {
  const std::unique_ptr<TfrmBClipArt> dlg = TfrmBClipArt::create(nullptr);
  dlg->setPicture(button.Bitmap);
  // A first file that is not a JPEG is reported; the dialog still opens.
  guarded([&] { dlg->lbClipArtClick(); });
  if (dlg->exec() != QDialog::Accepted) return false;
  // The preview holds the caption drawn last, and the button receives that picture rather than the
  // background.
  button.setBitmap(dlg->preview());
  button.Style = dlg->styleChange()->Current;
  return true;
}

}  // namespace qm
