// One request's whole road through the real program: start-up with the
// built program folder (so the standard banner plug-in loads), a new
// project, a folder, a banner from "Standard Banner", GIF export, saving and
// reopening, publishing as GIF, JPEG and BMP, and a page that shows a
// button of the project.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <functional>

#include "app/Startup.h"
#include "app/core/model/QmBanner.h"
#include "app/core/model/QmPage.h"
#include "app/model/Project.h"
#include "app/windows/MainWindow.h"
#include "app/views/PageView.h"
#include "app/windows/ProjectWindow.h"
#include "html/control/HtmlControl.h"
#include "html/control/PaintPanel.h"
#include "html/doc/Section.h"
#include "platform/ui/Layout.h"
#include "support/IdleMoment.h"
#include "support/ModalDriver.h"
#include "support/Patience.h"
#include "support/ScopedEnv.h"
#include "support/ScriptedSeams.h"
#include "widgets/KitSpeedButton.h"

namespace qm {
namespace {

using test::answerNewStandardBanner;
using test::idle;
using test::scripted;
using test::whenModal;

// Converts to RGB32 so pictures from different decoders and formats compare pixel for pixel,
// whatever depth or alpha each came with.
QImage rgb(const QImage &image) { return image.convertToFormat(QImage::Format_RGB32); }

// The picture in a GIF file as giflib's own decoder reads it.
QImage decodedByGiflib(const QString &file, QSize size) {
  QProcess p;
  p.start(QStringLiteral("gif2rgb"), {QStringLiteral("-1"), file});
  if (!test::finished(p) || p.exitCode() != 0) return {};
  const QByteArray raw = p.readAllStandardOutput();
  if (raw.size() != size.width() * size.height() * 3) return {};
  QImage out(size, QImage::Format_RGB32);
  const auto *b = reinterpret_cast<const uchar *>(raw.constData());
  for (int y = 0; y < size.height(); ++y)
    for (int x = 0; x < size.width(); ++x, b += 3) out.setPixel(x, y, qRgb(b[0], b[1], b[2]));
  return out;
}

// The picture as the codec's default reduction leaves it: each pixel the
// colour of the 216-colour cube at level (value + 3) / 51 per channel.
QImage onColourCube(const QImage &image) {
  QImage out = image;
  auto step = [](int c) { return (c + 3) / 51 * 51; };
  for (int y = 0; y < out.height(); ++y)
    for (int x = 0; x < out.width(); ++x) {
      const QRgb p = out.pixel(x, y);
      out.setPixel(x, y, qRgb(step(qRed(p)), step(qGreen(p)), step(qBlue(p))));
    }
  return out;
}

// Mean difference of one channel between two pictures of one size.
double meanDifference(const QImage &a, const QImage &b) {
  double sum = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
    }
  return sum / (3.0 * a.width() * a.height());
}

class RequestRoad : public ::testing::Test {
 protected:
  // Every open project is marked unmodified before main is destroyed, so teardown meets no project
  // with unsaved changes; pending events then run before endProgram, and the scripted answers and
  // the working folder are reset for the next test.
  void TearDown() override {
    if (main) {
      for (QMdiSubWindow *s : main->mdiArea()->subWindowList())
        if (auto *p = qobject_cast<TfrmProject *>(s->widget())) p->project().setModified(false);
      main.reset();
    }
    QApplication::processEvents();
    endProgram();
    test::resetScripted();
    QDir::setCurrent(savedDir);
  }

