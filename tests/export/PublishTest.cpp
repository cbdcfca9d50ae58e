/*
 * Tests the publish step: the helpers that name the target folder, check object names and turn
 * page text into CRLF lines, then the wizard and the run it drives. Each wizard test builds a
 * project and fills in the first page through the fixture's publish(), whose Next click runs the
 * whole publish. The test then checks the page reached, the message boxes recorded by the scripted
 * seams, and the files left on disk. File contents are compared with outside decoders and
 * encoders, and the disk calls are checked for order and for the descriptors held. One test drives
 * PublishRun directly, with no wizard.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <map>
#include <QtTest/QTest>
#include <sys/stat.h>
#include <unistd.h>

#include "ExportSupport.h"
#include "app/core/model/QmBanner.h"
#include "app/core/model/QmButton.h"
#include "app/core/model/QmImage.h"
#include "app/core/model/QmLabel.h"
#include "app/core/model/QmPage.h"
#include "app/export/Publisher.h"
#include "app/export/PublishWizard.h"
#include "app/model/Project.h"
#include "platform/ui/Layout.h"
#include "support/DiskCalls.h"
#include "support/FileLimits.h"
#include "support/LayoutCheck.h"
#include "support/QtPrinters.h"
#include "support/ScriptedSeams.h"
#include "support/WindowWaits.h"
#include "widgets/DirectoryEdit.h"

namespace qm {
namespace {

using test::Bytes;
using test::scripted;

// Hands a new T to the project under `group` and returns it as T, because addObject returns the
// base type. The project owns the object, so the reference stays valid only while the object stays
// in the project. Callers fill Bitmap or HTML through it after adding.
template <class T>
T &add(TProject &p, const std::string &group, const std::string &name) {
  auto o = std::make_unique<T>();
  o->Name = name;
  return static_cast<T &>(p.addObject(group, std::move(o)));
}

// Records what a label shows each time it is painted.
struct PaintRecorder : QObject {
  // Gets one entry per paint event, so the list shows the label's text at each repaint during a
  // run, in order.
  QStringList texts;
  bool eventFilter(QObject *watched, QEvent *e) override {
    // The cast relies on the filter being installed only on a QLabel; the fixture installs it on
    // lbFile alone.
    if (e->type() == QEvent::Paint) texts << static_cast<QLabel *>(watched)->text();
    // Returning false lets the label still paint itself.
    return false;
  }
};

// The proposed location drops the project file's extension and adds a slash, e.g.
// "/home/u/site.qm1" gives "/home/u/site/". An empty project name gives an empty location.
// publishTarget adds a slash only when one is not already there.
TEST(PublishNames, ProposedLocationAndTarget) {
  EXPECT_EQ(proposedPublishLocation("/home/u/site.qm1"), "/home/u/site/");
  EXPECT_EQ(proposedPublishLocation("noname.qm1"), "noname/");
  EXPECT_EQ(proposedPublishLocation("/a/old.tqm"), "/a/old/");
  EXPECT_EQ(proposedPublishLocation(""), "");
  EXPECT_EQ(publishTarget("/t"), "/t/");
  EXPECT_EQ(publishTarget("/t/"), "/t/");
}

// Rejected names are empty, "." and "..", any slash or backslash, and control bytes. Those include
// tab, NUL, DEL (0x7F) and the C1 byte 0x81. Dots elsewhere, "..." and spaces pass, and so does
// the single high byte 0xE9.
TEST(PublishNames, NamesThatCannotLeaveTheirFolder) {
  const struct {
    std::string name;
    bool ok;
  } cases[] = {
      {"Home", true},       {"My Button 2", true},
      {"a.b", true},        {"...", true},
      {"Caf\xE9", true},    {"", false},
      {".", false},         {"..", false},
      {"../x", false},      {"a/b", false},
      {"/abs", false},      {"a\\b", false},
      {"tab\there", false}, {std::string("nul\0x", 5), false},
      {"del\x7F", false},   {"c1\x81", false},
  };
  // The name is built with an explicit length of 5 so that its embedded NUL is kept rather than
  // ending the literal.
  for (const auto &c : cases) EXPECT_EQ(isPublishableName(c.name), c.ok) << c.name;
}

// Each line break form, a lone \n, a lone \r or \r\n, becomes \r\n, and a final \r\n is added when
// missing. "\n\r" counts as two breaks, so "a\n\rb" gives "a\r\n\r\nb\r\n". In "a\r\r\nb" the lone
// \r and the \r\n also give two. Empty text stays empty.
TEST(PublishNames, PageLinesEndInCrLf) {
  const struct {
    std::string html, file;
  } cases[] = {
      {"a\r\nb", "a\r\nb\r\n"},       {"a\n\rb", "a\r\n\r\nb\r\n"},         {"a\r\n", "a\r\n"}, {"", ""},
      {"a\r\r\nb", "a\r\n\r\nb\r\n"}, {"a\nb\n\nc", "a\r\nb\r\n\r\nc\r\n"}, {"\n", "\r\n"},
  };
  for (const auto &c : cases) EXPECT_EQ(publishedPageText(c.html), c.file) << c.html;
}

class PublishWizardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Clears the message boxes recorded so far, so that each test counts only its own.
    test::resetScripted();
    ASSERT_TRUE(dir.isValid());
    // The target is only a path; the run itself must create the folder.
    target = dir.filePath("site");
  }

  // Runs the wizard's first page with `location` and `format` checked.
  std::unique_ptr<TfrmPublish> publish(TProject &project, const QString &location, const char *format) {
    auto w = TfrmPublish::create(nullptr);
    w->setProject(&project);
    w->show();
    // Waits until the window is on screen, so the label can receive paint events during the run.
    EXPECT_TRUE(test::exposed(w.get()));
    layoutChild<TDirectoryEdit>(w.get(), "deLocation")->setText(location);
    layoutChild<QRadioButton>(w.get(), QString::fromLatin1(format))->setChecked(true);
    lbFile = layoutChild<QLabel>(w.get(), "lbFile");
    // Installed before Next is clicked, so every repaint made during the run is recorded.
    lbFile->installEventFilter(&painted);
    // Every value the bar takes is appended to `progress`. The list grows across calls unless a
    // test clears it.
    QObject::connect(layoutChild<QProgressBar>(w.get(), "Progress"), &QProgressBar::valueChanged,
                     [this](int v) { progress.push_back(v); });
    // The tests read the results straight after this returns, so the click is expected to complete
    // the run.
    layoutChild<QPushButton>(w.get(), "btnNext")->click();
    return w;
  }

  // The image A in the folder G and the image B in none.
  static void addPictureInAFolderAndOneWithout(TProject &project) {
    project.addGroup("G");
    // A is added to group G, which must exist first; B goes to the empty group, i.e. the target's
    // top folder.
    add<TqmImage>(project, "G", "A").Bitmap = test::webPicture(4, 4, PixelFormat::Bit24);
    add<TqmImage>(project, "", "B").Bitmap = test::webPicture(5, 5, PixelFormat::Bit24);
  }

  // Removed with everything under it when the test ends.
  QTemporaryDir dir;
  QString target;
  QLabel *lbFile = nullptr;
  PaintRecorder painted;
  std::vector<int> progress;
};

// The wizard is never shown here; only geometry, texts and defaults are checked. The loop switches
// the Notes stack to each of its three pages in turn and requires the layout check to find no
// problem on any of them.
TEST_F(PublishWizardTest, LayoutOfEachPage) {
  auto w = TfrmPublish::create(nullptr);
  EXPECT_EQ(w->windowTitle(), "Publish");
  EXPECT_EQ(w->size(), QSize(426, 159));
  EXPECT_EQ(w->currentPage(), "first");
  EXPECT_EQ(layoutChild<QStackedWidget>(w.get(), "Notes")->geometry(), QRect(2, 4, 419, 151));
  EXPECT_EQ(layoutChild<TDirectoryEdit>(w.get(), "deLocation")->geometry(), QRect(18, 52, 383, 21));
  EXPECT_EQ(int(layoutChild<TDirectoryEdit>(w.get(), "deLocation")->dialogOptions()),
            sdAllowCreate | sdPerformCreate | sdPrompt);
  EXPECT_TRUE(layoutChild<QRadioButton>(w.get(), "rbBmp")->isChecked());
  EXPECT_EQ(layoutChild<QRadioButton>(w.get(), "rbJpeg")->text(), "Save images as JPEG");
  EXPECT_EQ(layoutChild<QPushButton>(w.get(), "btnNext")->text(), "&Next");
  EXPECT_EQ(layoutChild<QProgressBar>(w.get(), "Progress")->geometry(), QRect(20, 54, 383, 16));
  auto *notes = layoutChild<QStackedWidget>(w.get(), "Notes");
  for (const char *page : {"first", "publish", "finish"}) {
    SCOPED_TRACE(page);
    notes->setCurrentWidget(layoutChild<QWidget>(notes, QString::fromLatin1(page)));
    EXPECT_EQ(test::layoutProblems(w.get()), std::vector<QString>{});
  }
}

// Each format gets a fresh scripted state, folder and project. Buttons, images, labels, banners
// and pages all follow the same rule: an object's group becomes its folder, and the empty group
// means the target's top level. Each object repaints lbFile with its name once, in project order.
// The progress bar then steps 1 to 4 and goes back to 0.
TEST_F(PublishWizardTest, WritesEveryKindIntoItsFolderInEachFormat) {
  const Bytes hand = test::handMadeBmp8();
  struct Format {
    const char *radio, *ext;
  };
  for (const Format f : {Format{"rbBmp", "bmp"}, Format{"rbJpeg", "jpg"}, Format{"rbGif", "gif"}}) {
    SCOPED_TRACE(f.radio);
    test::resetScripted();
    QTemporaryDir out;
    TProject project;
    project.addGroup("Nav");
    project.addGroup("Misc");
    // Built from the hand-made 8-bit bitmap, so the BMP case can require the file to match those
    // bytes exactly.
    add<TqmButton>(project, "Nav", "Home").Bitmap = test::loadBitmap(hand);
    add<TqmImage>(project, "", "Logo").Bitmap = test::webPicture(30, 20, PixelFormat::Bit24);
    add<TqmLabel>(project, "Nav", "Title").Bitmap = test::webPicture(14, 6, PixelFormat::Bit24);
    add<TqmBanner>(project, "", "Ad").Bitmap = test::webPicture(46, 6, PixelFormat::Bit32);
    add<TqmPage>(project, "Nav", "Index").HTML = "<html>\n\r<body>\r\n</html>";
    painted.texts.clear();
    progress.clear();
    const QString t = out.path() + "/site";
    auto w = publish(project, t, f.radio);
    EXPECT_TRUE(scripted().boxes.empty());
    EXPECT_EQ(w->currentPage(), "finish");
    EXPECT_EQ(layoutChild<QLabel>(w.get(), "Label2")->text(), "Project is published to folder - " + t + "/");
    EXPECT_EQ(layoutChild<QProgressBar>(w.get(), "Progress")->value(), 0);
    EXPECT_EQ(layoutChild<QProgressBar>(w.get(), "Progress")->maximum(), 4);
    EXPECT_EQ(painted.texts, (QStringList{"Home", "Logo", "Title", "Ad", "Index"}));
    EXPECT_EQ(progress, (std::vector<int>{1, 2, 3, 4, 0}));
    const QString e = QString::fromLatin1(f.ext);
    // Misc holds no object yet is still made as a folder, and the page gets the .htm extension.
    EXPECT_EQ(test::treeOf(t), (QStringList{"d Misc", "d Nav", "f Ad." + e, "f Logo." + e, "f Nav/Home." + e,
                                            "f Nav/Index.htm", "f Nav/Title." + e}));
    // The page's "\n\r" becomes two CRLF breaks and a final CRLF is added, as in the
    // PageLinesEndInCrLf cases.
    EXPECT_EQ(test::fileBytes(t + "/Nav/Index.htm"),
              Bytes(std::string_view("<html>\r\n\r\n<body>\r\n</html>\r\n").begin(),
                    std::string_view("<html>\r\n\r\n<body>\r\n</html>\r\n").end()));
    const QImage logo = test::webPicture(30, 20, PixelFormat::Bit24).image();
    // Web-palette colours survive every format without loss, so decoded pixels can be compared
    // exactly. JPEG is the exception: Logo must equal cjpeg's -quality 90 output byte for byte,
    // and Home is only checked as valid by jpeginfo.
    if (e == "bmp") {
      EXPECT_EQ(test::fileBytes(t + "/Nav/Home.bmp"), hand);
      EXPECT_EQ(test::magickPixels(t + "/Logo.bmp"), test::rgbBytes(logo));
    } else if (e == "jpg") {
      EXPECT_EQ(test::fileBytes(t + "/Logo.jpg"), test::cjpegBytes(logo));
      EXPECT_TRUE(test::jpeginfoSaysOk(t + "/Nav/Home.jpg"));
    } else {
      EXPECT_EQ(test::gif2rgbPixels(t + "/Logo.gif", out.filePath("s.rgb")), test::rgbBytes(logo));
      EXPECT_EQ(test::pilPixels(t + "/Ad.gif"), test::rgbBytes(test::webPicture(46, 6, PixelFormat::Bit32).image()));
      // The codec was handed the banner's own bitmap.
      EXPECT_EQ(static_cast<TqmBanner &>(*project.objects()[3]).Bitmap.pixelFormat(), PixelFormat::Bit24);
    }
  }
}

// The second run uses the same folder plus a slash, and after one object has been removed.
TEST_F(PublishWizardTest, ATrailingSlashMakesNoDifferenceAndASecondRunRewrites) {
  TProject project;
  addPictureInAFolderAndOneWithout(project);
  publish(project, target, "rbBmp");
  const QStringList first = test::treeOf(target);
  // Corrupts A.bmp so that the second run must be seen to rewrite it with the bitmap's saved
  // bytes.
  test::writeBytes(target + "/G/A.bmp", Bytes(3, 0));
  // objects()[1] is B, because A was added first.
  project.removeObject(project.objects()[1].get());
  publish(project, target + "/", "rbBmp");
  EXPECT_EQ(test::treeOf(target), first);  // B.bmp of the removed object stays
  EXPECT_EQ(test::fileBytes(target + "/G/A.bmp"), test::webPicture(4, 4, PixelFormat::Bit24).saveToBytes());
  EXPECT_TRUE(scripted().boxes.empty());
}

// Group "Gone" is never added with addGroup, so its folder is not made and Middle.bmp cannot be
// created. First is written before the failure and Last never is; the wizard stays on the progress
// page.
TEST_F(PublishWizardTest, AFailingObjectStopsTheRunOnTheProgressPage) {
  TProject project;
  add<TqmImage>(project, "", "First").Bitmap = test::webPicture(4, 4, PixelFormat::Bit24);
  add<TqmImage>(project, "Gone", "Middle").Bitmap = test::webPicture(4, 4, PixelFormat::Bit24);
  add<TqmImage>(project, "", "Last").Bitmap = test::webPicture(4, 4, PixelFormat::Bit24);
  auto w = publish(project, target, "rbBmp");
  ASSERT_EQ(scripted().boxes.size(), 1u);
  EXPECT_EQ(scripted().boxes[0].text, "Cannot create file " + target + "/Gone/Middle.bmp.");
  EXPECT_EQ(w->currentPage(), "publish");
  EXPECT_EQ(test::treeOf(target), QStringList{"f First.bmp"});
}

// Each case puts a regular file where a folder is needed. The only box names that folder, and the
// wizard returns to the first page.
TEST_F(PublishWizardTest, AFolderThatCannotBeMadeStopsTheRun) {
  // A regular file where a folder must go stops even root.
  struct Case {
    const char *what;
    const char *file;      // made below the temporary folder first
    const char *location;  // below the temporary folder
    const char *folder;    // the one reported
    QStringList tree;      // of the temporary folder afterwards
  } cases[] = {
      {"the target's parent is a file", "in", "in/site", "in/site", {"f in"}},
      {"the target is a file", "site", "site", "site", {"f site"}},
      {"a project folder's place holds a file", "site/B", "site", "site/B", {"d site", "d site/A", "f site/B"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    test::resetScripted();
    QTemporaryDir out;
    const QString file = out.filePath(QString::fromLatin1(c.file));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
    test::writeBytes(file, Bytes{'x'});
    TProject project;
    for (const char *group : {"A", "B", "C"}) {
      project.addGroup(group);
      add<TqmImage>(project, group, "Pic").Bitmap = test::webPicture(4, 4, PixelFormat::Bit24);
    }
    add<TqmImage>(project, "", "Top").Bitmap = test::webPicture(4, 4, PixelFormat::Bit24);
    auto w = publish(project, out.filePath(QString::fromLatin1(c.location)), "rbBmp");
    ASSERT_EQ(scripted().boxes.size(), 1u);
    EXPECT_EQ(scripted().boxes[0].text, "Cannot create folder " + out.filePath(QString::fromLatin1(c.folder)) + ".");
    EXPECT_EQ(w->currentPage(), "first") << "another location may be chosen";
    EXPECT_EQ(test::treeOf(out.path()), c.tree) << "nothing after it";
  }
}

// Each dangerous group or name is refused with a box showing the path in escaped form. Control
// bytes appear as \n, \t, \r or \xNN, so "bell\x07" reads "bell\\x07.gif". "ok" is written before
// the refusal and "after" never is. Nothing appears outside in/site.
TEST_F(PublishWizardTest, NamesCannotWriteOutsideTheTarget) {
  // clang-format off
  const struct { std::string group, name, file; } cases[] = {
      {"", "../evil", "../evil.gif"}, {"..", "x", "../x.gif"}, {"", "..", "...gif"},
      {"a/b", "x", "a/b/x.gif"}, {"", "/tmp/abs", "/tmp/abs.gif"}, {"", "a\\b", "a\\b.gif"},
      {"", "", ".gif"}, {"", "line\nbreak", "line\\nbreak.gif"}, {"", "tab\there", "tab\\there.gif"},
      {"", "bell\x07", "bell\\x07.gif"}, {"c1\x81", "x", "c1\\x81/x.gif"}, {"", "cr\r", "cr\\r.gif"},
      // clang-format on
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.file);
    test::resetScripted();
    QTemporaryDir out;
    const QString t = out.path() + "/in/site";
    ASSERT_TRUE(QDir().mkpath(t));
    TProject project;
    // The bad groups are added as real groups, so the refusal comes from the name check and not
    // from a missing group.
    if (!c.group.empty()) project.addGroup(c.group);
    add<TqmButton>(project, "", "ok").Bitmap = test::webPicture(4, 4, PixelFormat::Bit24);
    add<TqmButton>(project, c.group, c.name).Bitmap = test::webPicture(4, 4, PixelFormat::Bit24);
    add<TqmButton>(project, "", "after").Bitmap = test::webPicture(4, 4, PixelFormat::Bit24);
    publish(project, t, "rbGif");
    ASSERT_EQ(scripted().boxes.size(), 1u);
    EXPECT_EQ(scripted().boxes[0].text, "Cannot create file " + t + "/" + QString::fromLatin1(c.file) + ".");
    EXPECT_EQ(test::treeOf(out.path()), (QStringList{"d in", "d in/site", "f in/site/ok.gif"}));
  }
}

// Each case rebuilds the target and plants one link in it that points outside. The link is at the
// file's place, at the group folder's place, or is a dangling file link. Each link is refused as
// "Cannot create file", and outside keeps only victim.bmp with its bytes, so a dangling link does
// not create its missing target either.
TEST_F(PublishWizardTest, NothingIsWrittenThroughASymbolicLink) {
  QTemporaryDir out;
  const QString outside = out.filePath("outside");
  ASSERT_TRUE(QDir().mkpath(outside));
  const Bytes kept = {'k', 'e', 'p', 't'};
  test::writeBytes(outside + "/victim.bmp", kept);
  struct Case {
    const char *what;
    std::string group, name;
    const char *link;  // below the target, pointing outside
    const char *linkTo;
  } cases[] = {
      {"the file is a link", "", "obj", "obj.bmp", "outside/victim.bmp"},
      {"the folder is a link", "Nav", "Home", "Nav", "outside"},
      {"a dangling link", "", "new", "new.bmp", "outside/missing.bmp"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    test::resetScripted();
    const QString t = out.filePath("site");
    QDir(t).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(t));
    ASSERT_TRUE(QFile::link(out.filePath(c.linkTo), t + "/" + c.link));
    TProject project;
    if (!c.group.empty()) project.addGroup(c.group);
    add<TqmImage>(project, c.group, c.name).Bitmap = test::webPicture(4, 4, PixelFormat::Bit24);
    publish(project, t, "rbBmp");
    ASSERT_EQ(scripted().boxes.size(), 1u);
    const QString file =
        c.group.empty() ? QString::fromStdString(c.name) : QString::fromStdString(c.group + "/" + c.name);
    EXPECT_EQ(scripted().boxes[0].text, "Cannot create file " + t + "/" + file + ".bmp.");
    EXPECT_EQ(test::treeOf(outside), QStringList{"f victim.bmp"});
    EXPECT_EQ(test::fileBytes(outside + "/victim.bmp"), kept);
  }
  // A target that is itself a link is the user's choice: it is followed.
  test::resetScripted();
  const QString linkedTarget = out.filePath("linked");
  ASSERT_TRUE(QFile::link(outside, linkedTarget));
  TProject project;
  add<TqmImage>(project, "", "through").Bitmap = test::webPicture(4, 4, PixelFormat::Bit24);
  publish(project, linkedTarget, "rbBmp");
  EXPECT_TRUE(scripted().boxes.empty());
  EXPECT_EQ(test::treeOf(outside), (QStringList{"f through.bmp", "f victim.bmp"}));
}

// Once the run ends, a power cut must take none of the site: every file is
// synced before it takes its name, and every folder that the run made or
// wrote into, and the one that holds the target's name, once at the end.
// The calls are the ones the process made.
TEST_F(PublishWizardTest, AFinishedRunIsOnTheDisk) {
  // steps(files) gives first the three steps for each file, in project order: an unnamed file is
  // made in its folder, synced, then linked to its name. The folder syncs follow in no fixed
  // order, so they are sorted. dir.path() is synced because it holds the target's name.
  TProject project;
  addPictureInAFolderAndOneWithout(project);
  add<TqmPage>(project, "G", "P").HTML = "<P>page";
  test::DiskCallWatch watch;
  auto w = publish(project, target, "rbGif");
  EXPECT_EQ(w->currentPage(), "finish");
  QStringList files, expected;
  for (const char *file : {"/G/A.gif", "/B.gif", "/G/P.htm"}) files << target + file;
  for (const QString &file : files)
    expected << "make unnamed in " + QFileInfo(file).path() << "sync " + file << "link " + file;
  const QStringList steps = watch.steps(files);
  ASSERT_EQ(steps.mid(0, expected.size()), expected);
  QStringList folders = steps.mid(expected.size());
  folders.sort();
  EXPECT_EQ(folders, (QStringList{"sync " + dir.path(), "sync " + target, "sync " + target + "/G"}));
}

// A folder that cannot be synced at the end is reported: the site is not
// on the disk for good, so the run does not finish.
TEST_F(PublishWizardTest, AFolderThatCannotBeSyncedIsReported) {
  TProject project;
  addPictureInAFolderAndOneWithout(project);
  // The first and the third folder syncs fail with EIO. Each run has its own new target, so the
  // target's parent, the target and G give three folder syncs. All three are still attempted, the
  // box reads "Stream write error." and the wizard stays on the progress page.
  for (int nth : {1, 3}) {
    SCOPED_TRACE(nth);
    test::resetScripted();
    test::DiskCallWatch watch;
    watch.fail(test::DiskCall::SyncFolder, nth, EIO);
    auto w = publish(project, dir.filePath(QString("site%1").arg(nth)), "rbBmp");
    ASSERT_EQ(scripted().boxes.size(), 1u);
    EXPECT_EQ(scripted().boxes[0].text, "Stream write error.");
    EXPECT_EQ(w->currentPage(), "publish");
    int syncs = 0;
    for (const test::DiskCallRecord &call : watch.calls()) syncs += call.call == test::DiskCall::SyncFolder;
    EXPECT_EQ(syncs, 3) << "the others are synced all the same";
  }
}

// A run into more folders than it holds open at once, under a descriptor
// limit that it would pass if it held them all, syncs every folder after
// the last name it made there and gives back every descriptor it took.
TEST_F(PublishWizardTest, ARunIntoManyFoldersHoldsFewOpen) {
  TProject project;
  // 60 more folders than FolderSyncs::kMaxHeld, under a limit of only kMaxHeld + 16 descriptors
  // above those already open, so holding every folder open would exceed it.
  const int folders = int(FolderSyncs::kMaxHeld) + 60;
  for (int i = 0; i < folders; ++i) {
    const std::string group = "G" + std::to_string(i);
    project.addGroup(group);
    add<TqmImage>(project, group, "A").Bitmap = test::webPicture(2, 2, PixelFormat::Bit24);
  }
  const int open = test::openDescriptorCount();
  test::DiskCallWatch watch;
  {
    test::ScopedDescriptorLimit limit(open, int(FolderSyncs::kMaxHeld) + 16);
    ASSERT_TRUE(limit.active());
    PublishRun run(project, publishTarget(target), ImageFileFormat::BMP);
    for (const auto &object : project.objects()) run.publish(*object);
    run.finish();
  }
  EXPECT_EQ(test::openDescriptorCount(), open);
  // Each group gives one folder entry and one file entry.
  EXPECT_EQ(test::treeOf(target).size(), 2 * folders);
  std::map<QString, size_t> named, synced;
  const std::vector<test::DiskCallRecord> calls = watch.calls();
  // For each folder the maps keep the index of the last Link or Rename and of the last folder
  // sync. Every folder must be synced after its last name was made, and two more syncs cover the
  // target and its parent.
  for (size_t i = 0; i < calls.size(); ++i) {
    if (calls[i].call == test::DiskCall::Link || calls[i].call == test::DiskCall::Rename) named[calls[i].folder] = i;
    if (calls[i].call == test::DiskCall::SyncFolder) synced[calls[i].folder] = i;
  }
  EXPECT_EQ(named.size(), size_t(folders));
  EXPECT_EQ(synced.size(), size_t(folders + 2)) << "every folder, the target and the one that holds it";
  for (const auto &[folder, at] : named) EXPECT_GT(synced[folder], at) << folder.toStdString();
}

// A run stopped between writing a file and naming it leaves a hidden
// temporary file, which must not stay in the site to be uploaded with it;
// a user's files that only look like one stay.
TEST_F(PublishWizardTest, ARunAgainRemovesWhatAStoppedRunLeftBehind) {
  TProject project;
  addPictureInAFolderAndOneWithout(project);
  publish(project, target, "rbBmp");
  QStringList site = test::treeOf(target);
  // These two names are expected to be removed by the next run. The four written below look
  // similar but must stay, so only the exact name form decides.
  test::writeBytes(target + "/.qm-2lq8t0rb1v3kd.tmp", Bytes(100, 1));
  test::writeBytes(target + "/G/.qm-000000000k1n5.tmp", Bytes(100, 2));
  // The user's own.
  for (const char *name : {"G/.notes", ".qm-abc.tmp", ".qm-0.tmp", "G/.qm-todo.tmp"}) {
    test::writeBytes(target + "/" + name, Bytes(1, 3));
    site << QString("f %1").arg(name);
  }
  publish(project, target, "rbBmp");
  EXPECT_TRUE(scripted().boxes.empty());
  site.sort();
  EXPECT_EQ(test::treeOf(target), site);
}

// A republish replaces files as a save does: the group and permissions a
// user gave a file stay, and a page the user made read-only is refused.
TEST_F(PublishWizardTest, ARepublishKeepsAFilesGroupAndRefusesAReadOnlyPage) {
  // Only root may set an arbitrary group on a file.
  if (geteuid() != 0) GTEST_SKIP() << "giving a file any group takes root";
  // Objects run in the order A, P, B, so B comes after the page that will be refused.
  TProject project;
  project.addGroup("G");
  add<TqmImage>(project, "G", "A").Bitmap = test::webPicture(4, 4, PixelFormat::Bit24);
  add<TqmPage>(project, "G", "P").HTML = "<P>new";
  add<TqmImage>(project, "", "B").Bitmap = test::webPicture(5, 5, PixelFormat::Bit24);
  publish(project, target, "rbBmp");
  const QByteArray shared = QFile::encodeName(target + "/G/A.bmp");
  // Group and mode are set on A.bmp and must still be there after it is replaced.
  ASSERT_EQ(chown(shared.constData(), 0, 4343), 0);
  ASSERT_EQ(chmod(shared.constData(), 0664), 0);
  const Bytes locked = {'o', 'l', 'd'};
  test::writeBytes(target + "/G/P.htm", locked);
  // The read-only page must be refused, its old bytes kept, and the run stopped before B.bmp is
  // rewritten.
  ASSERT_EQ(chmod(QFile::encodeName(target + "/G/P.htm").constData(), 0444), 0);
  test::writeBytes(target + "/B.bmp", Bytes(3, 0));

  auto w = publish(project, target, "rbBmp");
  ASSERT_EQ(scripted().boxes.size(), 1u);
  EXPECT_EQ(scripted().boxes[0].text, "Cannot create file " + target + "/G/P.htm.");
  EXPECT_EQ(w->currentPage(), "publish");
  struct stat st {};
  ASSERT_EQ(stat(shared.constData(), &st), 0);
  EXPECT_EQ(st.st_gid, 4343u);
  EXPECT_EQ(st.st_mode & 07777, 0664u);
  EXPECT_EQ(test::fileBytes(target + "/G/P.htm"), locked);
  EXPECT_EQ(test::fileBytes(target + "/B.bmp"), Bytes(3, 0)) << "the run stops at the refused page";
}

// A project with one group and no objects still makes the group's folder and reaches the finish
// page.
TEST_F(PublishWizardTest, AnEmptyProjectFinishesAndAnEmptyLocationIsRefused) {
  TProject project;
  project.addGroup("Only");
  auto w = publish(project, target, "rbJpeg");
  EXPECT_TRUE(scripted().boxes.empty());
  EXPECT_EQ(w->currentPage(), "finish");
  EXPECT_EQ(test::treeOf(target), QStringList{"d Only"});

  // Taken after the first run, so the refused run must add nothing at all to the temporary folder.
  const QStringList before = test::treeOf(dir.path());
  auto again = publish(project, "", "rbBmp");
  ASSERT_EQ(scripted().boxes.size(), 1u);
  EXPECT_EQ(scripted().boxes[0].text, "Select location.");
  EXPECT_EQ(again->currentPage(), "first");
  EXPECT_EQ(test::treeOf(dir.path()), before);
}

TEST_F(PublishWizardTest, PublishProjectProposesTheProjectsFolderAndCloses) {
  TProject project;
  // Saving gives the project its file name, from which the wizard proposes dir/web/. Pic is added
  // afterwards and is still published.
  project.saveToFile(dir.filePath("web.qm1"));
  add<TqmImage>(project, "", "Pic").Bitmap = test::webPicture(4, 4, PixelFormat::Bit24);
  bool shown = false;
  // PublishProject blocks in the modal wizard, so this timer fires inside its event loop. It
  // checks the proposed location, clicks Next to run the publish, then clicks BitBtn1 to close.
  // `shown` proves the callback found the wizard.
  QTimer::singleShot(0, [&] {
    auto *w = qobject_cast<TfrmPublish *>(QApplication::activeModalWidget());
    if (!w) return;
    shown = true;
    EXPECT_EQ(layoutChild<TDirectoryEdit>(w, "deLocation")->text(), dir.filePath("web") + "/");
    layoutChild<QPushButton>(w, "btnNext")->click();
    layoutChild<QPushButton>(w, "BitBtn1")->click();
  });
  PublishProject(project);
  EXPECT_TRUE(shown);
  // No modal widget remains, so the wizard closed before PublishProject returned.
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_EQ(test::treeOf(dir.filePath("web")), QStringList{"f Pic.bmp"});
}

}  // namespace
}  // namespace qm
