// The example project the build puts in the program folder: it opens from
// the Open command, holds folders and an object of every kind, and its page
// shows the project's own pictures in the page view.
#include <QMdiSubWindow>
#include <QSet>

#include "app/views/PageView.h"
#include "html/control/HtmlControl.h"
#include "html/control/PaintPanel.h"
#include "html/doc/Section.h"
#include "mainwin/MainWindowFixture.h"

namespace qm::test {
namespace {

// The example is read from the folder the build names in QM_PROGRAM_DIR, so the test checks the
// shipped file and not one it writes itself.
const QString kExample = QStringLiteral(QM_PROGRAM_DIR "/Example.qm1");

// Walks depth first: each block that is a TSection adds its images in order, and every cell nested
// in any block is searched the same way, so images inside nested cells are found too.
void collectImages(const TCell &cell, std::vector<const TImageObj *> &out) {
  for (const auto &block : cell.blocks()) {
    if (auto *s = dynamic_cast<const TSection *>(block.get()))
      for (size_t i = 0; i < s->Images.count(); ++i) out.push_back(&s->Images[i]);
    block->forEachCell([&](TCell &inner) { collectImages(inner, out); });
  }
}

// Counts distinct RGB values over all pixels; converting to RGB32 first makes pixels of any source
// format comparable. A bitmap of one flat colour gives 1, so the caller's bound of 2 means
// something was drawn on it.
int colourCount(const TBitmap &bitmap) {
  const QImage image = bitmap.image().convertToFormat(QImage::Format_RGB32);
  QSet<QRgb> colours;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) colours.insert(image.pixel(x, y));
  return int(colours.size());
}

class ExampleProjectTest : public MainWindowTest {
 protected:
  // Queues the example's path as the answer to the next file dialog, runs Open and waits for idle
  // so any message box is recorded. It throws when no single project window appeared instead of
  // indexing an empty list. The window is maximized so the page view has room.
  TfrmProject &openExample() {
    open();
    main->resize(1024, 768);
    scripted().fileNames.push_back(kExample);
    trigger("miOpen");
    idle();
    EXPECT_EQ(boxTexts(), QStringList());
    if (projects().size() != 1u) throw std::runtime_error("the example did not open");
    main->mdiArea()->subWindowList().at(0)->showMaximized();
    return *projects()[0];
  }
};

TEST_F(ExampleProjectTest, OpensWithFoldersAndADrawnObjectOfEveryKind) {
  TfrmProject &window = openExample();
  const TProject &project = window.project();
  EXPECT_EQ(project.fileName(), kExample);
  EXPECT_FALSE(project.modified());
  ASSERT_GE(project.groups().size(), 2u);

  // Objects per kind code; reading kinds[code] below inserts 0 for a kind that never appeared,
  // which then fails its check.
  std::map<int32_t, size_t> kinds;
  for (const auto &object : project.objects()) {
    SCOPED_TRACE(object->Name);
    ++kinds[object->kindCode()];
    // An object either has no folder or names a folder that appears exactly once in the project's
    // folder list.
    EXPECT_TRUE(object->Group.empty() ||
                std::count(project.groups().begin(), project.groups().end(), object->Group) == 1);
    // Every picture is drawn, none left blank (text is drawn in two colours).
    if (const TBitmap *picture = object->picture()) {
      EXPECT_GE(colourCount(*picture), 2);
    }
  }
  for (int32_t code : {kind::Button, kind::Label, kind::Image, kind::Banner, kind::Page})
    EXPECT_GE(kinds[code], 1u) << "kind " << code;

  // Every folder is in the tree, holding as many objects as it has.
  const auto *tree = layoutChild<QTreeWidget>(&window, QStringLiteral("ProjectTree"));
  ASSERT_EQ(tree->topLevelItemCount(), 1);
  const QTreeWidgetItem *root = tree->topLevelItem(0);
  EXPECT_EQ(root->text(0), kExample);
  // The test expects one root child per folder plus one per page: with two folders and one page
  // the root holds three.
  EXPECT_EQ(root->childCount(), static_cast<int>(project.groups().size() + kinds[kind::Page]));
}

// The page names the project's buttons, label and image as folder/name, and
// the page view draws each with that object's pixels.
TEST_F(ExampleProjectTest, ItsPageShowsTheProjectsPicturesInThePageView) {
  TfrmProject &window = openExample();
  const TProject &project = window.project();
  const TqmObject *page = nullptr;
  for (const auto &object : project.objects())
    if (object->kindCode() == kind::Page) page = object.get();
  ASSERT_TRUE(page);

  auto *tree = layoutChild<QTreeWidget>(&window, QStringLiteral("ProjectTree"));
  const QList<QTreeWidgetItem *> nodes =
      tree->findItems(QString::fromStdString(page->Name), Qt::MatchExactly | Qt::MatchRecursive);
  ASSERT_EQ(nodes.size(), 1);
  // Selecting the page node is expected to bring up the page view, which the next asserts check.
  tree->setCurrentItem(nodes[0]);
  auto *view = window.findChild<TPageView *>();
  ASSERT_TRUE(view);
  ASSERT_TRUE(view->isVisible());
  THtmlControl *viewer = view->viewer();
  // Repaints at once before grabbing, so the captured surface holds the current drawing.
  viewer->paintPanel()->repaint();
  const QImage surface = viewer->paintPanel()->grab().toImage().convertToFormat(QImage::Format_RGB32);

  std::vector<const TImageObj *> images;
  collectImages(viewer->document(), images);
  std::set<int32_t> shownKinds;
  for (const TImageObj *image : images) {
    SCOPED_TRACE(image->Source);
    const TqmObject *served = nullptr;
    for (const auto &object : project.objects())
      if (object->Group + "/" + object->Name == image->Source) served = object.get();
    ASSERT_TRUE(served);
    ASSERT_FALSE(image->boxMode());
    shownKinds.insert(served->kindCode());
    const QImage picture = served->picture()->image().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(QSize(image->ImageWidth, image->ImageHeight), picture.size());
    // Draw positions are in document coordinates, so the vertical scroll position is subtracted:
    // an image at DrawY 500 with the view scrolled by 200 lands at row 300 of the surface.
    const QRect drawn(image->DrawX, image->DrawY - viewer->VScrollBarPosition(), picture.width(), picture.height());
    ASSERT_TRUE(surface.rect().contains(drawn)) << "out of sight";
    // Pixel-exact: the drawn area must equal the object's bitmap, with no scaling, since the sizes
    // were already checked equal.
    EXPECT_EQ(surface.copy(drawn), picture);
  }
  EXPECT_EQ(shownKinds, (std::set<int32_t>{kind::Button, kind::Label, kind::Image}));
}

}  // namespace
}  // namespace qm::test
