#include "app/core/styles/StyleEditorDialog.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolButton>

#include "app/core/containers/Box.h"
#include "app/core/styles/SpectrumImage.h"
#include "app/core/styles/StyleControls.h"
#include "platform/Ansi.h"
#include "platform/ClassRegistry.h"
#include "platform/Convert.h"
#include "platform/ErrorHandler.h"
#include "platform/Layout.h"
#include "platform/ScreenCursors.h"
#include "platform/Seams.h"
#include "widgets/FontComboBox.h"
#include "widgets/KitGraphics.h"

namespace qm {

namespace {

// The list keeps each row's stored name, so rows find their style by name
// whatever order the texts would sort in.
constexpr int kNameRole = Qt::UserRole;

std::string rowName(const QListWidgetItem *item) {
  return item->data(kNameRole).toByteArray().toStdString();
}

}  // namespace

QM_REGISTER_FACTORY("TfrmStyleEditor", [](QObject *owner) -> QObject * {
  return TfrmStyleEditor::create(qobject_cast<QWidget *>(owner)).release();
});

TfrmStyleEditor::TfrmStyleEditor(QWidget *parent) : QDialog(parent) {}

std::unique_ptr<TfrmStyleEditor> TfrmStyleEditor::create(QWidget *parent) {
  std::unique_ptr<TfrmStyleEditor> dlg(new TfrmStyleEditor(parent));
  dlg->build();
  return dlg;
}

void TfrmStyleEditor::build() {
  loadLayout(this, &QDialog::staticMetaObject);
  lbStyles_ = layoutChild<QListWidget>(this, "lbStyles");
  previewPanel_ = layoutChild<QLabel>(this, "Preview");
  edName_ = layoutChild<QLineEdit>(this, "edName");
  cbFName_ = layoutChild<TFontComboBox>(this, "cbFName");
  cbFSize_ = layoutChild<QComboBox>(this, "cbFSize");
  btnBold_ = layoutChild<QToolButton>(this, "btnBold");
  btnItalic_ = layoutChild<QToolButton>(this, "btnItalic");
  btnUnder_ = layoutChild<QToolButton>(this, "btnUnder");
  plColor_ = layoutChild<TBox>(this, "plColor");
  layoutChild<SpectrumImage>(this, "Spectr")->setCursor(screenCursor(11));
  styleToggleGlyphs(btnBold_, btnItalic_, btnUnder_);
  layoutChild<QPushButton>(this, "btnOk")->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
  layoutChild<QPushButton>(this, "btnCancel")
      ->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
  setFixedSize(size());
  previewPanel_->setBackgroundRole(QPalette::Base);

  // The preview starts in the dialog's own font.
  preview_.name = kDialogFontName;
  preview_.size = kDialogFontPoints;
  preview_.color = systemColor(kColorWindowText);
  showPreview();

  const char *order[] = {"lbStyles", "btnAdd", "btnChange", "btnDelete", "btnColor",
                         "btnOk",    "btnCancel", "cbFName", "edName", "cbFSize"};
  QWidget *prev = nullptr;
  for (const char *name : order) {
    auto *w = layoutChild<QWidget>(this, QString::fromLatin1(name));
    if (prev) setTabOrder(prev, w);
    prev = w;
  }
}

void TfrmStyleEditor::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  if (centred_) return;
  centred_ = true;
  CenterWindowOnScreen(this);
}

void TfrmStyleEditor::LoadStyles(const QString &fileName) {
  stlNormal_.loadFromFile(fileName);
  fillList();
}

void TfrmStyleEditor::SaveStyles(const QString &fileName) { stlNormal_.saveToFile(fileName); }

void TfrmStyleEditor::fillList() {
  const QSignalBlocker block(lbStyles_);
  lbStyles_->clear();
  for (const std::string &name : stlNormal_.names()) {
    auto *item = new QListWidgetItem(fromAnsi(name), lbStyles_);
    item->setData(kNameRole, QByteArray::fromStdString(name));
  }
  lbStyles_->setCurrentRow(-1);
}

