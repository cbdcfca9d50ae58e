#include "app/core/styles/StyleEditorDialog.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>

#include "platform/text/Ansi.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/ErrorHandler.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Seams.h"
#include "widgets/KitGraphics.h"

namespace qm {

namespace {

// The list keeps each row's stored name, so rows find their style by name
// whatever order the texts would sort in.
constexpr int kNameRole = Qt::UserRole;

std::string rowName(const QListWidgetItem *item) { return item->data(kNameRole).toByteArray().toStdString(); }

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
  CenterWindowWhenShown(this);
  lbStyles_ = layoutChild<QListWidget>(this, "lbStyles");
  previewPanel_ = layoutChild<QLabel>(this, "Preview");
  edName_ = layoutChild<QLineEdit>(this, "edName");
  stlNormal_ = layoutChild<TStyles>(this, "stlNormal");
  controls_.attach(this);
  layoutChild<QPushButton>(this, "btnOk")->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
  layoutChild<QPushButton>(this, "btnCancel")->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
  previewPanel_->setBackgroundRole(QPalette::Base);
  // A plain frame would take the text's colour: the single border is drawn
  // in the window frame's colour instead. A style sheet fills no background
  // of its own, so the window colour is named there too.
  const QPalette &pal = previewPanel_->palette();
  previewPanel_->setStyleSheet(QStringLiteral("QLabel { border: 1px solid %1; background: %2 }")
                                   .arg(widgetColor(systemColor(kColorWindowFrame), pal).name(),
                                        widgetColor(systemColor(kColorWindow), pal).name()));

  // The preview starts in the dialog's own font.
  preview_.name = kDialogFontName;
  preview_.size = kDialogFontPoints;
  preview_.color = systemColor(kColorWindowText);
  showPreview();

  const char *order[] = {"lbStyles", "btnAdd",    "btnChange", "btnDelete", "btnColor",
                         "btnOk",    "btnCancel", "cbFName",   "edName",    "cbFSize"};
  QWidget *prev = nullptr;
  for (const char *name : order) {
    auto *w = layoutChild<QWidget>(this, QString::fromLatin1(name));
    if (prev) setTabOrder(prev, w);
    prev = w;
  }
}

void TfrmStyleEditor::LoadStyles(const QString &fileName) {
  stlNormal_->loadFromFile(fileName);
  fillList();
}

void TfrmStyleEditor::SaveStyles(const QString &fileName) { stlNormal_->saveToFile(fileName); }

void TfrmStyleEditor::fillList() {
  const QSignalBlocker block(lbStyles_);
  lbStyles_->clear();
  for (const std::string &name : stlNormal_->names()) {
    auto *item = new QListWidgetItem(fromAnsi(name), lbStyles_);
    item->setData(kNameRole, QByteArray::fromStdString(name));
  }
  lbStyles_->setCurrentRow(-1);
}

void TfrmStyleEditor::showPreview() {
  QFont font = pictureFont(preview_);
  previewPanel_->setFont(font);
  QPalette pal = previewPanel_->palette();
  // A system colour comes from the untouched palette: the preview's own
  // already holds the last style's colour as its text colour.
  const QColor colour = widgetColor(preview_.color, QApplication::palette(previewPanel_));
  pal.setColor(QPalette::WindowText, colour);
  pal.setColor(QPalette::Text, colour);
  previewPanel_->setPalette(pal);
}

TColor TfrmStyleEditor::swatchColor() const { return controls_.swatchColor(); }

void TfrmStyleEditor::lbStylesClick() {
  const QListWidgetItem *item = lbStyles_->currentItem();
  if (!item || !item->isSelected()) return;
  const int index = stlNormal_->indexOf(rowName(item));
  if (index < 0) return;
  const StyleRecord style = stlNormal_->getStyle(index);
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
  controls_.show(style);
}

void TfrmStyleEditor::cbFNameChange() {
  preview_.name = toAnsi(controls_.fontName());
  showPreview();
}

void TfrmStyleEditor::cbFSizeChange() {
  preview_.size = controls_.size();
  showPreview();
}

void TfrmStyleEditor::btnBoldClick() {
  preview_.bold = controls_.bold();
  showPreview();
}

void TfrmStyleEditor::btnItalicClick() {
  preview_.italic = controls_.italic();
  showPreview();
}

void TfrmStyleEditor::btnUnderClick() {
  preview_.underline = controls_.underline();
  showPreview();
}

void TfrmStyleEditor::btnColorClick() {
  if (const auto c = seams().chooseColor(preview_.color, this)) {
    preview_.color = *c;
    showPreview();
  }
}

void TfrmStyleEditor::SpectrMouseMove(TColor color) { controls_.setSwatchColor(color); }

void TfrmStyleEditor::SpectrMouseUp(TColor color) {
  preview_.color = color;
  showPreview();
}

bool TfrmStyleEditor::addFromControls(int32_t size) {
  return stlNormal_->add(toAnsi(edName_->text()), toAnsi(controls_.fontName()), size, preview_.color, controls_.bold(),
                         controls_.italic(), controls_.underline());
}

void TfrmStyleEditor::btnAddClick() {
  if (edName_->text().isEmpty()) return showErrorBox(QStringLiteral("Your should enter a name."));
  const int32_t size = controls_.size();
  if (addFromControls(size)) fillList();
  else showErrorBox(QStringLiteral("This style already exist."));
}

void TfrmStyleEditor::btnChangeClick() {
  if (edName_->text().isEmpty()) return showErrorBox(QStringLiteral("Your should enter a name."));
  // The size is checked before the old style goes, so a bad size loses
  // nothing.
  const int32_t size = controls_.size();
  stlNormal_->deleteStyle(toAnsi(edName_->text()));
  addFromControls(size);
  fillList();
}

void TfrmStyleEditor::btnDeleteClick() {
  const QListWidgetItem *item = lbStyles_->currentItem();
  if (!item || !item->isSelected()) return;
  stlNormal_->deleteStyle(rowName(item));
  fillList();
}

}  // namespace qm
