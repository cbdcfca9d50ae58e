// The page view: the page's lines to the viewer, and the project's own
// pictures served by "folder/name".
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "app/core/model/QmBanner.h"
#include "app/core/model/QmButton.h"
#include "app/core/model/QmImage.h"
#include "app/core/model/QmLabel.h"
#include "app/core/model/QmPage.h"
#include "app/dialogs/NewObjectDialog.h"
#include "app/model/Project.h"
#include "app/views/PageView.h"
#include "html/control/HtmlControl.h"
#include "html/control/PaintPanel.h"
#include "html/doc/Section.h"
#include "html/images/ImageCache.h"
#include "platform/io/ByteStream.h"
#include "platform/text/StringList.h"
#include "platform/ui/Layout.h"
#include "support/Patience.h"

namespace qm {
namespace {

// One-colour bitmap, so the colour read back from the viewer tells which object's picture was
// served.
TBitmap filled(int w, int h, QRgb rgb) {
  TBitmap b(w, h);
  b.edit().fill(rgb);
  return b;
}

// The bytes saveToStream writes, which is the reference a served stream must equal.
std::vector<uint8_t> bitmapStream(const TBitmap &bitmap) {
  ByteWriter out;
  bitmap.saveToStream(out);
  return out.take();
}

// Adds an object named `name` to `group`; pages get no bitmap, and the reference returned is the
// one the project now holds.
template <class T>
T &add(TProject &project, const std::string &group, const std::string &name, QRgb rgb, int w = 12, int h = 8) {
  auto object = std::make_unique<T>();
  object->Name = name;
  if constexpr (!std::is_same_v<T, TqmPage>) object->setBitmap(filled(w, h, rgb));
  return static_cast<T &>(project.addObject(group, std::move(object)));
}

class PageViewTest : public ::testing::Test {
 protected:
  // The project holds Logo and two images both named Dup in the root group "", and Home, Title,
  // Ban and P in Nav; an empty page is shown so the view knows the project before any request.
  void SetUp() override {
    view = TBox::make<TPageView>();
    view->resize(400, 300);
    view->show();
    add<TqmImage>(project, "", "Logo", qRgb(255, 0, 0), 12, 8);
    add<TqmButton>(project, "Nav", "Home", qRgb(0, 0, 255), 30, 10);
    add<TqmLabel>(project, "Nav", "Title", qRgb(0, 128, 0), 20, 6);
    add<TqmBanner>(project, "Nav", "Ban", qRgb(1, 2, 3));
    add<TqmPage>(project, "Nav", "P", 0);
    add<TqmImage>(project, "", "Dup", qRgb(9, 9, 9), 5, 5);
    add<TqmImage>(project, "", "Dup", qRgb(7, 7, 7), 6, 4);
    page.Name = "empty";
    view->ShowPage(page, project);
  }

  // What the view answers for a source.
  const HostStream *ask(TPageView &v, const std::string &src) {
    const HostStream *stream = nullptr;
    // Calls the view's image-request handler directly, as the viewer would; a stream left null
    // means the source is not served.
    v.pgViewImageRequest(v.viewer(), src, stream);
    return stream;
  }

  // Shows a page of one image and returns the picture the viewer got.
  const TImageObj &show(const std::string &src) {
    page.Name = "pictures";
    // The page is replaced by one image, so its section is the first one with images.
    page.HTML = "<HTML><BODY><IMG SRC=\"" + src + "\"></BODY></HTML>";
    view->ShowPage(page, project);
    for (const auto &b : view->viewer()->document().blocks())
      if (auto *s = dynamic_cast<const TSection *>(b.get()); s && s->Images.count()) return s->Images[0];
    // The returned reference lives in the viewer's document, so it holds only until the next
    // ShowPage.
    throw std::runtime_error("no image");
  }

  const TqmObject &object(const std::string &name, size_t nth = 0) {
    for (const auto &o : project.objects())
      if (o->Name == name && nth-- == 0) return *o;
    throw std::runtime_error("no object");
  }

