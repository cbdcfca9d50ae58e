/*
 * Exercises TFolderChooser in two modes: the chooser, whose static choose returns the typed path
 * or nullopt, and the browser opened by browse with FolderBrowseOptions, which shows no path field
 * and enables OK only on a selected folder. choose and browse both block in a modal loop. Their
 * tests therefore queue a zero-delay timer first. The timer fires inside that loop, finds the
 * active modal widget, drives its controls by object name and closes it with a button click. Other
 * tests build a chooser directly, call setup, and read the tree's QFileSystemModel to see which
 * folder it starts on.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include "platform/base/ProgramFolder.h"
#include "platform/ui/FolderChooser.h"
#include "platform/ui/Layout.h"
#include "support/LayoutCheck.h"
#include "support/QtPrinters.h"
#include "support/ScriptedSeams.h"

namespace qm {
namespace {

// Types `path` into the running chooser and clicks `button`.
void answerChooser(const QString &path, const QString &button) {
  // A zero-delay timer runs only once an event loop spins, which here is the modal loop of the
  // choose call made straight after answerChooser; so each answer must be queued immediately
  // before its own choose.
  QTimer::singleShot(0, [=] {
    auto *dialog = qobject_cast<TFolderChooser *>(QApplication::activeModalWidget());
    if (!dialog) {
      // ADD_FAILURE records the failure without aborting, since a lambda returning void cannot use
      // the fatal ASSERT macros to stop the test.
      ADD_FAILURE() << "the folder chooser is not up";
      return;
    }
    layoutChild<QLineEdit>(dialog, QStringLiteral("edPath"))->setText(path);
    layoutChild<QPushButton>(dialog, button)->click();
  });
}

// The chooser hands back the typed path even though no such folder exists yet.
TEST(FolderChooser, AcceptsAFolderThatDoesNotExistYet) {
  QTemporaryDir dir;
  const QString wanted = dir.path() + QStringLiteral("/site/images");
  answerChooser(wanted, QStringLiteral("btnOK"));
  EXPECT_EQ(TFolderChooser::choose(QStringLiteral("Publish to"), dir.path(), nullptr), wanted);
  EXPECT_FALSE(QDir(wanted).exists());  // creating it is the caller's decision
}

// Both ways of choosing nothing yield nullopt: Cancel, and OK over a field holding only blanks,
// which counts as empty.
TEST(FolderChooser, CancelAndAnEmptyFieldChooseNothing) {
  QTemporaryDir dir;
  answerChooser(dir.path(), QStringLiteral("btnCancel"));
  EXPECT_EQ(TFolderChooser::choose(QString(), dir.path(), nullptr), std::nullopt);
  answerChooser(QStringLiteral("  "), QStringLiteral("btnOK"));
  EXPECT_EQ(TFolderChooser::choose(QString(), dir.path(), nullptr), std::nullopt);
}

// Only a/b exists, so starting from a/b/c/d the tree walks up to a/b while the field keeps the
// full missing path.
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
  // A programmatic change of the current index leaves the field alone; only the clicked signal
  // emitted below copies the pick into it.
  tree->setCurrentIndex(a);
  EXPECT_EQ(chooser.folder(), missing) << "only the user's pick replaces the typed folder";
  emit tree->clicked(a);
  EXPECT_EQ(chooser.folder(), dir.path() + QStringLiteral("/a"));
}

// A relative start is resolved against the working folder; "site" does not exist there, so the
// tree starts on the working folder itself.
TEST(FolderChooser, ARelativeFolderStartsFromTheWorkingFolder) {
  QTemporaryDir dir;
  const QString saved = QDir::currentPath();
  QDir::setCurrent(dir.path());
  TFolderChooser chooser;
  chooser.setup(QString(), QStringLiteral("site/"));
  auto *tree = layoutChild<QTreeView>(&chooser, QStringLiteral("Tree"));
  auto *model = qobject_cast<QFileSystemModel *>(tree->model());
  // The expectation uses the canonical form of the temporary folder, as the path the tree reports
  // on it.
  EXPECT_EQ(model->filePath(tree->currentIndex()), QDir(dir.path()).canonicalPath());
  // folder() drops the trailing separator of the typed "site/".
  EXPECT_EQ(chooser.folder(), QStringLiteral("site"));
  // EXPECT failures do not abort, so this line still runs and the working folder is restored for
  // later tests.
  QDir::setCurrent(saved);
}

// The running browser, or null.
TFolderChooser *runningBrowser() { return qobject_cast<TFolderChooser *>(QApplication::activeModalWidget()); }

TEST(FolderBrowser, StartsOnAnExistingFolderAndTakesOnlyExistingOnes) {
  QTemporaryDir dir;
  ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("a/b")));
  const QString a = dir.path() + QStringLiteral("/a"), b = a + QStringLiteral("/b");
  QStringList log;
  FolderBrowseOptions o;
  o.text = QStringLiteral("Where to publish");
  o.folder = b;
  o.onInitialized = [&] { log << QStringLiteral("up"); };
  o.onSelChanged = [&](const QString &selection) { log << selection; };
  bool checked = false;
  // Capturing by reference works because browse does not return until this lambda clicks OK and
  // the dialog closes.
  QTimer::singleShot(0, [&] {
    TFolderChooser *browser = runningBrowser();
    // A failed ASSERT here returns only from the lambda, so checked stays false and the
    // EXPECT_TRUE after browse reports it.
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(layoutChild<QLabel>(browser, QStringLiteral("lblText"))->text(), o.text);
    EXPECT_FALSE(layoutChild<QLineEdit>(browser, QStringLiteral("edPath"))->isVisible())
        << "the browser has no path field";
    EXPECT_EQ(browser->findChild<QPushButton *>(QStringLiteral("btnHelp")), nullptr);
    auto *ok = layoutChild<QPushButton>(browser, QStringLiteral("btnOK"));
    EXPECT_TRUE(ok->isEnabled());
    EXPECT_EQ(browser->selectionName(), b);
    // Frames centred on the screen.
    const QRect screen = browser->screen()->availableGeometry();
    // With the default centring, the frame's centre must lie within one pixel, Manhattan distance,
    // of the available screen area's centre, allowing for rounding on odd sizes.
    EXPECT_LE((browser->frameGeometry().center() - screen.center()).manhattanLength(), 1);
    auto *tree = layoutChild<QTreeView>(browser, QStringLiteral("Tree"));
    auto *model = qobject_cast<QFileSystemModel *>(tree->model());
    // An empty current index disables OK and clears selectionName; onSelChanged receives that as
    // an empty string.
    tree->setCurrentIndex(QModelIndex());
    EXPECT_FALSE(ok->isEnabled()) << "no folder selected";
    EXPECT_EQ(browser->selectionName(), QString());
    tree->setCurrentIndex(model->index(a));
    EXPECT_TRUE(ok->isEnabled());
    checked = true;
    ok->click();
  });
  EXPECT_EQ(TFolderChooser::browse(o), a);
  EXPECT_TRUE(checked);
  // onSelChanged fires for the start folder b before onInitialized logs "up", then once with an
  // empty selection and once with a.
  EXPECT_EQ(log, (QStringList{b, QStringLiteral("up"), QString(), a}));
}

// A start folder that does not exist leaves nothing selected, so OK starts disabled. A helpContext
// makes a Help button appear.
TEST(FolderBrowser, AMissingStartFolderSelectsNothingAndCancelChoosesNothing) {
  QTemporaryDir dir;
  FolderBrowseOptions o;
  o.folder = dir.path() + QStringLiteral("/missing");
  o.centred = false;
  o.helpContext = 7;
  bool checked = false;
  QTimer::singleShot(0, [&] {
    TFolderChooser *browser = runningBrowser();
    ASSERT_NE(browser, nullptr);
    EXPECT_FALSE(layoutChild<QPushButton>(browser, QStringLiteral("btnOK"))->isEnabled());
    auto *help = browser->findChild<QPushButton *>(QStringLiteral("btnHelp"));
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->text(), QStringLiteral("&Help"));
    const QRect ok = layoutChild<QPushButton>(browser, QStringLiteral("btnOK"))->geometry();
    // Help sits at x = 12 on OK's row, with OK's width and height.
    EXPECT_EQ(help->geometry(), QRect(12, ok.y(), ok.width(), ok.height()));
    // Clearing the scripted seams first means the help click is the only opening recorded.
    test::resetScripted();
    help->click();
    EXPECT_EQ(test::scripted().opened, std::vector<QString>{programFolder() + QStringLiteral("DOCS/index.htm")});
    checked = true;
    layoutChild<QPushButton>(browser, QStringLiteral("btnCancel"))->click();
  });
  EXPECT_EQ(TFolderChooser::browse(o), std::nullopt);
  EXPECT_TRUE(checked);
}

// layoutProblems lists each control that does not fit or overlaps another; a long caption must
// still yield none.
TEST(FolderChooser, ControlsFitAndDoNotOverlap) {
  TFolderChooser chooser;
  chooser.setup(QStringLiteral("Select a folder for the published site"), QDir::homePath());
  EXPECT_TRUE(test::layoutProblems(&chooser).empty());
}

}  // namespace
}  // namespace qm
