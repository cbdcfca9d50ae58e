#include "platform/ui/FolderChooser.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QTreeView>

#include "platform/ui/Application.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/FolderUtils.h"
#include "platform/ui/Layout.h"

namespace qm {

QM_REGISTER_CLASS(TFolderChooser);

TFolderChooser::TFolderChooser(QWidget *parent) : QDialog(parent) {
  loadLayout(this, &QDialog::staticMetaObject);
  tree_ = layoutChild<QTreeView>(this, QStringLiteral("Tree"));
  path_ = layoutChild<QLineEdit>(this, QStringLiteral("edPath"));
  ok_ = layoutChild<QPushButton>(this, QStringLiteral("btnOK"));
  layoutChild<QLabel>(this, QStringLiteral("lblPath"))->setBuddy(path_);
  model_ = new QFileSystemModel(this);
  model_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
  model_->setRootPath(QDir::rootPath());
  tree_->setModel(model_);
  for (int column = 1; column < model_->columnCount(); ++column) tree_->hideColumn(column);
  tree_->header()->hide();
  // Only the user's picks fill the field: the model also moves the current
  // index while it loads, which must not replace a typed folder.
  // The tree fills in and sorts itself while it is shown: until the user
  // moves in it, the current folder is brought into view again each time.
  const auto keepCurrentInView = [this] {
    if (followCurrent_ && tree_->currentIndex().isValid())
      QTimer::singleShot(0, tree_, [this] {
        if (followCurrent_) tree_->scrollTo(tree_->currentIndex());
      });
  };
  connect(model_, &QFileSystemModel::directoryLoaded, this, keepCurrentInView);
  connect(model_, &QFileSystemModel::layoutChanged, this, keepCurrentInView);
  connect(tree_, &QTreeView::pressed, this, [this] { followCurrent_ = false; });
  connect(tree_->verticalScrollBar(), &QScrollBar::actionTriggered, this, [this] { followCurrent_ = false; });
  connect(tree_, &QTreeView::clicked, this, [this] {
    if (!browsing_) treeSelected();
  });
  connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
    if (browsing_) browseSelected();
    else if (tree_->hasFocus()) treeSelected();
  });
}

void TFolderChooser::setupBrowse(const FolderBrowseOptions &options) {
  browsing_ = true;
  browse_ = options;
  layoutChild<QLabel>(this, QStringLiteral("lblText"))->setText(options.text);
  layoutChild<QLabel>(this, QStringLiteral("lblPath"))->hide();
  path_->hide();
  // The tree takes the path field's room.
  QRect tree = tree_->geometry();
  tree.setBottom(path_->geometry().bottom());
  tree_->setGeometry(tree);
  if (QDir(options.root) != QDir::root()) {
    model_->setRootPath(options.root);
    tree_->setRootIndex(model_->index(options.root));
  }
  ok_->setEnabled(false);
}

void TFolderChooser::browserUp() {
  // As the system's browser: the start folder is selected when it exists,
  // a help button joins OK and Cancel for a help context, and then the
  // owner hears that the browser is up.
  if (folderExists(browse_.folder)) {
    const QModelIndex index = model_->index(QFileInfo(browse_.folder).absoluteFilePath());
    if (index.isValid()) {
      tree_->setCurrentIndex(index);
      tree_->scrollTo(index);
    }
  }
  if (!tree_->currentIndex().isValid()) browseSelected();
  if (browse_.helpContext != 0) {
    auto *help = new QPushButton(QStringLiteral("&Help"), this);  // owned by the dialog
    help->setObjectName(QStringLiteral("btnHelp"));
    help->setGeometry(12, ok_->y(), ok_->width(), ok_->height());
    help->setAutoDefault(false);
    const int context = browse_.helpContext;
    connect(help, &QPushButton::clicked, this, [context] { showHelpContext(context); });
    help->show();
  }
  if (browse_.onInitialized) browse_.onInitialized();
}

void TFolderChooser::browseSelected() {
  const QModelIndex index = tree_->currentIndex();
  selection_ = index.isValid() ? model_->filePath(index) : QString();
  ok_->setEnabled(folderExists(selection_));
  if (browse_.onSelChanged) browse_.onSelChanged(selection_);
}

void TFolderChooser::setup(const QString &text, const QString &folder) {
  layoutChild<QLabel>(this, QStringLiteral("lblText"))->setText(text);
  path_->setText(folder);
  QString existing = folder.isEmpty() ? QDir::homePath() : QFileInfo(folder).absoluteFilePath();
  while (!QFileInfo(existing).isDir() && existing != QDir::rootPath()) existing = QFileInfo(existing).absolutePath();
  const QModelIndex index = model_->index(existing);
  if (!index.isValid()) return;
  tree_->setCurrentIndex(index);
  tree_->scrollTo(index);
  path_->setText(folder);  // selecting in the tree must not replace a folder still to be made
}

void TFolderChooser::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  if (shown_) return;
  shown_ = true;
  const QScreen *screen = this->screen();
  if (screen && (!browsing_ || browse_.centred)) {
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }
  if (browsing_) browserUp();
}

QString TFolderChooser::folder() const {
  const QString text = path_->text().trimmed();
  return text.isEmpty() ? text : QDir::cleanPath(text);
}

void TFolderChooser::treeSelected() {
  const QModelIndex index = tree_->currentIndex();
  if (index.isValid()) path_->setText(QDir::toNativeSeparators(model_->filePath(index)));
}

std::optional<QString> TFolderChooser::browse(const FolderBrowseOptions &options) {
  TFolderChooser dialog(options.parent);
  dialog.setupBrowse(options);
  if (dialog.exec() != QDialog::Accepted || !folderExists(dialog.selectionName())) return std::nullopt;
  return dialog.selectionName();
}

std::optional<QString> TFolderChooser::choose(const QString &caption, const QString &initial, QWidget *parent) {
  TFolderChooser dialog(parent);
  dialog.setup(caption, initial);
  if (dialog.exec() != QDialog::Accepted || dialog.folder().isEmpty()) return std::nullopt;
  return dialog.folder();
}

}  // namespace qm
