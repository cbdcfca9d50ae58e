#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include "platform/ui/FolderChooser.h"
#include "platform/ui/Layout.h"
#include "support/LayoutCheck.h"
#include "support/QtPrinters.h"

namespace qm {
namespace {

// Types `path` into the running chooser and clicks `button`.
void answerChooser(const QString &path, const QString &button) {
  QTimer::singleShot(0, [=] {
    auto *dialog = qobject_cast<TFolderChooser *>(QApplication::activeModalWidget());
    if (!dialog) {
      ADD_FAILURE() << "the folder chooser is not up";
      return;
    }
    layoutChild<QLineEdit>(dialog, QStringLiteral("edPath"))->setText(path);
    layoutChild<QPushButton>(dialog, button)->click();
  });
}

TEST(FolderChooser, AcceptsAFolderThatDoesNotExistYet) {
  QTemporaryDir dir;
  const QString wanted = dir.path() + QStringLiteral("/site/images");
  answerChooser(wanted, QStringLiteral("btnOK"));
  EXPECT_EQ(TFolderChooser::choose(QStringLiteral("Publish to"), dir.path(), nullptr), wanted);
  EXPECT_FALSE(QDir(wanted).exists());  // creating it is the caller's decision
}

TEST(FolderChooser, CancelAndAnEmptyFieldChooseNothing) {
  QTemporaryDir dir;
  answerChooser(dir.path(), QStringLiteral("btnCancel"));
  EXPECT_EQ(TFolderChooser::choose(QString(), dir.path(), nullptr), std::nullopt);
  answerChooser(QStringLiteral("  "), QStringLiteral("btnOK"));
  EXPECT_EQ(TFolderChooser::choose(QString(), dir.path(), nullptr), std::nullopt);
}

TEST(FolderChooser, StartsOnTheNearestExistingFolderAndKeepsTheTypedPath) {
  QTemporaryDir dir;
  ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("a/b")));
  TFolderChooser chooser;
  const QString missing = dir.path() + QStringLiteral("/a/b/c/d");
  chooser.setup(QStringLiteral("Pick one"), missing);
  EXPECT_EQ(chooser.folder(), missing);
  auto *tree = layoutChild<QTreeView>(&chooser, QStringLiteral("Tree"));
  auto *model = qobject_cast<QFileSystemModel *>(tree->model());
  ASSERT_TRUE(model);
  EXPECT_EQ(model->filePath(tree->currentIndex()), dir.path() + QStringLiteral("/a/b"));
  // Picking a folder in the tree puts it in the field.
  const QModelIndex a = model->index(dir.path() + QStringLiteral("/a"));
  tree->setCurrentIndex(a);
  EXPECT_EQ(chooser.folder(), missing) << "only the user's pick replaces the typed folder";
  emit tree->clicked(a);
  EXPECT_EQ(chooser.folder(), dir.path() + QStringLiteral("/a"));
}

TEST(FolderChooser, ARelativeFolderStartsFromTheWorkingFolder) {
  QTemporaryDir dir;
  const QString saved = QDir::currentPath();
  QDir::setCurrent(dir.path());
  TFolderChooser chooser;
  chooser.setup(QString(), QStringLiteral("site/"));
  auto *tree = layoutChild<QTreeView>(&chooser, QStringLiteral("Tree"));
  auto *model = qobject_cast<QFileSystemModel *>(tree->model());
  EXPECT_EQ(model->filePath(tree->currentIndex()), QDir(dir.path()).canonicalPath());
  EXPECT_EQ(chooser.folder(), QStringLiteral("site"));
  QDir::setCurrent(saved);
}

TEST(FolderChooser, ControlsFitAndDoNotOverlap) {
  TFolderChooser chooser;
  chooser.setup(QStringLiteral("Select a folder for the published site"), QDir::homePath());
  EXPECT_TRUE(test::layoutProblems(&chooser).empty());
}

}  // namespace
}  // namespace qm