  std::unique_ptr<TPageView> view;
  TProject project;
  TqmPage page;
};

TEST_F(PageViewTest, ServesButtonsLabelsAndImagesByExactFolderAndName) {
  // Only buttons, labels and images are served, by folder, slash and name matched exactly: letter
  // case, a missing slash and a trailing space all fail, and the root group is the empty text
  // before the slash.
  const struct {
    const char *src;
    const char *object;  // whose bitmap is served, or none
  } rows[] = {
      {"/Logo", "Logo"},      {"/logo", nullptr},    {"Logo", nullptr},    {"/Logo ", nullptr}, {"Nav/Home", "Home"},
      {"Nav/Title", "Title"}, {"nav/Home", nullptr}, {"Nav/Ban", nullptr}, {"Nav/P", nullptr},  {"/Home", nullptr},
  };
  for (const auto &r : rows) {
    const HostStream *stream = ask(*view, r.src);
    if (!r.object) {
      EXPECT_EQ(stream, nullptr) << r.src;
      continue;
    }
    ASSERT_NE(stream, nullptr) << r.src;
    EXPECT_EQ(stream->data, bitmapStream(*object(r.object).picture())) << r.src;
    // Served bytes are the bitmap as saved, which begins with the BM signature.
    ASSERT_GE(stream->data.size(), 2u);
    EXPECT_EQ(stream->data[0], 'B');
    EXPECT_EQ(stream->data[1], 'M');
  }
  // Two of one name: both bitmaps, the second right after the first.
  const HostStream *dup = ask(*view, "/Dup");
  ASSERT_NE(dup, nullptr);
  const std::vector<uint8_t> first = bitmapStream(*object("Dup", 0).picture());
  const std::vector<uint8_t> second = bitmapStream(*object("Dup", 1).picture());
  ASSERT_EQ(dup->data.size(), first.size() + second.size());
  EXPECT_TRUE(std::equal(first.begin(), first.end(), dup->data.begin()));
  EXPECT_EQ(dup->data[first.size()], 'B');
  EXPECT_EQ(dup->data[first.size() + 1], 'M');
}

TEST_F(PageViewTest, WithoutAProjectNothingIsServed) {
  auto fresh = TBox::make<TPageView>();
  // A view never given a page has no project, so even a name that exists in another project is not
  // served.
  EXPECT_EQ(ask(*fresh, "/Logo"), nullptr);
}

TEST_F(PageViewTest, ThePageShowsTheProjectsPictures) {
  // The colour is read back from the painted panel; a second "/Logo" checks a source shown again,
  // and "/Dup" shows the first of the two bitmaps served together.
  const struct {
    const char *src;
    QRgb colour;  // of the served picture; 0 for the viewer's error image
  } rows[] = {
      {"/Logo", qRgb(255, 0, 0)},    {"/logo", 0},
      {"Nav/Home", qRgb(0, 0, 255)}, {"Nav/Ban", 0},
      {"/Logo", qRgb(255, 0, 0)},    {"/Dup", qRgb(9, 9, 9)},
  };
  for (const auto &r : rows) {
    const TImageObj &image = show(r.src);
    // Without an answer the image shows the viewer's error box.
    EXPECT_EQ(image.boxMode(), !r.colour) << r.src;
    if (!r.colour) continue;
    // Repaints at once so the grab shows this picture, not an earlier frame.
    view->viewer()->paintPanel()->repaint();
    const QImage surface = view->viewer()->paintPanel()->grab().toImage();
    // DrawX and DrawY are document positions; taking off the vertical scroll position gives the
    // panel's pixel, one in from the picture's corner.
    EXPECT_EQ(surface.pixel(image.DrawX + 1, image.DrawY - view->viewer()->VScrollBarPosition() + 1), r.colour)
        << r.src;
  }
}

// The viewer's cache is the process's: a redrawn picture, or another
// project's picture of the same name, must not stand in for the new one.
TEST_F(PageViewTest, APageNeverShowsAStalePicture) {
  ASSERT_FALSE(show("/Logo").boxMode());
  auto &logo = dynamic_cast<TqmImage &>(const_cast<TqmObject &>(object("Logo")));
  // Redrawn at a new size, so a width of 14 proves the viewer got the new bitmap and not the
  // cached 12x8 one.
  logo.setBitmap(filled(14, 9, qRgb(0, 200, 0)));
  const TImageObj &again = show("/Logo");
  ASSERT_FALSE(again.boxMode());
  EXPECT_EQ(again.ImageWidth, 14);

  // Another project's window shows its own "/Logo" while this one shows ours.
  TProject other;
  add<TqmImage>(other, "", "Logo", qRgb(50, 60, 70), 3, 3);
  auto otherView = TBox::make<TPageView>();
  TqmPage otherPage;
  otherPage.HTML = "<IMG SRC=\"/Logo\">";
  // Shown before ours is shown again, so both views hold a "/Logo" from different projects at the
  // same time.
  otherView->ShowPage(otherPage, other);
  const TImageObj *theirs = nullptr;
  for (const auto &b : otherView->viewer()->document().blocks())
    if (auto *s = dynamic_cast<const TSection *>(b.get()); s && s->Images.count()) theirs = &s->Images[0];
  ASSERT_TRUE(theirs);
  EXPECT_EQ(theirs->ImageWidth, 3);
  EXPECT_EQ(show("/Logo").ImageWidth, 14);
  // Showing ours again must leave the other view's picture as it was.
  EXPECT_EQ(theirs->ImageWidth, 3);
}

// The cache is case-blind but the project is not: a source that failed must
// not hide one that differs from it only in letter case.
TEST_F(PageViewTest, AFailedSourceHidesNoSourceOfOtherLetterCase) {
  add<TqmImage>(project, "Pictures", "Sunrise", qRgb(250, 120, 0), 9, 7);
  // The lower-case source comes first and fails, then the exact one is served, then the lower-case
  // one is asked for again.
  page.HTML = "<P><IMG SRC=\"pictures/sunrise\"><IMG SRC=\"Pictures/Sunrise\"><IMG SRC=\"pictures/sunrise\">";
  view->ShowPage(page, project);
  std::vector<const TImageObj *> images;
  for (const auto &b : view->viewer()->document().blocks())
    if (auto *s = dynamic_cast<const TSection *>(b.get()))
      for (const auto &image : s->Images) images.push_back(image.get());
  ASSERT_EQ(images.size(), 3u);
  EXPECT_TRUE(images[0]->boxMode()) << "the project has no lower-case folder";
  view->viewer()->paintPanel()->repaint();
  const QImage surface = view->viewer()->paintPanel()->grab().toImage();
  // Once served, the picture is in the cache, where its key finds it
  // whatever the letter case.
  for (const size_t i : {size_t(1), size_t(2)}) {
    ASSERT_FALSE(images[i]->boxMode()) << i;
    EXPECT_EQ(images[i]->ImageWidth, 9);
    EXPECT_EQ(surface.pixel(images[i]->DrawX + 1, images[i]->DrawY - view->viewer()->VScrollBarPosition() + 1),
              qRgb(250, 120, 0));
  }
}

TEST_F(PageViewTest, PassesThePageLinesAndName) {
  // The template's text split into lines: every second line is empty, and the title is the name
  // passed in.
  const std::string html = pageTemplate("New Page");
  const std::vector<std::string> lines = splitLines(html);
  // clang-format off
  const std::vector<std::string> expected = {
      "<html>", "", "<head>", "", "<meta http-equiv=\"Content-Type\" content=\"text/html;\">", "",
      "<title>New Page</title>", "", "<meta name=\"GENERATOR\" content=\"Tolvesen QuartzMint 1.5\">", "",
      "</head>", "", "<body>", "", "</body>", "", "</html>"};
  // clang-format on
  EXPECT_EQ(lines, expected);
  // Each of \r\n, \r and \n ends a line; an empty line between two ends is kept, a terminator at
  // the very end adds no empty line, and empty text gives no lines.
  EXPECT_EQ(splitLines("a\r\nb\rc\nd"), (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_EQ(splitLines("a\n\nb\r\n"), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_TRUE(splitLines("").empty());

  page.Name = "New Page";
  page.HTML = html;
  view->ShowPage(page, project);
  // The title comes from the page's HTML and the name label from page.Name; both are "New Page"
  // here.
  EXPECT_EQ(view->viewer()->DocumentTitle(), "New Page");
  EXPECT_EQ(layoutChild<QLabel>(view.get(), QStringLiteral("pgName"))->text(), QStringLiteral("New Page"));
  EXPECT_EQ(view->project(), &project);
  // Showing a page from the project sets no current file in the viewer.
  EXPECT_TRUE(view->viewer()->CurrentFile().empty());
}

TEST_F(PageViewTest, TheViewerIsSetUpForPages) {
  THtmlControl *v = view->viewer();
  EXPECT_TRUE(v->viewImages());
  EXPECT_EQ(v->defBackground(), 0x80000005u);
  EXPECT_EQ(v->borderStyle(), THtmlControl::htFocused);
  EXPECT_EQ(v->historyMaxCount(), 0);
  EXPECT_EQ(v->defFontName(), QStringLiteral("Arial"));
  EXPECT_EQ(v->defPreFontName(), QStringLiteral("Courier New"));
  EXPECT_EQ(v->defFontColor(), 0x80000008u);
  EXPECT_FALSE(v->noSelect());
  EXPECT_EQ(v->charSet(), 1);
  // It fills the view below the name.
  EXPECT_EQ(v->geometry().bottom(), view->height() - 1);
  EXPECT_EQ(v->width(), view->width());
}

TEST_F(PageViewTest, ImageMagickReadsTheServedBitmap) {
  // Skips rather than fails where ImageMagick's identify is not on the PATH.
  if (QStandardPaths::findExecutable(QStringLiteral("identify")).isEmpty()) GTEST_SKIP() << "no identify";
  const HostStream *stream = ask(*view, "Nav/Home");
  ASSERT_NE(stream, nullptr);
  QTemporaryDir dir;
  QFile file(dir.filePath(QStringLiteral("served")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(reinterpret_cast<const char *>(stream->data.data()), qint64(stream->data.size()));
  file.close();
  QProcess identify;
  // The format prints the image type and its size; 30x10 is the size Home was given in SetUp.
  identify.start(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%m %wx%h"), file.fileName()});
  ASSERT_TRUE(test::finished(identify));
  // "BMP3": the Windows 3 form, a 40-byte header.
  EXPECT_EQ(identify.readAllStandardOutput().trimmed(), QByteArray("BMP3 30x10"));
}

}  // namespace
}  // namespace qm