  // Finds a named object in main's layout; a missing name gives null, which trigger and press
  // assert.
  template <class T>
  T *child(const char *name) {
    return layoutChild<T>(main.get(), QString::fromLatin1(name));
  }
  // Both run after the idle moment, once whenModal has been armed.
  void trigger(const char *action) {
    QAction *a = child<QAction>(action);
    ASSERT_TRUE(a) << action;
    ASSERT_TRUE(a->isEnabled()) << action;
    a->trigger();
  }
  // The same checks as trigger, for a speed button, which is clicked through its own Click method.
  void press(const char *button) {
    auto *b = child<TKitSpeedButton>(button);
    ASSERT_TRUE(b) << button;
    ASSERT_TRUE(b->isEnabled()) << button;
    b->Click();
  }
  // The wizard is modal and press does not return until it closes, so whenModal is armed first;
  // its lambda checks the format's radio button and pushes btnNext, and BitBtn1 is the button name
  // handed to whenModal with it.
  void publishAs(const char *radio) {
    idle();
    whenModal(
        QStringLiteral("frmPublish"),
        [&](QWidget &wizard) {
          wizard.findChild<QRadioButton *>(QString::fromLatin1(radio))->setChecked(true);
          wizard.findChild<QPushButton *>(QStringLiteral("btnNext"))->click();
        },
        QStringLiteral("BitBtn1"));
    press("btnPublish");
  }

