#include "platform/ui/FolderChooser.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTreeView>

#include "platform/ui/ClassRegistry.h"
#include "platform/ui/Layout.h"

namespace qm {

QM_REGISTER_CLASS(TFolderChooser);

TFolderChooser::TFolderChooser(QWidget *parent) : QDialog(parent) {
  loadLayout(this, &QDialog::staticMetaObject);
  setFixedSize(size());
  tree_ = layoutChild<QTreeView>(this, QStringLiteral("Tree"));
  path_ = layoutChild<QLineEdit>(this, QStringLiteral("edPath"));
  layoutChild<QLabel>(this, QStringLiteral("lblPath"))->setBuddy(path_);
  model_ = new QFileSystemModel(this);
  model_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
  model_->setRootPath(QDir::rootPath());
  tree_->setModel(model_);
  for (int column = 1; column < model_->columnCount(); ++column) tree_->hideColumn(column);
  tree_->header()->hide();
  // Only the user's picks fill the field: the model also moves the current
  // index while it loads, which must not replace a typed folder.
  connect(tree_, &QTreeView::clicked, this, [this] { treeSelected(); });
  connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
    if (tree_->hasFocus()) treeSelected();
  });
}

void TFolderChooser::setup(const QString &text, const QString &folder) {
  layoutChild<QLabel>(this, QStringLiteral("lblText"))->setText(text);
  path_->setText(folder);
  QString existing = folder.isEmpty() ? QDir::homePath() : QFileInfo(folder).absoluteFilePath();
  while (!QFileInfo(existing).isDir() && existing != QDir::rootPath())
    existing = QFileInfo(existing).absolutePath();
  const QModelIndex index = model_->index(existing);
  if (!index.isValid()) return;
  tree_->setCurrentIndex(index);
  tree_->scrollTo(index);
  path_->setText(folder);  // selecting in the tree must not replace a folder still to be made
}

void TFolderChooser::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  if (centred_) return;
  centred_ = true;
  if (const QScreen *screen = this->screen()) {
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }
}

QString TFolderChooser::folder() const {
  const QString text = path_->text().trimmed();
  return text.isEmpty() ? text : QDir::cleanPath(text);
}

void TFolderChooser::treeSelected() {
  const QModelIndex index = tree_->currentIndex();
  if (index.isValid()) path_->setText(QDir::toNativeSeparators(model_->filePath(index)));
}

std::optional<QString> TFolderChooser::choose(const QString &caption, const QString &initial,
                                              QWidget *parent) {
  TFolderChooser dialog(parent);
  dialog.setup(caption, initial);
  if (dialog.exec() != QDialog::Accepted || dialog.folder().isEmpty()) return std::nullopt;
  return dialog.folder();
}

}  // namespace qm
