/*
 * Tests the folder-browser dialog and the ChooseFolder helper against scripted seams. Each test
 * resets the script and queues, in browsed, the folder the browser will return. It then runs the
 * dialog and checks both the options the browser received, recorded in browses, and the name taken
 * back. When nothing is queued the run counts as cancelled, which CancelChangesNothing and the
 * second ChooseFolder call rely on.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "platform/base/Exceptions.h"
#include "support/QtPrinters.h"
#include "support/ScriptedSeams.h"
#include "widgets/BrowseFolderDlg.h"

namespace qm {
namespace {

using test::scripted;

TEST(BrowseFolderDlg, RunsTheBrowserOnItsSettingsAndTakesTheChoice) {
  // Reset first, so browses recorded by an earlier test are not counted here.
  test::resetScripted();
  QTemporaryDir dir;
  TBrowseFolderDlg dialog;
  EXPECT_TRUE(dialog.desktopRoot());
  EXPECT_EQ(dialog.position(), TBrowseFolderDlg::dpScreenCenter);
  EXPECT_EQ(dialog.browseKind(), TBrowseFolderDlg::bfFolders);
  dialog.setDialogText(QStringLiteral("Pick the site's folder"));
  dialog.setFolderName(dir.path());
  dialog.setHelpContext(12);
  QStringList heard;
  QObject::connect(&dialog, &TBrowseFolderDlg::initialized, [&] { heard << QStringLiteral("up"); });
  QObject::connect(&dialog, &TBrowseFolderDlg::selChanged, [&] { heard << dialog.selectionName(); });
  // The browser answers with a trailing separator, which the dialog strips for folderName and,
  // once the run ends, for selectionName.
  scripted().browsed.push_back(dir.path() + QStringLiteral("/"));
  ASSERT_TRUE(dialog.Execute());
  ASSERT_EQ(scripted().browses.size(), 1u);
  const FolderBrowseOptions &o = scripted().browses[0];
  EXPECT_EQ(o.text, QStringLiteral("Pick the site's folder"));
  EXPECT_EQ(o.folder, dir.path());
  // The root passed to the browser is the filesystem root here, and the same root appears in the
  // next test with desktopRoot off.
  EXPECT_EQ(o.root, QDir::rootPath());
  EXPECT_TRUE(o.centred);
  EXPECT_EQ(o.helpContext, 12);
  EXPECT_EQ(dialog.folderName(), dir.path()) << "without its trailing separator";
  EXPECT_EQ(dialog.selectionName(), dir.path());
  // initialized is heard before selChanged, and during selChanged the selection still carries the
  // browser's trailing separator.
  EXPECT_EQ(heard, (QStringList{QStringLiteral("up"), dir.path() + QStringLiteral("/")}));
}

TEST(BrowseFolderDlg, CancelChangesNothing) {
  test::resetScripted();
  TBrowseFolderDlg dialog;
  dialog.setFolderName(QStringLiteral("/nowhere"));
  dialog.setPosition(TBrowseFolderDlg::dpDefault);
  dialog.setDesktopRoot(false);
  EXPECT_FALSE(dialog.Execute());
  EXPECT_EQ(dialog.folderName(), QStringLiteral("/nowhere"));
  ASSERT_EQ(scripted().browses.size(), 1u);
  // dpDefault means the browser is not asked to centre itself.
  EXPECT_FALSE(scripted().browses[0].centred);
  EXPECT_EQ(scripted().browses[0].root, QDir::rootPath());
}

TEST(BrowseFolderDlg, BrowsingForComputersFailsWithoutANetworkFolder) {
  test::resetScripted();
  TBrowseFolderDlg dialog;
  dialog.setBrowseKind(TBrowseFolderDlg::bfComputers);
  // The throw comes before the browser runs, which is why browses stays empty.
  EXPECT_THROW(dialog.Execute(), Exception);
  EXPECT_TRUE(scripted().browses.empty());
}

TEST(ChooseFolder, TakesTheFolderOnlyWhenConfirmed) {
  test::resetScripted();
  QTemporaryDir dir;
  QString folder = QStringLiteral("/start");
  scripted().browsed.push_back(dir.path());
  EXPECT_TRUE(ChooseFolder(folder, QStringLiteral("Text"), 0));
  EXPECT_EQ(folder, dir.path());
  ASSERT_EQ(scripted().browses.size(), 1u);
  EXPECT_EQ(scripted().browses[0].folder, QStringLiteral("/start"));
  EXPECT_EQ(scripted().browses[0].text, QStringLiteral("Text"));
  EXPECT_EQ(scripted().browses[0].helpContext, 0);
  // Nothing is queued, so the browser cancels and folder keeps the earlier choice.
  EXPECT_FALSE(ChooseFolder(folder, QString(), 0));
  EXPECT_EQ(folder, dir.path());
}

}  // namespace
}  // namespace qm