  // config's initializer reads dir.path(); members are built in declaration order, so dir must
  // stay declared above config.
  QTemporaryDir dir;
  // Taken when the fixture is built, before the test moves the working folder, so TearDown can
  // restore it.
  QString savedDir = QDir::currentPath();
  // XDG_CONFIG_HOME on the next line sends configuration into the temporary folder, away from the
  // user's own.
  test::ScopedEnv home{"QUARTZMINT_HOME", QByteArray(QM_PROGRAM_DIR)};
  test::ScopedEnv config{"XDG_CONFIG_HOME", (dir.path() + "/config").toLocal8Bit()};
  std::unique_ptr<TfrmQuartzMint> main;
};

TEST_F(RequestRoad, BannerIsMadeExportedSavedReopenedAndPublishedInEveryFormat) {
  QDir::setCurrent(dir.path());  // the plug-in's exchange file goes here
  // main stays null when start-up fails, which the assert catches before any use.
  prepareUnits();
  main = startProgram();
  ASSERT_TRUE(main);

  idle();
  trigger("miCreate");
  idle();
  TfrmProject *window = main->activeProject();
  ASSERT_TRUE(window);
  press("btnCreateGroup");
  idle();

  // answerNewStandardBanner scripts the plug-in's answers, the name "Sale" and the text "Today",
  // and sets ranPlugin once the plug-in has run.
  bool ranPlugin = false;
  answerNewStandardBanner(QStringLiteral("Sale"), QStringLiteral("Today"), ranPlugin);
  trigger("miCreateBanner");
  ASSERT_TRUE(ranPlugin);
  // The new project holds nothing else, so the banner is its only object, placed in the "New
  // Group" folder that btnCreateGroup made.
  ASSERT_EQ(window->project().objects().size(), 1u);
  const auto *banner = dynamic_cast<const TqmBanner *>(window->project().objects()[0].get());
  ASSERT_TRUE(banner);
  EXPECT_EQ(banner->Group, "New Group");
  const QImage picture = rgb(banner->Bitmap.image());
  // picture is the reference for every later check of the exported, saved and published files.
  ASSERT_EQ(picture.size(), QSize(468, 60));

  // Export: select the banner in the tree, then File > Export > GIF.
  auto *tree = window->findChild<QTreeWidget *>(QStringLiteral("ProjectTree"));
  ASSERT_TRUE(tree);
  // MatchRecursive is needed because the banner's item sits under its group's item, not at the top
  // of the tree.
  const auto found = tree->findItems(QStringLiteral("Sale"), Qt::MatchExactly | Qt::MatchRecursive);
  ASSERT_EQ(found.size(), 1);
  tree->setCurrentItem(found[0]);
  const QString exported = dir.filePath(QStringLiteral("exported.gif"));
  // The scripted file dialog takes its answer from this queue, so the export path is pushed before
  // the action that asks for it.
  scripted().fileNames.push_back(exported);
  idle();
  // The export options dialog is accepted unchanged.
  whenModal(
      QStringLiteral("frmExport"), [](QWidget &) {}, QStringLiteral("btnExport"));
  trigger("miExpGIF");
  // fileDialogs records each file dialog the program asked for, so its title shows which exporter
  // ran.
  ASSERT_FALSE(scripted().fileDialogs.empty());
  EXPECT_EQ(scripted().fileDialogs.back().title, QStringLiteral("GIF98a Export"));
  ASSERT_TRUE(QFile::exists(exported));
  // The expected GIF content is the colour-cube reduction of picture; giflib and Qt's own GIF
  // reader must both decode exactly that.
  const QImage reduced = onColourCube(picture);
  EXPECT_EQ(decodedByGiflib(exported, picture.size()), reduced);
  QImageReader reader(exported);
  EXPECT_EQ(reader.format(), QByteArray("gif"));
  EXPECT_EQ(rgb(reader.read()), reduced);

  // File > Save asks for a name for the unnamed project.
  const QString projectFile = dir.filePath(QStringLiteral("site.qm1"));
  scripted().fileNames.push_back(projectFile);
  idle();
  // The unnamed project takes the queued name, and a successful save clears the modified flag.
  trigger("miSave");
  EXPECT_FALSE(window->project().modified());
  // A separate TProject reads the file back, so the checks see what was written rather than the
  // open project; the banner's pixels must survive unchanged.
  TProject reopened;
  reopened.loadFromFile(projectFile);
  ASSERT_EQ(reopened.objects().size(), 1u);
  const auto *again = dynamic_cast<const TqmBanner *>(reopened.objects()[0].get());
  ASSERT_TRUE(again);
  EXPECT_EQ(again->Name, "Sale");
  EXPECT_EQ(again->Group, "New Group");
  EXPECT_EQ(rgb(again->Bitmap.image()), picture);

  // Publish three times into the proposed folder "site/".
  const QString published = dir.filePath(QStringLiteral("site/New Group/Sale"));
  // Each call arms its own wizard answer, so the three publishes run one after another, one format
  // each.
  publishAs("rbGif");
  publishAs("rbJpeg");
  publishAs("rbBmp");
  // gtest builds the streamed message only when the expectation fails, so front() is read only
  // when boxes holds an entry.
  EXPECT_TRUE(scripted().boxes.empty()) << scripted().boxes.front().text.toStdString();

  EXPECT_EQ(decodedByGiflib(published + ".gif", picture.size()), reduced);
  QFile gifFile(published + ".gif"), exportFile(exported);
  ASSERT_TRUE(gifFile.open(QIODevice::ReadOnly) && exportFile.open(QIODevice::ReadOnly));
  // The published GIF must equal the exported file byte for byte.
  EXPECT_EQ(gifFile.readAll(), exportFile.readAll());

  QImageReader jpeg(published + ".jpg");
  EXPECT_EQ(jpeg.format(), QByteArray("jpeg"));
  const QImage jpegPicture = rgb(jpeg.read());
  ASSERT_EQ(jpegPicture.size(), picture.size());
  // JPEG is lossy, so only the mean per-channel difference is bounded, below 6 on the 0 to 255
  // scale.
  EXPECT_LT(meanDifference(jpegPicture, picture), 6.0);  // lossy, yet the same picture

  QImageReader bmp(published + ".bmp");
  EXPECT_EQ(bmp.format(), QByteArray("bmp"));
  // BMP keeps every pixel.
  EXPECT_EQ(rgb(bmp.read()), picture);

  QStringList names = QDir(dir.filePath(QStringLiteral("site/New Group"))).entryList(QDir::Files);
  // Sorting makes the check independent of listing order; exactly three names means no extra or
  // temporary file remains.
  names.sort();
  EXPECT_EQ(names, (QStringList{"Sale.bmp", "Sale.gif", "Sale.jpg"}));

  // A button with clip art, and a page that shows it by its folder and name
  // beside the banner, which pages are never given.
  whenModal(
      QStringLiteral("frmNewButton"),
      [](QWidget &dlg) { dlg.findChild<QLineEdit *>(QStringLiteral("edName"))->setText(QStringLiteral("Home")); },
      QStringLiteral("btnOK"));
  trigger("miCreateButton");
  // The new button is selected in the tree so the clip-art command works on it.
  const auto homeItems = tree->findItems(QStringLiteral("Home"), Qt::MatchExactly | Qt::MatchRecursive);
  ASSERT_EQ(homeItems.size(), 1);
  tree->setCurrentItem(homeItems[0]);
  idle();
  whenModal(
      QStringLiteral("frmBClipArt"),
      [](QWidget &dlg) { dlg.findChild<QLineEdit *>(QStringLiteral("edCaption"))->setText(QStringLiteral("Home")); },
      QStringLiteral("Button1"));
  // The clip-art command is looked up in the project window's own layout, not in main's.
  layoutChild<QAction>(window, QStringLiteral("miBtnClipArt"))->trigger();
  // Objects are searched by name because the project now holds both the banner and the button.
  const TqmObject *homeButton = nullptr;
  for (const auto &o : window->project().objects())
    if (o->Name == "Home") homeButton = o.get();
  ASSERT_TRUE(homeButton);
  EXPECT_EQ(homeButton->Group, "New Group");

  idle();
  whenModal(
      QStringLiteral("frmNewPage"), [](QWidget &) {}, QStringLiteral("btnOK"));
  // The page commands are hidden; the project window still has its own.
  layoutChild<QAction>(window, QStringLiteral("miNewPage"))->trigger();
  TqmPage *page = nullptr;
  for (const auto &o : window->project().objects())
    if (auto *p = dynamic_cast<TqmPage *>(o.get())) page = p;
  ASSERT_TRUE(page);
  // What a page plug-in would write.
  page->HTML =
      "<HTML><BODY BGCOLOR=white><P>Welcome<P><IMG SRC=\"New Group/Home\"> <IMG SRC=\"New Group/Sale\">"
      "</BODY></HTML>";
  // The tree is rebuilt before the page is looked up under its default name "New Page".
  window->RefreshTree();
  const auto pageItems = tree->findItems(QStringLiteral("New Page"), Qt::MatchExactly | Qt::MatchRecursive);
  ASSERT_EQ(pageItems.size(), 1);
  tree->setCurrentItem(pageItems[0]);
  idle();
  // Selecting the page and letting the idle moment pass shows the page view, which is asserted
  // visible before its viewer is read.
  auto *pageView = window->findChild<TPageView *>(QStringLiteral("PageView"));
  ASSERT_TRUE(pageView);
  ASSERT_TRUE(pageView->isVisible());
  THtmlControl *viewer = pageView->viewer();
  std::vector<const TImageObj *> images;
  // Images are gathered from every section in document order, so images[0] is the button and
  // images[1] the banner.
  for (const auto &block : viewer->document().blocks())
    if (auto *section = dynamic_cast<const TSection *>(block.get()))
      for (const auto &image : section->Images) images.push_back(image.get());
  ASSERT_EQ(images.size(), 2u);
  EXPECT_FALSE(images[0]->boxMode());
  EXPECT_TRUE(images[1]->boxMode()) << "a banner is never served";
  // The panel is repainted before the grab, so the grabbed picture shows the page as it stands
  // now.
  viewer->paintPanel()->repaint();
  const QImage shown = rgb(viewer->paintPanel()->grab().toImage());
  const QImage button = rgb(homeButton->picture()->image());
  ASSERT_EQ(QSize(images[0]->ImageWidth, images[0]->ImageHeight), button.size());
  // DrawX and DrawY are document coordinates; subtracting the vertical scroll position gives the
  // spot on the paint panel, where the button's picture must appear pixel for pixel at its own
  // size.
  EXPECT_EQ(shown.copy(QRect(QPoint(images[0]->DrawX, images[0]->DrawY - viewer->VScrollBarPosition()), button.size())),
            button);
  EXPECT_TRUE(scripted().boxes.empty());
}

}  // namespace
}  // namespace qm
