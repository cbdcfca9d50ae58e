/*
 * Drives the QuartzMint main window through its actions, tool buttons and keys. The scripted seams
 * answer or record file dialogs, message boxes and opened documents. The fake services record
 * exports, publishes and object creations. The tests check the frame's caption, bounds, menus and
 * tool bar, and that project commands are enabled only while a project window exists. They also
 * check that a project window's menus merge into the frame, and that save, save as and open round
 * trip a file. Broken or hostile input must end in a single message. Most tests call open() and
 * then miCreate to get a project window.
 */
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include "app/core/styles/StyleEditorDialog.h"
#include "mainwin/MainWindowFixture.h"
#include "platform/base/ProgramFolder.h"
#include "support/LayoutCheck.h"
#include "widgets/KitSpeedButton.h"

namespace qm::test {
namespace {

// Returns an empty array for a missing or unreadable file, so callers test isEmpty() to mean
// nothing was written.
QByteArray readAll(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The commands that need a project window, and the Save tool button.
const char *const kProjectCommands[] = {"miSave",         "miSaveAs",        "miExpGIF",  "miExpJPEG",
                                        "miExpBMP",       "btnGIFExp",       "btnJPGExp", "btnBMPExp",
                                        "btnCreateGroup", "btnCreateObject", "btnPublish"};

// Commands are either QActions or tool-button widgets; anything that is not a QAction is treated
// as a QWidget.
bool enabled(QObject *command) {
  if (auto *a = qobject_cast<QAction *>(command)) return a->isEnabled();
  return static_cast<QWidget *>(command)->isEnabled();
}

// Constructs the window without open() so the bounds are checked before the first show. On a 1920
// x 1080 screen the expected rectangle is x 10, y 30, 1900 x 1050.
TEST_F(MainWindowTest, FrameCaptionBoundsAndFirstShowMaximized) {
  main = std::make_unique<TfrmQuartzMint>(services);
  EXPECT_EQ(main->windowTitle(), "Tolvesen QuartzMint");
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  EXPECT_EQ(main->geometry(), QRect(10, 30, screen.width() - 20, screen.height() - 30));
  main->show();
  EXPECT_TRUE(main->windowState() & Qt::WindowMaximized);
  EXPECT_TRUE(main->statusBar()->isVisible());
}

TEST_F(MainWindowTest, MenusItemsAndShortcuts) {
  open();
  EXPECT_EQ(menuTitles(), QStringList({"&File", "&Format", "&Help"}));
  struct Item {
    const char *menu;
    QStringList texts;  // "-" for a separator
  };
  const Item items[] = {
      {"mnFile", {"&Create", "&Open...", "&Save", "&Save &as...", "-", "Export", "-", "&Exit"}},
      {"mnExport", {"GIF89a...", "JPEG...", "BMP..."}},
      {"mnFormat", {"&Style...\tCtrl+S"}},
      {"mnHelp", {"&Contents", "-", "&About..."}},
      {"CreateMenu", {"Create button...", "Create label...", "Create image...", "Create page...", "Create banner..."}},
  };
  for (const Item &item : items) {
    QStringList texts;
    // Separators are recorded as "-" so that their positions in each menu are compared too.
    for (QAction *a : child<QMenu>(item.menu)->actions()) texts << (a->isSeparator() ? "-" : a->text());
    EXPECT_EQ(texts, item.texts) << item.menu;
  }
  const std::pair<const char *, QKeySequence> keys[] = {
      {"miCreate", QKeySequence("Ctrl+N")}, {"miOpen", QKeySequence("Ctrl+O")}, {"miSave", QKeySequence("Ctrl+S")},
      {"miSaveAs", QKeySequence()},         {"miStyle", QKeySequence()},        {"miExit", QKeySequence()}};
  for (const auto &[name, key] : keys) EXPECT_EQ(child<QAction>(name)->shortcut(), key) << name;
  // Hidden actions still appear in a menu's action list, so "Create page..." is listed above while
  // this action must be hidden.
  EXPECT_FALSE(child<QAction>("miCreatePage")->isVisible());
  EXPECT_EQ(child<TKitSpeedButton>("btnCreateObject")->dropDownMenu(), child<QMenu>("CreateMenu"));
}

TEST_F(MainWindowTest, ToolBarOrderAndHints) {
  open();
  struct Slot {
    const char *name;
    const char *hint;
  };
  // Dividers are the QFrames between the groups.
  const Slot expected[] = {{"btnCreate", "Create project"},
                           {"btnOpen", "Open Project"},
                           {"btnSave", "Save Project"},
                           {"|", ""},
                           {"btnStyle", "Styles Editor..."},
                           {"|", ""},
                           {"btnGIFExp", "Export to GIF89a"},
                           {"btnJPGExp", "Export to JPEG"},
                           {"btnBMPExp", "Export to BMP"},
                           {"btnPublish", ""},
                           {"|", ""},
                           {"btnCreateGroup", "Create new folder"},
                           {"btnCreateObject", ""},
                           {"|", ""},
                           {"btnContents", "Help contents"}};
  // Collects the toolbar's widget children, skipping Qt's internal ones named qt_, and sorts them
  // by x so the comparison follows the left-to-right order on screen.
  std::vector<QWidget *> bar;
  for (QObject *o : child<QWidget>("ToolBar1")->children())
    if (auto *w = qobject_cast<QWidget *>(o); w && !w->objectName().startsWith("qt_")) bar.push_back(w);
  std::sort(bar.begin(), bar.end(), [](QWidget *a, QWidget *b) { return a->x() < b->x(); });
  ASSERT_EQ(bar.size(), std::size(expected));
  for (size_t i = 0; i < bar.size(); ++i) {
    // A divider slot only requires that the widget is not a speed button.
    if (expected[i].name == std::string("|")) {
      EXPECT_FALSE(qobject_cast<TKitSpeedButton *>(bar[i])) << i << " " << bar[i]->objectName().toStdString();
      continue;
    }
    EXPECT_EQ(bar[i]->objectName(), expected[i].name) << i;
    EXPECT_EQ(bar[i]->toolTip(), expected[i].hint) << expected[i].name;
    EXPECT_TRUE(static_cast<TKitSpeedButton *>(bar[i])->flat()) << expected[i].name;
  }
  EXPECT_EQ(child<TKitSpeedButton>("btnPublish")->caption(), "Publish...");
}

TEST_F(MainWindowTest, IdleEnablesProjectCommandsOnlyWithAProjectWindow) {
  open();
  // Every command is forced on first, so the idle handler, and not the initial state, must be what
  // turns them off.
  for (const char *name : kProjectCommands) child(name)->setProperty("enabled", true);
  idle();  // the queue empties: the idle handler runs
  for (const char *name : kProjectCommands) EXPECT_FALSE(enabled(child(name))) << name;
  // btnSave is not in kProjectCommands and stays enabled with no project window; clicking it then
  // does nothing, as the next test checks.
  EXPECT_TRUE(enabled(child("btnSave")));

  trigger("miCreate");
  idle();
  for (const char *name : kProjectCommands) EXPECT_TRUE(enabled(child(name))) << name;

  // Closing the subwindow that hosts the project widget removes the project; idle lets the close
  // and the idle handler both run.
  projects().front()->parentWidget()->close();
  idle();
  EXPECT_TRUE(projects().empty());
  for (const char *name : kProjectCommands) EXPECT_FALSE(enabled(child(name))) << name;
}

TEST_F(MainWindowTest, CommandsWithoutAProjectWindowDoNothing) {
  open();
  // Emitting clicked calls the handlers whatever the button's state. The actions are enabled first
  // because triggering a disabled QAction does nothing.
  for (const char *name : {"btnSave", "btnGIFExp", "btnPublish", "btnCreateGroup"})
    emit child<TKitSpeedButton>(name)->clicked();
  for (const char *name : {"miSave", "miSaveAs", "miExpBMP", "miCreateButton"}) {
    child<QAction>(name)->setEnabled(true);
    trigger(name);
  }
  EXPECT_TRUE(scripted().fileDialogs.empty());
  EXPECT_TRUE(scripted().boxes.empty());
  EXPECT_TRUE(services.exports.empty());
  EXPECT_EQ(services.publishes, 0);
  EXPECT_TRUE(services.creations.empty());
  EXPECT_TRUE(projects().empty());
}

TEST_F(MainWindowTest, ProjectMenusMergeBetweenFormatAndHelpForTheActiveWindow) {
  open();
  trigger("miCreate");
  const QStringList merged = {"&File", "&Format", "&Project", "&Buttons", "&Labels", "&Images", "&Banners", "&Help"};
  EXPECT_EQ(menuTitles(), merged);
  trigger("miCreate");
  ASSERT_EQ(projects().size(), 2u);
  TfrmProject *first = projects()[0], *second = projects()[1];
  // Merged menus are those owned by neither the frame nor its menu bar; the set must hold exactly
  // the active project window.
  auto mergedOwners = [&] {
    std::set<QObject *> owners;
    for (QAction *a : main->menuBar()->actions())
      if (a->menu() && a->menu()->parent() != main.get() && a->menu()->parent() != main->menuBar())
        owners.insert(a->menu()->parent());
    return owners;
  };
  EXPECT_EQ(mergedOwners(), std::set<QObject *>{second});
  // Activating the first window must swap the merged menus to that window's without changing the
  // titles.
  main->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(first->parentWidget()));
  EXPECT_EQ(menuTitles(), merged);
  EXPECT_EQ(mergedOwners(), std::set<QObject *>{first});
  EXPECT_EQ(main->activeProject(), first);

  for (TfrmProject *p : projects()) p->parentWidget()->close();
  idle();
  EXPECT_EQ(menuTitles(), QStringList({"&File", "&Format", "&Help"}));
}

TEST_F(MainWindowTest, CommandsRunOnTheActiveProjectWindow) {
  open();
  trigger("miCreate");
  TfrmProject *p = projects().front();
  // Each creation records its kind code and adds the scripted "Made" button, so one object appears
  // and the project becomes modified.
  trigger("miCreateButton");
  EXPECT_EQ(services.creations, std::vector<int32_t>{kind::Button});
  ASSERT_EQ(p->project().objects().size(), 1u);
  EXPECT_TRUE(p->project().modified());

  auto *tree = layoutChild<QTreeWidget>(p, "ProjectTree");
  // Selecting the created object makes it the export target. The six commands each record one
  // export, menu items first and then tool buttons, each group in GIF, JPEG, BMP order.
  tree->setCurrentItem(tree->findItems("Made", Qt::MatchExactly | Qt::MatchRecursive).front());
  for (const char *name : {"miExpGIF", "miExpJPEG", "miExpBMP"}) trigger(name);
  for (const char *name : {"btnGIFExp", "btnJPGExp", "btnBMPExp"}) emit child<TKitSpeedButton>(name)->clicked();
  std::vector<ImageFileFormat> formats;
  for (const FakeServices::ExportCall &e : services.exports) formats.push_back(e.format);
  const auto gif = ImageFileFormat::GIF, jpeg = ImageFileFormat::JPEG, bmp = ImageFileFormat::BMP;
  EXPECT_EQ(formats, std::vector<ImageFileFormat>({gif, jpeg, bmp, gif, jpeg, bmp}));

  emit child<TKitSpeedButton>("btnPublish")->clicked();
  EXPECT_EQ(services.publishes, 1);
  emit child<TKitSpeedButton>("btnCreateGroup")->clicked();
  EXPECT_EQ(p->project().groups(), std::vector<std::string>{"New Group"});
}

TEST_F(MainWindowTest, SaveOfAnUnnamedProjectAsksAndCancelSavesNothing) {
  open();
  trigger("miCreate");
  TfrmProject *p = projects().front();
  const QString caption = p->windowTitle();
  EXPECT_EQ(caption, "Project - [noname.qm1]");
  // No file name is queued, so the save dialog returns none. The caption stays the same and no
  // file is written.
  trigger("miSave");
  ASSERT_EQ(scripted().fileDialogs.size(), 1u);
  const FileDialogOptions &d = scripted().fileDialogs.front();
  EXPECT_EQ(d.filter, "QuartzMint Files|*.qm1|Old QuartzMint Files (1.x)|*.tqm|All Files|*.*");
  EXPECT_EQ(d.defaultExt, "qm1");
  EXPECT_EQ(p->windowTitle(), caption);
  EXPECT_FALSE(QFile::exists("noname.qm1"));
}

TEST_F(MainWindowTest, SaveAsThenSaveThenOpenRoundTrip) {
  open();
  trigger("miCreate");
  TfrmProject *p = projects().front();
  trigger("miCreateButton");
  const QString path = file("site.qm1");
  // Each queued name answers one file dialog, in order.
  scripted().fileNames.push_back(path);
  trigger("miSaveAs");
  EXPECT_EQ(p->windowTitle(), "Project - [" + path + "]");
  const QByteArray first = readAll(path);
  ASSERT_FALSE(first.isEmpty());
  EXPECT_FALSE(p->project().modified());

  // Save on a named project writes without asking.
  trigger("miCreateButton");
  trigger("miSave");
  EXPECT_EQ(scripted().fileDialogs.size(), 1u);
  const QByteArray second = readAll(path);
  // A second button was added before this save, so the file must grow.
  EXPECT_GT(second.size(), first.size());

  scripted().fileNames.push_back(path);
  trigger("miOpen");
  ASSERT_EQ(projects().size(), 2u);
  // Opening the path already open in p still makes a second window, which becomes the active one.
  TfrmProject *opened = main->activeProject();
  ASSERT_NE(opened, p);
  EXPECT_EQ(opened->windowTitle(), "Project - [" + path + "]");
  ASSERT_EQ(opened->project().objects().size(), 2u);
  // Objects load in saved order; index 1 is the button created after the first save.
  EXPECT_EQ(opened->project().objects()[1]->Name, "Made");
  scripted().fileNames.push_back(file("copy.qm1"));
  trigger("miSaveAs");
  // Saving the reopened project must reproduce the second save byte for byte.
  EXPECT_EQ(readAll(file("copy.qm1")), second);
  EXPECT_TRUE(scripted().boxes.empty());
}

TEST_F(MainWindowTest, OpenOfABadFileShowsTheErrorAndLeavesNoWindow) {
  open();
  const QString path = file("bad.qm1");
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("not a project at all");
  f.close();
  scripted().fileNames.push_back(path);
  trigger("miOpen");
  idle();
  EXPECT_EQ(boxTexts(), QStringList({"Error file format."}));
  EXPECT_TRUE(projects().empty());

  // No name is queued this time; the dialog is still asked, which raises the dialog count to 2.
  trigger("miOpen");  // cancelled: nothing happens
  EXPECT_TRUE(projects().empty());
  EXPECT_EQ(scripted().fileDialogs.size(), 2u);
}

TEST_F(MainWindowTest, StartsWithAHostilePlacementAndOpensAHostileProjectWithAMessage) {
  // Placement numbers at the ends of the 32-bit range, and a project whose
  // labels announce 64 M pixels in a few bytes each.
  ASSERT_TRUE(QDir().mkpath(dir.path() + "/config"));
  // Writes a placement with values at both ends of the 32-bit range before the window exists, so
  // open() reads it. The window must still fit the virtual desktop and overlap it.
  QFile ini(dir.path() + "/config/quartzmint.ini");
  ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
  ini.write(
      "[[main]]\r\nShowCmd=1\r\nMinMaxPos=-2147483648,-2147483648,2147483647,2147483647\r\n"
      "NormPos=-2147483648,-2147483648,2147483647,2147483647\r\n");
  ini.close();
  open();
  const QRect screens = main->screen()->virtualGeometry();
  EXPECT_LE(main->width(), screens.width());
  EXPECT_LE(main->height(), screens.height());
  EXPECT_TRUE(screens.intersects(main->geometry()));

  // The file is a header followed by the same record bytes 40 times. The test only requires that
  // opening it ends with exactly one message box of this text.
  QByteArray project = QByteArray(1, 18) + "QUARTZMINT STORAGE" + QByteArray("\x28\0\0\0", 4);
  const QByteArray rle = QByteArray("BM<\0\0\0\0\0\0\0:\0\0\0(\0\0\0\0 \0\0\0 \0\0\1\0\x08\0\1\0\0\0\2\0\0\0", 38) +
                         QByteArray(8, 0) + QByteArray("\1\0\0\0", 4) + QByteArray(8, 0) + QByteArray("\0\1", 2);
  for (int i = 0; i < 40; ++i) project += QByteArray("\2\0\0\0\1L", 6) + rle;
  QFile tqm(file("labels.tqm"));
  ASSERT_TRUE(tqm.open(QIODevice::WriteOnly));
  tqm.write(project);
  tqm.close();
  scripted().fileNames.push_back(file("labels.tqm"));
  trigger("miOpen");
  idle();
  EXPECT_EQ(boxTexts(), QStringList({"Bitmap image is not valid."}));
}

TEST_F(MainWindowTest, CtrlSSavesTheProjectAndNotTheStyles) {
  open();
  trigger("miCreate");
  trigger("miCreateButton");
  const QString path = file("keys.qm1");
  scripted().fileNames.push_back(path);
  // Key clicks reach shortcuts only through the active window, so the frame is made active first.
  // Ctrl+S belongs to miSave here, so the test expects one file dialog and no modal widget left
  // open.
  QApplication::setActiveWindow(main.get());
  QTest::keyClick(main.get(), Qt::Key_S, Qt::ControlModifier);
  EXPECT_FALSE(readAll(path).isEmpty());
  EXPECT_EQ(scripted().fileDialogs.size(), 1u);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// Closing a dialog gives the keyboard back to the window that opened it, so
// its shortcuts work at once, window manager or not.
TEST_F(MainWindowTest, AfterADialogClosesTheMainWindowTakesTheKeysAgain) {
  open();
  QApplication::setActiveWindow(main.get());
  ASSERT_EQ(QApplication::activeWindow(), main.get());
  for (const char *command : {"miAbont", "miStyle"}) {
    SCOPED_TRACE(command);
    bool shown = false;
    // A zero-timeout timer fires on the next pass of the event loop, which is the modal dialog's
    // own loop. The lambda therefore finds the dialog, closes it, and trigger() returns.
    QTimer::singleShot(0, [&] {
      QWidget *dialog = QApplication::activeModalWidget();
      shown = dialog != nullptr;
      if (dialog) dialog->close();
    });
    trigger(command);
    EXPECT_TRUE(shown);
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), main.get());
    const size_t before = projects().size();
    // Ctrl+N is miCreate's shortcut; one more project window shows the frame has the keys again.
    QTest::keyClick(main.get(), Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(projects().size(), before + 1);
  }
}

// The project window's shortcuts reach it through the frame's merged menus.
TEST_F(MainWindowTest, ProjectShortcutsWorkThroughTheMergedMenus) {
  open();
  trigger("miCreate");
  TfrmProject *p = projects().front();
  QApplication::setActiveWindow(main.get());
  auto key = [&](Qt::Key k) { QTest::keyClick(main.get(), k, Qt::ControlModifier); };
  // Ctrl+G, B and L reach the project window only through the merged menus. The test expects the
  // button, created after the folder, to land in "New Group".
  key(Qt::Key_G);
  EXPECT_EQ(p->project().groups(), std::vector<std::string>{"New Group"});
  key(Qt::Key_B);
  key(Qt::Key_L);
  EXPECT_EQ(services.creations, (std::vector<int32_t>{kind::Button, kind::Label}));
  ASSERT_EQ(p->project().objects().size(), 2u);
  EXPECT_EQ(p->project().objects()[0]->Group, "New Group");
  auto *tree = layoutChild<QTreeWidget>(p, "ProjectTree");
  tree->setCurrentItem(tree->findItems("Made", Qt::MatchExactly | Qt::MatchRecursive).front());
  // Ctrl+D removes the selected object, leaving only the label.
  key(Qt::Key_D);
  EXPECT_EQ(p->project().objects().size(), 1u);
  p->project().setModified(false);
}

TEST_F(MainWindowTest, StyleCommandRunsTheStylesEditorOnTheStylesFile) {
  open();
  QString shown;
  // Closes whichever modal widget appears and records the title only for the styles editor.
  // Another dialog therefore fails the check and does not block the test.
  QTimer::singleShot(0, [&] {
    if (auto *dlg = qobject_cast<TfrmStyleEditor *>(QApplication::activeModalWidget())) {
      shown = dlg->windowTitle();
      dlg->close();
    } else if (QApplication::activeModalWidget()) {
      QApplication::activeModalWidget()->close();
    }
  });
  trigger("miStyle");
  EXPECT_EQ(shown, "Styles Editor");
  EXPECT_TRUE(scripted().boxes.empty());
}

TEST_F(MainWindowTest, HelpOpensThePageBesideTheProgramWithoutAMessage) {
  open();
  trigger("miContents");
  emit child<TKitSpeedButton>("btnContents")->clicked();
  // The fixture points the program home at the temporary folder, so the help page must lie under
  // it. The menu item and the tool button each open the same page, in that order.
  const QString page = programFolder() + "DOCS/index.htm";
  EXPECT_TRUE(page.startsWith(dir.path()));
  EXPECT_EQ(scripted().opened, std::vector<QString>({page, page}));
  EXPECT_TRUE(scripted().boxes.empty());
}

TEST_F(MainWindowTest, AMaximizedProjectWindowNamesItselfInTheFrameCaption) {
  open();
  trigger("miCreate");
  main->mdiArea()->currentSubWindow()->showMaximized();
  // While a project window is maximized, the frame appends its title in brackets.
  EXPECT_EQ(main->windowTitle(), "Tolvesen QuartzMint - [Project - [noname.qm1]]");
}

TEST_F(MainWindowTest, AFailedSaveIsReportedAndChangesNothing) {
  open();
  trigger("miCreate");
  TfrmProject *p = projects().front();
  trigger("miCreateButton");
  // The path lies in folders that do not exist, so the write fails. One error box must follow, and
  // the project keeps its old name and its modified flag.
  scripted().fileNames.push_back(file("missing/folder/x.qm1"));
  trigger("miSaveAs");
  ASSERT_EQ(scripted().boxes.size(), 1u);
  EXPECT_EQ(scripted().boxes[0].icon, MsgIcon::Error);
  EXPECT_EQ(p->windowTitle(), "Project - [noname.qm1]");
  EXPECT_TRUE(p->project().modified());
}

TEST_F(MainWindowTest, LooksRight) {
  open();
  trigger("miCreate");
  // Each problem that layoutProblems reports becomes a separate failure.
  for (const QString &p : layoutProblems(main.get())) ADD_FAILURE() << p.toStdString();
}

}  // namespace
}  // namespace qm::test
