/*
 * Tests closing and opening a project window through the scripted message boxes and file dialogs
 * of ProjectWindowTest. A changed project asks "Save it?". Cancel keeps the window, No closes
 * without writing, and Yes saves under the project's file name, or asks for one if there is none.
 * The window stays open when the save fails or the name dialog is cancelled. Opening sets the
 * title and the tree's root, and a file in the wrong format shows an error and closes the window.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "app/model/ProjectFile.h"
#include "windows/ProjectWindowFixture.h"

namespace qm::test {
namespace {

// An unreadable or missing path gives an empty array, which the unnamed-project test relies on to
// tell that nothing was written.
QByteArray readAll(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Deferred deletes are sent after the event queue runs, so a closed window is really destroyed and
// window and sub read as null.
void settle() {
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class ProjectCloseTest : public ProjectWindowTest {
 protected:
  QTemporaryDir dir;
  QString path(const char *name) { return dir.filePath(QString::fromLatin1(name)); }

  // A window whose project is stored in `file` and then changed.
  void openChanged(const char *file) {
    // Saving first gives the project a file name and the baseline bytes in saved; the added button
    // then leaves it modified.
    open();
    window->project().addGroup("A");
    window->SaveProjectAs(path(file));
    saved = readAll(path(file));
    add<TqmButton>("A", "new");
    ASSERT_TRUE(window->project().modified());
  }
  QByteArray saved;
};

TEST_F(ProjectCloseTest, AnUnchangedProjectClosesWithoutAQuestion) {
  open();
  // A project that was never changed closes at once and shows no message box.
  EXPECT_TRUE(sub->close());
  settle();
  EXPECT_TRUE(window.isNull());
  EXPECT_TRUE(scripted().boxes.empty());
}

TEST_F(ProjectCloseTest, CancelKeepsTheWindowAndNoClosesWithoutSaving) {
  openChanged("a.qm1");
  // The answers are handed out in order to the scripted message boxes.
  scripted().answers = {MsgResult::Cancel};
  // A cancelled close returns false and leaves the window open.
  EXPECT_FALSE(sub->close());
  settle();
  ASSERT_FALSE(window.isNull());
  ASSERT_EQ(scripted().boxes.size(), 1u);
  EXPECT_EQ(scripted().boxes[0].text, "Project has been modified. Save it?");
  EXPECT_EQ(scripted().boxes[0].icon, MsgIcon::Question);
  EXPECT_EQ(scripted().boxes[0].buttons, MsgButtons::YesNoCancel);

  // No closes the window but leaves the file with the bytes saved before the change.
  scripted().answers = {MsgResult::No};
  EXPECT_TRUE(sub->close());
  settle();
  EXPECT_TRUE(window.isNull());
  EXPECT_EQ(readAll(path("a.qm1")), saved);
}

TEST_F(ProjectCloseTest, YesSavesUnderTheProjectsNameAndCloses) {
  openChanged("a.qm1");
  // The expected bytes are taken while the window still exists, because the close destroys it.
  const std::vector<uint8_t> expected = window->project().saveToBytes(projectFormForName(path("a.qm1")));
  scripted().answers = {MsgResult::Yes};
  EXPECT_TRUE(sub->close());
  settle();
  EXPECT_TRUE(window.isNull());
  const QByteArray written = readAll(path("a.qm1"));
  EXPECT_NE(written, saved);
  EXPECT_EQ(written,
            QByteArray(reinterpret_cast<const char *>(expected.data()), static_cast<qsizetype>(expected.size())));
  // The project already has a name, so Yes saves without any file dialog.
  EXPECT_TRUE(scripted().fileDialogs.empty());
}

TEST_F(ProjectCloseTest, YesOnAnUnnamedProjectAsksForAName) {
  open();
  add<TqmButton>("", "b");
  // The dialog cancelled: nothing is saved and the window stays.
  scripted().answers = {MsgResult::Yes};
  EXPECT_FALSE(sub->close());
  settle();
  ASSERT_FALSE(window.isNull());
  ASSERT_EQ(scripted().fileDialogs.size(), 1u);
  EXPECT_EQ(scripted().fileDialogs[0].defaultExt, "qm1");
  EXPECT_EQ(scripted().fileDialogs[0].filter, "QuartzMint Files|*.qm1|Old QuartzMint Files (1.x)|*.tqm|All Files|*.*");
  EXPECT_TRUE(window->project().modified());

  scripted().answers = {MsgResult::Yes};
  // This time the dialog returns a name, so the save succeeds and the close goes through.
  scripted().fileNames = {path("named.qm1")};
  EXPECT_TRUE(sub->close());
  settle();
  EXPECT_TRUE(window.isNull());
  EXPECT_FALSE(readAll(path("named.qm1")).isEmpty());
}

TEST_F(ProjectCloseTest, AFailedSaveKeepsTheWindow) {
  openChanged("a.qm1");
  // A folder where the file goes: no one, root included, can replace it.
  ASSERT_TRUE(QFile::remove(path("a.qm1")));
  ASSERT_TRUE(QDir().mkdir(path("a.qm1")));
  scripted().answers = {MsgResult::Yes};
  EXPECT_FALSE(sub->close());
  settle();
  ASSERT_FALSE(window.isNull());
  // The failed save shows its own error after the question, and the close is refused.
  EXPECT_EQ(boxTexts(),
            QStringList({"Project has been modified. Save it?", "Cannot create file " + path("a.qm1") + "."}));
  EXPECT_TRUE(window->project().modified());
}

TEST_F(ProjectCloseTest, OpeningTitlesTheWindowAndListsTheProject) {
  openChanged("b.qm1");
  // The project is marked unchanged so that the close asks nothing.
  window->project().setModified(false);
  sub->close();
  settle();
  open();
  // A fresh window opens the file saved above, which holds group A.
  EXPECT_TRUE(window->OpenProject(path("b.qm1")));
  EXPECT_EQ(sub->windowTitle(), "Project - [" + path("b.qm1") + "]");
  EXPECT_EQ(tree()->topLevelItem(0)->text(0), path("b.qm1"));
  EXPECT_EQ(childTexts(tree()->topLevelItem(0)), QStringList({"A"}));
}

TEST_F(ProjectCloseTest, AFailedOpenShowsTheErrorAndClosesTheWindow) {
  // A file that is not a project at all.
  QFile bad(path("bad.qm1"));
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  bad.write("not a project at all");
  bad.close();
  open();
  // The failed open shows the format error, then the window and its sub-window are both destroyed.
  EXPECT_FALSE(window->OpenProject(path("bad.qm1")));
  settle();
  EXPECT_TRUE(window.isNull());
  EXPECT_TRUE(sub.isNull());
  EXPECT_EQ(boxTexts(), QStringList({"Error file format."}));
}

}  // namespace
}  // namespace qm::test