void TfrmStyleEditor::showPreview() {
  QFont font = pictureFont(preview_);
  previewPanel_->setFont(font);
  QPalette pal = previewPanel_->palette();
  pal.setColor(QPalette::WindowText, widgetColor(preview_.color, pal));
  previewPanel_->setPalette(pal);
}

TColor TfrmStyleEditor::swatchColor() const { return plColor_->color(); }

void TfrmStyleEditor::lbStylesClick() {
  const QListWidgetItem *item = lbStyles_->currentItem();
  if (!item || !item->isSelected()) return;
  const int index = stlNormal_.indexOf(rowName(item));
  if (index < 0) return;
  const StyleRecord style = stlNormal_.getStyle(index);
  preview_.name = style.fontName();
  preview_.size = style.size();
  preview_.color = style.color();
  preview_.bold = style.bold();
  preview_.italic = style.italic();
  preview_.underline = style.underline();
  showPreview();
  edName_->setText(fromAnsi(style.name()));
  // A font the box does not offer leaves it empty, and its change handler
  // then empties the preview's font name too.
  cbFName_->WriteFontName(fromAnsi(style.fontName()));
  {
    const QSignalBlocker block(cbFSize_);
    cbFSize_->setEditText(QString::number(style.size()));
  }
  btnBold_->setChecked(style.bold());
  btnItalic_->setChecked(style.italic());
  btnUnder_->setChecked(style.underline());
}

void TfrmStyleEditor::cbFNameChange() {
  preview_.name = toAnsi(cbFName_->ReadFontName());
  showPreview();
}

void TfrmStyleEditor::cbFSizeChange() {
  preview_.size = strToInt(cbFSize_->currentText());
  showPreview();
}

void TfrmStyleEditor::btnBoldClick() {
  preview_.bold = btnBold_->isChecked();
  showPreview();
}

void TfrmStyleEditor::btnItalicClick() {
  preview_.italic = btnItalic_->isChecked();
  showPreview();
}

void TfrmStyleEditor::btnUnderClick() {
  preview_.underline = btnUnder_->isChecked();
  showPreview();
}

void TfrmStyleEditor::btnColorClick() {
  if (const auto c = seams().chooseColor(preview_.color, this)) {
    preview_.color = *c;
    showPreview();
  }
}

void TfrmStyleEditor::SpectrMouseMove(TColor color) { plColor_->setColor(color); }

void TfrmStyleEditor::SpectrMouseUp(TColor color) {
  preview_.color = color;
  showPreview();
}

bool TfrmStyleEditor::addFromControls(int32_t size) {
  return stlNormal_.add(toAnsi(edName_->text()), toAnsi(cbFName_->ReadFontName()), size,
                        preview_.color, btnBold_->isChecked(), btnItalic_->isChecked(),
                        btnUnder_->isChecked());
}

void TfrmStyleEditor::btnAddClick() {
  if (edName_->text().isEmpty()) return showErrorBox(QStringLiteral("Your should enter a name."));
  const int32_t size = strToInt(cbFSize_->currentText());
  if (addFromControls(size)) fillList();
  else showErrorBox(QStringLiteral("This style already exist."));
}

void TfrmStyleEditor::btnChangeClick() {
  if (edName_->text().isEmpty()) return showErrorBox(QStringLiteral("Your should enter a name."));
  // The size is checked before the old style goes, so a bad size loses
  // nothing.
  const int32_t size = strToInt(cbFSize_->currentText());
  stlNormal_.deleteStyle(toAnsi(edName_->text()));
  addFromControls(size);
  fillList();
}

void TfrmStyleEditor::btnDeleteClick() {
  const QListWidgetItem *item = lbStyles_->currentItem();
  if (!item || !item->isSelected()) return;
  stlNormal_.deleteStyle(rowName(item));
  fillList();
}

}  // namespace qm
