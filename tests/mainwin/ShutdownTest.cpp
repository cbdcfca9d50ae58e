/*
 * Drives the main window's close and destroy paths with scripted message-box answers and
 * file-dialog names, then checks what stays open, which project files change and what reaches the
 * settings file. The fixture's modifiedProject gives each test a window that must ask before
 * closing. Answers queued in scripted() are used one per question, in order. A save dialog with no
 * queued name counts as cancelled. Placement is stored only when a close completes, and destroying
 * the frame writes only tool-window sections.
 */
#include <QDir>
#include <QFile>
#include <QTest>

#include "mainwin/MainWindowFixture.h"
#include "widgets/ToolWindow.h"

namespace qm::test {
namespace {

// A file that cannot be opened reads as an empty array, so checks on a settings file that was
// never written need no separate existence test.
QByteArray readAll(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class Shutdown : public MainWindowTest {
 protected:
  // A modified project window; `saved` gives it a file first.
  TfrmProject *modifiedProject(const QString &saved = {}) {
    trigger("miCreate");
    TfrmProject *p = main->activeProject();
    // With a file name, the project is changed and saved under that name first, so the change that
    // follows leaves a named project that is modified again.
    if (!saved.isEmpty()) {
      trigger("miCreateButton");
      scripted().fileNames.push_back(saved);
      trigger("miSaveAs");
    }
    // This last change makes the project modified whether or not it was just saved, and the
    // expectation below guards that.
    trigger("miCreateButton");
    EXPECT_TRUE(p->project().modified());
    return p;
  }
  QString ini() const { return dir.path() + "/config/quartzmint.ini"; }
  // Exact text of the close question; comparing boxTexts() against a one-item list proves it was
  // asked exactly once.
  static constexpr char kQuestion[] = "Project has been modified. Save it?";
};

TEST_F(Shutdown, CancelKeepsTheProgramRunning) {
  open();
  modifiedProject();
  scripted().answers = {MsgResult::Cancel};
  EXPECT_FALSE(main->close());
  EXPECT_TRUE(main->isVisible());
  EXPECT_EQ(projects().size(), 1u);
  EXPECT_EQ(boxTexts(), QStringList({kQuestion}));
  // A cancelled close must not store the window placement.
  EXPECT_FALSE(QFile::exists(ini()));
}

TEST_F(Shutdown, NoClosesWithoutSavingAndStoresThePlacement) {
  open();
  const QString path = file("kept.qm1");
  modifiedProject(path);
  const QByteArray before = readAll(path);
  scripted().answers = {MsgResult::No};
  EXPECT_TRUE(main->close());
  EXPECT_FALSE(main->isVisible());
  // Answer No leaves the saved file byte-identical.
  EXPECT_EQ(readAll(path), before);
  const QByteArray placement = readAll(ini());
  for (const char *key : {"[[main]]", "ShowCmd=", "NormPos=", "MinMaxPos=", "PixelsPerInch="})
    EXPECT_TRUE(placement.contains(key)) << key << "\n" << placement.toStdString();
  // Destroying the frame afterwards writes nothing more.
  main.reset();
  EXPECT_EQ(readAll(ini()), placement);
}

TEST_F(Shutdown, YesSavesUnderTheProjectNameAndCloses) {
  open();
  const QString path = file("saved.qm1");
  TfrmProject *p = modifiedProject(path);
  const size_t objects = p->project().objects().size();
  const QByteArray before = readAll(path);
  scripted().answers = {MsgResult::Yes};
  EXPECT_TRUE(main->close());
  // The file changed and reloads with the same object count, so Yes wrote the current project
  // under its existing name.
  EXPECT_NE(readAll(path), before);
  TProject reread;
  reread.loadFromFile(path);
  EXPECT_EQ(reread.objects().size(), objects);
}

TEST_F(Shutdown, YesWithTheSaveDialogCancelledKeepsEverythingOpen) {
  open();
  modifiedProject();
  scripted().answers = {MsgResult::Yes};
  EXPECT_FALSE(main->close());
  EXPECT_TRUE(main->isVisible());
  EXPECT_EQ(projects().size(), 1u);
  // Yes on an unnamed project opens one save dialog; with no name queued that dialog is cancelled,
  // and so is the close.
  EXPECT_EQ(scripted().fileDialogs.size(), 1u);
}

TEST_F(Shutdown, TheTopmostWindowIsAskedFirstAndARefusalKeepsAllOpen) {
  open();
  const QString path = file("lower.qm1");
  TfrmProject *lower = modifiedProject(path);
  const QByteArray lowerFile = readAll(path);
  TfrmProject *upper = modifiedProject();
  ASSERT_EQ(main->activeProject(), upper);
  const size_t dialogs = scripted().fileDialogs.size();

  // Yes to the first question: only the unnamed upper project asks for a
  // name, and the cancelled dialog stops the shutdown there.
  scripted().answers = {MsgResult::Yes};
  EXPECT_FALSE(main->close());
  // Only one box in total: the lower project was never asked, and its file stays untouched.
  EXPECT_EQ(scripted().boxes.size(), 1u);
  EXPECT_EQ(scripted().fileDialogs.size(), dialogs + 1);
  EXPECT_EQ(readAll(path), lowerFile);

  // An answer No followed by a Cancel keeps both windows, still modified.
  scripted().answers = {MsgResult::No, MsgResult::Cancel};
  EXPECT_FALSE(main->close());
  // Boxes add up across closes: 1 from the first close, plus the upper window's No and the lower
  // window's Cancel, makes 3.
  EXPECT_EQ(scripted().boxes.size(), 3u);
  EXPECT_EQ(projects().size(), 2u);
  // Answering No does not clear the modified flag when a later window cancels the close.
  EXPECT_TRUE(upper->project().modified());
  EXPECT_TRUE(lower->project().modified());
}

TEST_F(Shutdown, ExitClosesTheFrame) {
  open();
  trigger("miCreate");
  trigger("miExit");
  EXPECT_FALSE(main->isVisible());
  // An unmodified project closes without any question.
  EXPECT_TRUE(scripted().boxes.empty());
}

}  // namespace
}  // namespace qm::test

namespace qm::test {
namespace {

TEST_F(Shutdown, YesWithAFailingSaveShowsTheErrorAndKeepsTheProject) {
  open();
  // The project is saved into a subfolder that is then removed, so saving on Yes fails.
  QDir(dir.path()).mkdir("gone");
  const QString path = file("gone/p.qm1");
  TfrmProject *p = modifiedProject(path);
  ASSERT_TRUE(QFile::exists(path));
  ASSERT_TRUE(QDir(file("gone")).removeRecursively());
  scripted().answers = {MsgResult::Yes};
  EXPECT_FALSE(main->close());
  EXPECT_TRUE(main->isVisible());
  ASSERT_EQ(projects().size(), 1u);
  EXPECT_EQ(projects().front(), p);
  EXPECT_TRUE(p->project().modified());
  // The first box is the question and the second is the error report.
  ASSERT_EQ(scripted().boxes.size(), 2u);
  EXPECT_EQ(scripted().boxes[1].icon, MsgIcon::Error);
}

}  // namespace
}  // namespace qm::test

namespace qm::test {
namespace {

// A minimal tool window: fixed answers to the overridden layout hooks are enough for it to be
// docked and saved.
class TSmallBar : public TCustomToolWindow {
  int DockedThickness(int) const override { return 20; }
  QSize MinimumClientSize() const override { return {10, 10}; }
  QSize ArrangeContents(bool, int, TToolDock *) override { return {50, 20}; }
};

TEST_F(Shutdown, DestroyingTheFrameWithoutToolWindowsLeavesTheSettingsFileAlone) {
  main = std::make_unique<TfrmQuartzMint>(services);
  main.reset();
  // Destroying a frame that has no tool windows creates no settings file.
  EXPECT_FALSE(QFile::exists(ini()));
  QDir().mkpath(dir.path() + "/config");
  const QByteArray before("[Other]\r\nKey=1\r\n");
  {
    QFile f(ini());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(before);
  }
  main = std::make_unique<TfrmQuartzMint>(services);
  main.reset();
  // An existing file with an unrelated section is left byte for byte, CRLF line endings included.
  EXPECT_EQ(readAll(ini()), before);
}

TEST_F(Shutdown, ToolWindowsOnTheFrameAreSavedWhenItIsDestroyed) {
  main = std::make_unique<TfrmQuartzMint>(services);
  auto *dock = new TToolDock(main.get());
  dock->setObjectName(QStringLiteral("Dock1"));
  auto *bar = new TSmallBar;
  bar->setObjectName(QStringLiteral("TW1"));
  bar->setParentControl(dock);
  main.reset();
  // The only section written is named after the bar's object name, and DockedTo comes from the
  // dock's object name. No main-window placement appears because the frame was destroyed without a
  // close.
  EXPECT_EQ(readAll(ini()).toStdString(),
            "[TW1]\r\nRev=2\r\nVisible=1\r\nDockedTo=Dock1\r\nDockRow=0\r\nDockPos=0\r\n"
            "FloatLeft=0\r\nFloatTop=0\r\n");
}

}  // namespace
}  // namespace qm::test
