#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include "ControlFixture.h"
#include "html/geometry/Extent.h"
#include "html/images/ImageCache.h"
#include "html/images/ViewerPictures.h"
#include "html/markup/HtmlErrors.h"
#include "platform/picture/Color.h"
#include "platform/ui/ErrorHandler.h"
#include "support/FileOpenWatch.h"

namespace qm::test {
namespace {

// Builds a picture of one flat colour in RGB32, so a test can save it as a BMP and later find that
// exact colour on the painted surface.
QImage solid(int w, int h, QColor c) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(c);
  return img;
}

// ---- properties -------------------------------------------------------------

TEST(HtmlControlProperties, StartWithTheirDefaults) {
  // Default-constructed with no fixture, so every value read below is the control's own starting
  // value and is read by name through QObject::property.
  THtmlControl c;
  const std::pair<const char *, QVariant> expected[] = {
      {"ViewImages", false},
      {"DefBackground", 0x8000000Fu},
      {"BorderStyle", QVariant::fromValue(THtmlControl::htFocused)},
      {"HistoryMaxCount", 0},
      {"DefFontName", "Times New Roman"},
      {"DefPreFontName", "Courier New"},
      {"DefFontSize", 12},
      {"DefFontColor", 0x80000008u},
      {"DefHotSpotColor", 0x00FF0000u},
      {"ImageCacheCount", 5},
      {"NoSelect", false},
      {"ScrollBars", QVariant::fromValue(THtmlControl::ssBoth)},
      {"CharSet", 1},
      {"MarginHeight", 5},
      {"MarginWidth", 10},
      {"ServerRoot", ""},
  };
  // The property name is streamed into each failure so a mismatch points at the one property that
  // differs.
  for (const auto &[name, value] : expected) EXPECT_EQ(c.property(name), value) << name;
  EXPECT_EQ(c.size(), QSize(150, 150));
  // The image cache is shared, not owned by this control, so its count is checked apart from the
  // property that feeds it.
  EXPECT_EQ(imageCache().cacheCount(), 5);
  EXPECT_EQ(c.focusPolicy(), Qt::ClickFocus);
}

TEST(HtmlControlProperties, KeepTheirRanges) {
  const struct {
    const char *name;
    QVariant set, expected;
  } cases[] = {
      {"ImageCacheCount", 50, 20},
      {"ImageCacheCount", -3, 0},
      {"ImageCacheCount", 9, 9},
      {"MarginWidth", 51, 10},
      {"MarginWidth", -1, 10},
      {"MarginWidth", 50, 50},
      {"MarginHeight", 51, 5},
      {"MarginHeight", -1, 5},
      {"MarginHeight", 0, 0},
      {"DefFontSize", 3, 6},
      {"DefFontSize", 20, 20},
      {"HistoryMaxCount", -1, 0},
      {"HistoryMaxCount", 4, 4},
      {"ServerRoot", " C:\\site\\", "C:\\site"},
      {"ServerRoot", "\t/srv/www\\\\ ", "/srv/www\\"},
      {"ServerRoot", "plain", "plain"},
  };
  // A fresh control for each case, so no earlier case's value can hide a refused set.
  for (const auto &c : cases) {
    THtmlControl control;
    control.setProperty(c.name, c.set);
    EXPECT_EQ(control.property(c.name), c.expected) << c.name << " " << c.set.toString().toStdString();
    // The cache-count property is passed through to the shared cache, so the cache must hold the
    // same clamped value.
    if (QByteArray(c.name) == "ImageCacheCount") {
      EXPECT_EQ(imageCache().cacheCount(), c.expected.toInt());
    }
  }
  // Puts the shared cache back to 5, so the last case's 9 does not carry into tests that run
  // afterwards.
  THtmlControl control;
  control.setImageCacheCount(5);
  EXPECT_EQ(imageCache().cacheCount(), 5);
}

// The name is longer than thirty-three characters. Both default font names must come back whole
// from the control and from the document's defaults.
TEST(HtmlControlProperties, LongDefaultFontNamesStayWhole) {
  THtmlControl c;
  const QString name = QStringLiteral("A Family Name Far Longer Than Thirty-three Characters");
  c.setDefFontName(name);
  c.setDefPreFontName(name + QStringLiteral(" Mono"));
  EXPECT_EQ(c.defFontName(), name);
  EXPECT_EQ(c.document().Defaults.DefFontName, name.toStdString());
  EXPECT_EQ(c.document().Defaults.DefPreFontName, name.toStdString() + " Mono");
  // A load reapplies the defaults to the new document, and the long name must still arrive
  // unshortened.
  c.LoadStrings({"<P>text"});
  EXPECT_EQ(c.document().Defaults.DefFontName, name.toStdString());
}

// ---- loading ------------------------------------------------------------------

TEST_F(ControlTest, AnEmptyPageShowsTheBackgroundWithoutBarsOrFileName) {
  // A long file first, so the vertical bar is shown and CurrentFile is set. The empty load that
  // follows has to undo both.
  const std::string file = writeFile("a.htm", "<P>" + paragraphs(60));
  control->LoadFromFile(file);
  ASSERT_EQ(control->CurrentFile(), file);
  ASSERT_TRUE(control->verticalBar()->isVisible());
  // Set before the empty load, so the centre pixel of a page with nothing on it must be this
  // colour.
  control->setDefBackground(rgbColor(0x99, 0x66, 0x33));
  load("");
  EXPECT_TRUE(control->CurrentFile().empty());
  EXPECT_FALSE(control->verticalBar()->isVisible());
  EXPECT_FALSE(control->horizontalBar()->isVisible());
  const QImage s = surface();
  EXPECT_EQ(s.pixelColor(s.width() / 2, s.height() / 2), QColor(0x99, 0x66, 0x33));
  // The surface fills the control inside its border.
  EXPECT_EQ(control->paintPanel()->geometry(), QRect(1, 1, 298, 198));
}

// MarginHeight defaults to 5, so the document's height is the sum of the block heights plus 5
// above and 5 below.
TEST_F(ControlTest, ALongPageScrollsOverItsWholeHeight) {
  load(paragraphs(80));
  QScrollBar *bar = control->verticalBar();
  ASSERT_TRUE(bar->isVisible());
  // The document is the blocks' heights and a margin above and below.
  int blocks = 0;
  for (const auto &b : control->document().blocks()) blocks += b->BlockHeight;
  EXPECT_EQ(control->documentHeight(), blocks + 2 * 5);
  const int panelHeight = control->paintPanel()->height();
  EXPECT_EQ(panelHeight, 200 - 2);
  EXPECT_EQ(bar->minimum(), 0);
  // The range ends where the panel's bottom meets the document's bottom. For a 2000-pixel document
  // and a 198-pixel panel the maximum is 1802.
  EXPECT_EQ(bar->maximum(), control->documentHeight() - panelHeight);
  // A page of the panel and one row: with the range ending at the last top,
  // range and page together are the document's height and one.
  EXPECT_EQ(bar->pageStep(), panelHeight + 1);
  // With those numbers the page step is 199, and 1802 - 0 + 199 = 2001, the document's height plus
  // one.
  EXPECT_EQ(bar->maximum() - bar->minimum() + bar->pageStep(), control->documentHeight() + 1);
  EXPECT_EQ(bar->width(), THtmlControl::kScrollBarWidth);
  EXPECT_EQ(bar->geometry(), control->arrangement().verticalBar);
  EXPECT_EQ(control->paintPanel()->geometry(), control->arrangement().panel);
}

// 6,000 tables of 100,000 pixels: the document stops at the layout's
// extent, and the bar scrolls to its end, where the hundreds of tables
// laid out at the extent are not drawn on top of each other.
TEST_F(ControlTest, APageTallerThanTheExtentScrollsToItsEnd) {
  // 6000 cells of 100000 pixels would be 600,000,000 pixels tall, so the document height is
  // expected to stop at kMaxExtent plus both margins.
  std::string page;
  for (int i = 0; i < 6000; ++i) page += "<TABLE><TR><TD HEIGHT=100000>x</TABLE>";
  load(page + "<P>the end");
  QScrollBar *bar = control->verticalBar();
  EXPECT_EQ(control->documentHeight(), kMaxExtent + 2 * 5);
  EXPECT_EQ(bar->maximum(), control->documentHeight() - control->paintPanel()->height());
  control->setVScrollBarPosition(bar->maximum());
  settle();
  EXPECT_EQ(control->VScrollBarPosition(), bar->maximum());
  const QImage shot = surface();
  // Counts dark pixels (grey below 128) on the last screen. Any ink there would be text or cells
  // laid out at the extent and painted in view.
  int inked = 0;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x) inked += qGray(shot.pixel(x, y)) < 128;
  EXPECT_EQ(inked, 0);
}

// processingChanged is recorded so the test can see that even a failed load turns processing on
// and then off exactly once.
TEST_F(ControlTest, AParseErrorShowsWhatWasReadAndTheNextLoadWorks) {
  std::vector<bool> processing;
  QObject::connect(control.get(), &THtmlControl::processingChanged,
                   [&](THtmlControl *, bool on) { processing.push_back(on); });
  // The second string opens a comment that never closes, so parsing throws EParseError. The title
  // and the text read before it are expected to stay and be shown.
  EXPECT_THROW(control->LoadStrings({"<TITLE>Half</TITLE><P>before<BR>", "<!-- never closed"}), EParseError);
  EXPECT_FALSE(control->processing());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(processing, (std::vector<bool>{true, false}));
  EXPECT_EQ(control->DocumentTitle(), "Half");
  EXPECT_EQ(texts(), (std::vector<std::string>{"before"}));
  // Height above the two margins alone shows that the partial page was laid out.
  EXPECT_GT(control->documentHeight(), 2 * 5);

  // After the error, the next load works normally and drops the old title.
  control->LoadStrings({"<P>after"});
  EXPECT_EQ(texts(), (std::vector<std::string>{"after "}));
  EXPECT_EQ(control->DocumentTitle(), "");
  control->Clear();
  EXPECT_TRUE(control->document().empty());
}

// A load that fails to open its file throws EInOutError with the full path in the message, and
// leaves file, title, document and cursor as they were.
TEST_F(ControlTest, AMissingFileLeavesTheDocumentAsItWas) {
  const std::string file = writeFile("a.htm", "<TITLE>First</TITLE><P>kept text");
  control->LoadFromFile(file);
  // The first block's address is kept to prove later that the document was not rebuilt.
  const TSectionBase *first = &control->document().block(0);
  const std::string missing = pathOf("nothing here.htm");
  try {
    control->LoadFromFile(missing);
    ADD_FAILURE() << "no error";
  } catch (const EInOutError &e) {
    EXPECT_EQ(e.message(), QStringLiteral("Can't locate file: ") + QFile::decodeName(missing.c_str()));
  }
  EXPECT_EQ(control->CurrentFile(), file);
  EXPECT_EQ(control->DocumentTitle(), "First");
  EXPECT_EQ(&control->document().block(0), first);
  EXPECT_FALSE(control->processing());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// A picture's document is built around the name, whatever it holds and
// however long it is.
TEST_F(ControlTest, AnImageFileOfAnyNameShowsItsPicture) {
  control->setViewImages(true);
  // Two folder levels of 120 characters push the full path past 255 characters. The file name
  // holds quotes, an ampersand and angle brackets, which mean something in markup.
  const QString folder = dir.filePath(QString(120, QLatin1Char('d')) + "/" + QString(120, QLatin1Char('e')));
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString path = folder + QStringLiteral("/pic \"q\" & <b>.bmp");
  ASSERT_GT(path.size(), 255);
  ASSERT_TRUE(solid(30, 20, Qt::red).save(path, "BMP"));
  // The control takes the local 8-bit encoding of the path, and CurrentFile and the image's Source
  // must hold exactly that string.
  const std::string name = QFile::encodeName(path).toStdString();
  control->LoadImageFile(name);
  settle();
  EXPECT_EQ(control->loadMode(), LoadMode::Image);
  EXPECT_EQ(control->CurrentFile(), name);
  ASSERT_EQ(sections().size(), 1u);
  ASSERT_EQ(sections()[0]->Images.count(), 1u);
  const TImageObj &image = sections()[0]->Images[0];
  EXPECT_EQ(image.Source, name);
  EXPECT_EQ(image.ImageWidth, 30);
  // Samples the middle of the 30 by 20 picture on the surface, which must show the saved red.
  EXPECT_EQ(surface().pixelColor(image.DrawX + 15, image.DrawY + 10), QColor(Qt::red));
}

// A control inside a window: underlines stay under their text.
TEST(HtmlControlPainting, LinesStayWithTheirTextAnywhereInTheWindow) {
  // The control sits at 150,80 inside a 400 by 300 window. The whole window is grabbed, so
  // painting drawn at the wrong offset would land outside the control's rectangle.
  QWidget window;
  window.resize(400, 300);
  THtmlControl control(&window);
  control.setGeometry(150, 80, 200, 150);
  control.setDefBackground(0xFFFFFF);
  window.show();
  const std::pair<const char *, const char *> cases[] = {
      {"<P><A HREF=x>linked words</A>", "linked words"},
      {"<P><U>underlined words</U>", "underlined words"},
      {"<P><S>struck words</S>", "struck words"},
  };
  for (const auto &[html, text] : cases) {
    // Per the scan below, a colour value of 0xFF0000 is expected to paint pure blue,
    // qRgb(0,0,255), for both links and plain text.
    control.setDefHotSpotColor(0xFF0000);
    control.setDefFontColor(0xFF0000);
    control.LoadStrings({html});
    QApplication::processEvents();
    const QImage shot = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The bounding box of every pure-blue pixel, so text, underline and strike-out are all
    // measured together.
    QRect ink;
    for (int y = 0; y < shot.height(); ++y)
      for (int x = 0; x < shot.width(); ++x)
        if (shot.pixel(x, y) == qRgb(0, 0, 255)) ink |= QRect(x, y, 1, 1);
    ASSERT_FALSE(ink.isEmpty()) << html;
    // The text's width in the default face, Times New Roman at 12. Ink wider than this plus 2, or
    // taller than 20, would mean a line was drawn away from its words.
    const int textWidth = control.document().measurer().width({"Times New Roman", 12, 0, 0}, text);
    EXPECT_TRUE(QRect(150, 80, 200, 150).contains(ink)) << html;
    EXPECT_LE(ink.height(), 20) << html;
    EXPECT_LE(ink.width(), textWidth + 2) << html;
  }
}

// While a handler answers image requests, no picture comes from a file;
// the wait stream marks a picture that comes later.
TEST_F(ControlTest, ImageRequestsGoToTheHandler) {
  // A real picture on disk, which must not be read while a handler is connected.
  ASSERT_TRUE(solid(10, 10, Qt::red).save(dir.filePath("disk.bmp"), "BMP"));
  const std::string onDisk = pathOf("disk.bmp");
  // Holds the BMP bytes of a 16 by 12 green picture for the handler to hand back.
  HostStream served;
  {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    solid(16, 12, Qt::green).save(&buffer, "BMP");
    served.data.assign(buffer.data().begin(), buffer.data().end());
  }
  std::vector<std::string> asked;
  // The handler finds the stream pointer null. It points it at the served bytes for "Served", sets
  // WaitStream for "later", and leaves it null for the disk file.
  QObject::connect(control.get(), &THtmlControl::imageRequest,
                   [&](THtmlControl *, const std::string &src, const HostStream *&stream) {
                     asked.push_back(src);
                     EXPECT_EQ(stream, nullptr);
                     if (src == "Served") stream = &served;
                     if (src == "later") stream = THtmlControl::WaitStream();
                   });
  // ViewImages starts false, so loading asks for no picture at all.
  load("<P><IMG SRC=\"" + onDisk + "\"> <IMG SRC=Served> <IMG SRC=later>");
  EXPECT_TRUE(asked.empty()) << "images are off";
  // Turning images on asks for all three sources in the order the page names them.
  control->setViewImages(true);
  settle();
  EXPECT_EQ(asked, (std::vector<std::string>{onDisk, "Served", "later"}));
  const TSection &section = *sections().at(1);
  ASSERT_EQ(section.Images.count(), 3u);
  // The handler left the stream null for the disk file, so the image stays a box: it was not read
  // from disk.
  EXPECT_TRUE(section.Images[0].boxMode()) << "not read from the file";
  EXPECT_FALSE(section.Images[1].boxMode());
  EXPECT_EQ(section.Images[1].ImageWidth, 16);
  EXPECT_TRUE(section.Images[2].boxMode());
  // Only the "later" image waits in PendingImages, for a delivery that has not come yet.
  ASSERT_EQ(control->document().PendingImages.size(), 1u);
  EXPECT_EQ(control->document().PendingImages[0].image, &section.Images[2]);
  const TImageObj &green = section.Images[1];
  EXPECT_EQ(surface().pixelColor(green.DrawX + 8, green.DrawY + 6), QColor(Qt::green));
}

// Encodes a flat-coloured picture as BMP bytes inside a HostStream, which a handler can hand back
// to the control.
HostStream bmpStream(int w, int h, QColor c) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  solid(w, h, c).save(&buffer, "BMP");
  HostStream stream;
  stream.data.assign(buffer.data().begin(), buffer.data().end());
  return stream;
}

// Purging lets the cache go of the pictures no document shows, and keeps
// the one the control shows: asked again, only the let-go picture goes to
// the handler once more.
TEST_F(ControlTest, PurgingTheImageCacheFreesThePicturesNoDocumentShows) {
  // Red is loaded, then replaced by blue, so after the purge only blue is still shown. The final
  // page needs both, yet only red goes to the handler again, giving red, blue, red.
  control->setViewImages(true);
  const HostStream red = bmpStream(8, 8, Qt::red), blue = bmpStream(6, 6, Qt::blue);
  std::vector<std::string> asked;
  QObject::connect(control.get(), &THtmlControl::imageRequest,
                   [&](THtmlControl *, const std::string &src, const HostStream *&stream) {
                     asked.push_back(src);
                     stream = src == "red" ? &red : &blue;
                   });
  load("<IMG SRC=red>");
  load("<IMG SRC=blue>");
  control->purgeImageCache();
  load("<IMG SRC=blue><IMG SRC=red>");
  EXPECT_EQ(asked, (std::vector<std::string>{"red", "blue", "red"}));
}

// A host that answers "later" delivers afterwards: every image waiting for
// the source (in any letter case, in a table too) and the background take
// the picture without a second request, and the page is laid out anew.
TEST_F(ControlTest, APictureDeliveredLaterTakesThePlaceholdersPlace) {
  // Every request is answered with WaitStream, so the whole page stays in box mode until something
  // is delivered.
  control->setViewImages(true);
  std::vector<std::string> asked;
  QObject::connect(control.get(), &THtmlControl::imageRequest,
                   [&](THtmlControl *, const std::string &src, const HostStream *&stream) {
                     asked.push_back(src);
                     stream = THtmlControl::WaitStream();
                   });
  load(
      "<BODY BACKGROUND=back><P>first <IMG SRC=pic> <IMG SRC=\" PIC \">"
      "<TABLE><TR><TD><IMG SRC=pic></TD><TD>cell</TD></TR></TABLE><P>end");
  // Three images name the picture in two spellings, and the background is one more, yet each
  // source is asked for once.
  EXPECT_EQ(asked, (std::vector<std::string>{"pic", "back"}));
  // Images are gathered from top-level sections and then from table cells. inCells is a
  // std::function so it can call itself for tables nested inside cells.
  std::vector<const TImageObj *> images;
  for (TSection *s : sections())
    for (const auto &image : s->Images) images.push_back(image.get());
  std::function<void(TCell &)> inCells = [&](TCell &cell) {
    for (const auto &b : cell.blocks()) {
      if (auto *s = dynamic_cast<TSection *>(b.get()))
        for (const auto &image : s->Images) images.push_back(image.get());
      b->forEachCell(inCells);
    }
  };
  for (const auto &b : control->document().blocks()) b->forEachCell(inCells);
  ASSERT_EQ(images.size(), 3u);
  for (const TImageObj *image : images) ASSERT_TRUE(image->boxMode());
  // Four waiting entries: three images and the background.
  ASSERT_EQ(control->document().PendingImages.size(), 4u);
  // Box sizes are kept so the growth after delivery can be computed: each row grows by 60 minus
  // the box height.
  const int boxWidth = images[2]->ImageWidth, boxHeight = images[2]->ImageHeight;
  const int height = control->documentHeight();
  const QPoint cell = pointOf("cell");

  const HostStream green = bmpStream(40, 60, Qt::green);
  // True because something waited for "pic". One delivery fills all three images without a new
  // request.
  EXPECT_TRUE(control->deliverImage("pic", &green));
  settle();
  EXPECT_EQ(asked.size(), 2u) << "not asked again";
  for (const TImageObj *image : images) {
    EXPECT_FALSE(image->boxMode());
    EXPECT_EQ(image->ImageWidth, 40);
    EXPECT_EQ(image->ImageHeight, 60);
    // DrawX and DrawY are in document coordinates, so the scroll position is subtracted to reach
    // panel coordinates.
    EXPECT_EQ(surface().pixelColor(image->DrawX + 20, image->DrawY - control->VScrollBarPosition() + 30),
              QColor(Qt::green));
  }
  // The first line and the table's row each as tall as the picture now.
  EXPECT_EQ(control->documentHeight(), height + 2 * (60 - boxHeight));
  // The cell text moves right by exactly the picture's width less the box width.
  EXPECT_EQ(pointOf("cell").x() - cell.x(), 40 - boxWidth) << "the table's column widened";
  // Only the background is still waiting.
  ASSERT_EQ(control->document().PendingImages.size(), 1u);
  EXPECT_FALSE(control->deliverImage("pic", &green)) << "nothing waits for it any more";

  // The background comes too; a source nobody waits for changes nothing.
  EXPECT_FALSE(control->deliverImage("elsewhere", &green));
  const HostStream blue = bmpStream(8, 8, Qt::blue);
  EXPECT_TRUE(control->deliverImage("back", &blue));
  settle();
  const QImage shot = surface();
  // The bottom-right corner of the panel shows the blue background.
  EXPECT_EQ(shot.pixelColor(shot.width() - 2, shot.height() - 2), QColor(Qt::blue));
  EXPECT_TRUE(control->document().PendingImages.empty());
  EXPECT_EQ(asked.size(), 2u);

  // A delivery that holds no picture shows the error picture.
  load("<P><IMG SRC=soon>");
  ASSERT_EQ(control->document().PendingImages.size(), 1u);
  // A null stream still counts as a delivery (true) and gives the image the viewer's error
  // picture.
  EXPECT_TRUE(control->deliverImage("soon", nullptr));
  const TImageObj &failed = sections().at(1)->Images[0];
  EXPECT_EQ(failed.Picture, &viewerPictures().error);
  EXPECT_EQ(asked, (std::vector<std::string>{"pic", "back", "soon"}));
}

// A picture that fails is asked for once a document, however often the page
// names it: its file is opened once, its handler asked once.
TEST_F(ControlTest, AFailedPictureIsAskedForOnceADocument) {
  // A GIF header over junk bytes, so the file opens but gives no picture. The watch counts how
  // often this path is opened.
  const std::string junk = writeFile("junk.gif", "GIF89a" + std::string(2000, 'j'));
  test::FileOpenWatch watch(QFile::decodeName(QByteArray::fromStdString(junk)));
  ASSERT_TRUE(watch.active());
  control->setViewImages(true);
  std::string page = "<P>";
  for (int i = 0; i < 200; ++i) page += "<IMG SRC=\"" + junk + "\">";
  load(page);
  // Two hundred references to the same failing file open it once.
  EXPECT_EQ(watch.seen().opened, 1);
  load(page);
  EXPECT_EQ(watch.seen().opened, 1) << "a new document asks again";
  int asked = 0;
  QObject::connect(control.get(), &THtmlControl::imageRequest,
                   [&](THtmlControl *, const std::string &, const HostStream *&) { ++asked; });
  // With a handler connected, the junk source and the new source are each asked for once, and the
  // file itself is not opened.
  load(page + "<IMG SRC=elsewhere.gif>");
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(watch.seen().opened, 0) << "the handler answers, not the file";
  const ViewerPictures &own = viewerPictures();
  for (const auto &image : sections().at(1)->Images) EXPECT_EQ(image->Picture, &own.error);
}

// The 50 ms animation timer runs while the document has moving pictures.
TEST_F(ControlTest, AnimatedPicturesRunTheAnimationTimer) {
  // The test keeps a reference to the manual timer before ownership moves into the control, so it
  // can read and fire it afterwards.
  auto timer = std::make_unique<ManualTimer>();
  ManualTimer &t = *timer;
  control->setAnimationTimer(std::move(timer));
  control->setViewImages(true);
  load("<P>still text");
  // A page with no moving picture leaves the timer stopped.
  EXPECT_FALSE(t.running);
  QFile::copy(QStringLiteral(QM_TEST_FIXTURES "/viewergif/forever.gif"), dir.filePath("moving.gif"));
  control->LoadImageFile(pathOf("moving.gif"));
  settle();
  ASSERT_FALSE(control->document().AnimatedImages.empty());
  EXPECT_TRUE(t.running);
  EXPECT_EQ(t.interval, 50);
  // A tick keeps the timer running while animated images remain, and Clear stops it.
  t.fire();
  EXPECT_TRUE(t.running);
  control->Clear();
  EXPECT_FALSE(t.running);
}

// The place is held as a section and an offset inside it, so relayout at another width keeps the
// same text at the top.
TEST_F(ControlTest, ResizingKeepsThePlaceInTheDocument) {
  load(paragraphs(120));
  control->setVScrollBarPosition(1500);
  const ViewPosition before = control->position();
  const int layouts = control->documentHeight();
  control->resize(200, 200);
  EXPECT_GT(control->documentHeight(), layouts) << "narrower, so longer";
  EXPECT_EQ(control->position().section, before.section);
  EXPECT_EQ(control->position().offset, before.offset);
  // Taller than the document: back to the top.
  control->resize(600, 20000);
  // A panel taller than the whole document clamps the scroll back to 0 and hides the bar.
  EXPECT_EQ(control->VScrollBarPosition(), 0);
  EXPECT_FALSE(control->verticalBar()->isVisible());
}

// ---- scroll bars ----------------------------------------------------------------

TEST(ScrollBarArrangement, FollowsTheFormulas) {
  // Tests arrangeScrollBars on its own, for a 300 by 200 control, 16-pixel bars and a 10-pixel
  // margin. From the rows: horizontalMax is the document width (capped at 2000) plus twice the
  // margin, or the panel width if that is larger. horizontalLargeChange is the panel width less
  // 18, verticalLargeChange the panel height less 16, and verticalPage the panel height plus one.
  enum Bars { None, Horizontal, Vertical, Both };
  const struct {
    int docW, docH;
    Bars bars;
    bool borderless;
    bool v, h;
    QRect panel, vBar, hBar;
    // Second row traced: docH 198 fills the 198-pixel panel, so a vertical bar appears and the
    // panel narrows to 298 - 16 = 282. 100 + 20 = 120 is less than 282, so hMax is 282 and hLarge
    // is 264.
    int hMax, hLarge, vLarge, vPage;
  } rows[] = {
      // Small document: no bar, the panel inside the border.
      {100, 100, Both, false, false, false, {1, 1, 298, 198}, {299, 1, 16, 198}, {1, 199, 299, 16}, 298, 280, 182, 199},
      // As high as the control less its border: the vertical bar.
      {100, 198, Both, false, true, false, {1, 1, 282, 198}, {283, 1, 16, 198}, {1, 199, 283, 16}, 282, 264, 182, 199},
      // Just short of it, but too wide beside a bar: both bars.
      {280, 190, Both, false, true, true, {1, 1, 282, 182}, {283, 1, 16, 182}, {1, 183, 283, 16}, 300, 264, 166, 183},
      // The same with vertical bars only: none needed.
      // clang-format off
      {280, 190, Vertical, false, false, false, {1, 1, 298, 198}, {299, 1, 16, 198}, {1, 199, 299, 16}, 300, 280, 182, 199},
      // Horizontal bars only: the height does not matter.
      {400, 1000, Horizontal, false, false, true, {1, 1, 298, 182}, {299, 1, 16, 182}, {1, 183, 299, 16}, 420, 280, 166, 183},
      // Without a border the panel starts at the corner.
      {100, 198, Both, true, true, false, {0, 0, 284, 200}, {284, 0, 16, 200}, {0, 200, 284, 16}, 284, 264, 184, 201},
      // Wider than 2000 counts as 2000.
      {5000, 50, Both, false, false, true, {1, 1, 298, 182}, {299, 1, 16, 182}, {1, 183, 299, 16}, 2020, 280, 166, 183},
      {5000, 5000, None, false, false, false, {1, 1, 298, 198}, {299, 1, 16, 198}, {1, 199, 299, 16}, 2020, 280, 182, 199},
      // clang-format on
  };
  // Third row traced: 280 + 20 = 300 is wider than 282, so a horizontal bar appears. That leaves
  // 182 rows, and 190 no longer fits, so both bars are shown.
  for (const auto &r : rows) {
    ScrollBarInput in;
    in.width = 300;
    in.height = 200;
    in.barWidth = 16;
    in.marginWidth = 10;
    in.docWidth = r.docW;
    in.docHeight = r.docH;
    in.verticalAllowed = r.bars == Vertical || r.bars == Both;
    in.horizontalAllowed = r.bars == Horizontal || r.bars == Both;
    in.borderless = r.borderless;
    // A pure function of its input, so no widget is needed for these rows.
    const ScrollBarArrangement a = arrangeScrollBars(in);
    const std::string row = std::to_string(r.docW) + "x" + std::to_string(r.docH) + " bars " + std::to_string(r.bars) +
                            (r.borderless ? " borderless" : "");
    EXPECT_EQ(a.vertical, r.v) << row;
    EXPECT_EQ(a.horizontal, r.h) << row;
    EXPECT_EQ(a.panel, r.panel) << row;
    EXPECT_EQ(a.verticalBar, r.vBar) << row;
    EXPECT_EQ(a.horizontalBar, r.hBar) << row;
    EXPECT_EQ(a.horizontalMax, r.hMax) << row;
    EXPECT_EQ(a.horizontalLargeChange, r.hLarge) << row;
    EXPECT_EQ(a.verticalLargeChange, r.vLarge) << row;
    EXPECT_EQ(a.verticalPage, r.vPage) << row;
    EXPECT_EQ(a.verticalMax, r.docH) << row;
    EXPECT_EQ(a.docWidth, std::min(r.docW, 2000)) << row;
  }
}

// A 600-pixel image forces the horizontal bar, and eighty paragraphs force the vertical one. The
// last page needs both.
TEST_F(ControlTest, BarsAndSurfaceTakeTheirArrangedPlaces) {
  const struct {
    std::string html;
    bool v, h;
  } pages[] = {
      {"<P>short", false, false},
      {paragraphs(80), true, false},
      {"<IMG WIDTH=600 HEIGHT=20>", false, true},
      {"<IMG WIDTH=600 HEIGHT=20>" + paragraphs(80), true, true},
  };
  for (const auto &p : pages) {
    load(p.html);
    const ScrollBarArrangement &a = control->arrangement();
    EXPECT_EQ(a.vertical, p.v) << p.html.substr(0, 30);
    EXPECT_EQ(a.horizontal, p.h) << p.html.substr(0, 30);
    EXPECT_EQ(control->verticalBar()->isVisible(), p.v);
    EXPECT_EQ(control->horizontalBar()->isVisible(), p.h);
    EXPECT_EQ(control->paintPanel()->geometry(), a.panel);
    if (p.v) {
      EXPECT_EQ(control->verticalBar()->geometry(), a.verticalBar);
      EXPECT_EQ(control->verticalBar()->pageStep(), control->paintPanel()->height() + 1);
    }
    if (p.h) {
      EXPECT_EQ(control->horizontalBar()->geometry(), a.horizontalBar);
    }
  }
  // The layout width leaves room for a vertical bar, the border and margins.
  load("<IMG WIDTH=600 HEIGHT=20>");
  // The image's 600 pixels set the document width by themselves.
  EXPECT_EQ(control->documentWidth(), 600);
}

// ---- keys -------------------------------------------------------------------------

TEST_F(ControlTest, KeysScrollByTheirSteps) {
  // Wide and long, so both bars can move. Page keys move by the panel height less 16, arrows move
  // 16 down or 15 across, Home and End move only vertically, and steps past either end stay
  // clamped.
  load("<IMG WIDTH=600 HEIGHT=20>" + paragraphs(80));
  control->setFocus();
  const int panelH = control->paintPanel()->height();
  const int panelW = control->paintPanel()->width();
  const int bottom = control->documentHeight() - panelH;
  const int right = control->arrangement().horizontalMax - panelW;
  ASSERT_GT(bottom, 3 * panelH);
  const struct {
    Qt::Key key;
    int top, left;
  } steps[] = {
      {Qt::Key_PageDown, panelH - 16, 0},
      {Qt::Key_Down, panelH, 0},
      {Qt::Key_Up, panelH - 16, 0},
      {Qt::Key_PageUp, 0, 0},
      {Qt::Key_Up, 0, 0},
      {Qt::Key_End, bottom, 0},
      {Qt::Key_Down, bottom, 0},
      {Qt::Key_Right, bottom, 15},
      {Qt::Key_Right, bottom, 30},
      {Qt::Key_Left, bottom, 15},
      {Qt::Key_Home, 0, 15},
      {Qt::Key_Left, 0, 0},
      {Qt::Key_Left, 0, 0},
  };
  for (const auto &s : steps) {
    QTest::keyClick(control.get(), s.key);
    EXPECT_EQ(control->VScrollBarPosition(), s.top) << s.key;
    EXPECT_EQ(control->HScrollBarPosition(), s.left) << s.key;
    EXPECT_EQ(control->verticalBar()->value(), s.top) << s.key;
  }
  // A hundred presses are far more than the width needs, so the view must stop at horizontalMax
  // less the panel width.
  for (int i = 0; i < 100; ++i) QTest::keyClick(control.get(), Qt::Key_Right);
  EXPECT_EQ(control->HScrollBarPosition(), right);
}

TEST_F(ControlTest, TheBarsScrollByTheirSteps) {
  load(paragraphs(80));
  QScrollBar *bar = control->verticalBar();
  // A single step is 16. A page step moves the panel height less 16, not the bar's own pageStep of
  // panel height plus one.
  bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(control->VScrollBarPosition(), 16);
  bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
  EXPECT_EQ(control->VScrollBarPosition(), 16 + control->paintPanel()->height() - 16);
  bar->triggerAction(QAbstractSlider::SliderToMaximum);
  EXPECT_EQ(control->VScrollBarPosition(), control->documentHeight() - control->paintPanel()->height());
  bar->triggerAction(QAbstractSlider::SliderToMinimum);
  EXPECT_EQ(control->VScrollBarPosition(), 0);
  bar->setSliderPosition(123);
  EXPECT_EQ(control->VScrollBarPosition(), 123);
  EXPECT_TRUE(control->hasFocus());
}

TEST_F(ControlTest, TheWheelScrollsByTheBarsLineSteps) {
  load("<IMG WIDTH=600 HEIGHT=20>" + paragraphs(80));
  // Expected distances scale with the system's lines per notch: 16 pixels per line down and 15 per
  // line across.
  const int lines = QApplication::wheelScrollLines();
  ASSERT_GT(lines, 0);
  const int bottom = control->documentHeight() - control->paintPanel()->height();
  const int right = control->arrangement().horizontalMax - control->paintPanel()->width();
  // The horizontal rows need room for at least two notches before reaching the right edge.
  ASSERT_GT(right, 2 * lines * 15);
  const struct {
    QPoint angle;  // eighths of a degree; a notch is 120, away from the user is positive
    int top, left;
  } turns[] = {
      {{0, -120}, lines * 16, 0},          {{0, -240}, 3 * lines * 16, 0},
      {{0, 120}, 2 * lines * 16, 0},       {{0, 1000}, 0, 0},
      {{0, -40}, lines * 16 / 3, 0},  // touchpads turn in finer steps, which add up
      {{0, -40}, 2 * lines * 16 / 3, 0},   {{0, -40}, lines * 16, 0},
      {{0, -120000}, bottom, 0},           {{-120, 0}, bottom, lines * 15},
      {{-120, 0}, bottom, 2 * lines * 15}, {{120, 0}, bottom, lines * 15},
      {{-120000, 0}, bottom, right},
  };
  // turnWheel reports whether the event was taken. Three turns of -40 add up to one full notch:
  // lines*16/3, then 2*lines*16/3, then lines*16.
  for (const auto &t : turns) {
    EXPECT_TRUE(turnWheel(control->paintPanel(), t.angle)) << t.angle.x() << "," << t.angle.y();
    EXPECT_EQ(control->VScrollBarPosition(), t.top) << t.angle.x() << "," << t.angle.y();
    EXPECT_EQ(control->verticalBar()->value(), t.top) << t.angle.x() << "," << t.angle.y();
    EXPECT_EQ(control->HScrollBarPosition(), t.left) << t.angle.x() << "," << t.angle.y();
  }

  // Over the page a notch goes as far as over the bar itself.
  control->setVScrollBarPosition(200);
  // The same notch is turned over the bar itself at its local point 5,40, and the distance moved
  // is kept for comparison.
  ASSERT_TRUE(turnWheel(control->verticalBar(), {0, -120}, {5, 40}));
  const int byBar = control->VScrollBarPosition() - 200;
  control->setVScrollBarPosition(200);
  ASSERT_TRUE(turnWheel(control->paintPanel(), {0, -120}));
  EXPECT_EQ(control->VScrollBarPosition() - 200, byBar);

  // A page that fits leaves the wheel to what holds the control.
  load("<P>short");
  // A page that fits does not take the wheel event, so it can pass on to the parent.
  EXPECT_FALSE(turnWheel(control->paintPanel(), {0, -120}));
  EXPECT_EQ(control->VScrollBarPosition(), 0);
}

// ---- links, anchors and history -----------------------------------------------------

class LinkTest : public ControlTest {
 protected:
  // Every link test starts on a.htm. Its links lead to a BMP saved under a .Jpeg name, a text
  // file, a missing page, its own anchor, and an anchor in b.htm, which sits between forty
  // paragraphs on each side.
  void SetUp() override {
    ControlTest::SetUp();
    control->setViewImages(true);
    control->setHistoryMaxCount(10);
    ASSERT_TRUE(solid(40, 30, Qt::blue).save(dir.filePath("x.Jpeg"), "BMP"));
    writeFile("y.txt", "plain text");
    writeFile("b.htm", "<TITLE>Bee</TITLE>" + paragraphs(40) + "<A NAME=dest>Destination</A>" + paragraphs(40));
    page = writeFile("a.htm", "<TITLE>Aye</TITLE><A NAME=top>Top</A>" + paragraphs(40) +
                                  "<A NAME=dest>Here</A><P><A HREF=\"#top\">up</A> <A HREF=\"#nowhere\">nowhere</A> "
                                  "<A HREF=\"x.Jpeg\">picture</A> <A HREF=\"y.txt\">text</A> "
                                  "<A HREF=\"z.htm\">missing</A> <A HREF=\"a.htm#dest\">self</A> "
                                  "<A HREF=\"b.htm#dest\">bee</A>" +
                                  paragraphs(10));
    // This first load puts one entry into the history.
    control->LoadFromFile(page);
    settle();
  }
  // Clicks a link once it is in view.
  void click(const std::string &text) {
    // Scrolls to the anchor first, since the links follow it, so pointOf finds them on screen.
    control->PositionTo("dest");
    settle();
    QTest::mouseClick(control->paintPanel(), Qt::LeftButton, {}, pointOf(text));
    settle();
  }
  std::string page;
};

TEST_F(LinkTest, AHashLinkScrollsToItsAnchorAndIsRemembered) {
  ASSERT_EQ(control->History().size(), 1u);
  // Anchors are looked up in upper case, whatever case the markup used.
  const int here = control->document().Anchors.at("DEST")->BlockTop;
  click("up");
  const int maxTop = control->documentHeight() - control->paintPanel()->height();
  // The top anchor's position, clamped so the view never scrolls past the last full screen.
  EXPECT_EQ(control->VScrollBarPosition(), std::min(control->document().Anchors.at("TOP")->BlockTop, maxTop));
  ASSERT_EQ(control->History().size(), 2u);
  // Entry 0 holds the current file and place, and entry 1 holds the place left behind at "dest".
  EXPECT_EQ(control->History()[0].fileName, page);
  EXPECT_EQ(control->History()[0].position, control->position());
  // The entry left behind keeps where the view stood.
  EXPECT_EQ(control->History()[1].fileName, page);
  EXPECT_EQ(
      control->document().SectionTop(control->History()[1].position.section) + control->History()[1].position.offset,
      here);

  // An anchor that does not exist moves nothing, adds no history and opens no message box.
  click("nowhere");
  EXPECT_EQ(control->VScrollBarPosition(), std::min(here, maxTop));
  EXPECT_EQ(control->History().size(), 2u);
  EXPECT_TRUE(scripted().boxes.empty());
}

TEST_F(LinkTest, LinksToPicturesPagesAndOtherFiles) {
  // A link to a text file loads nothing and changes no history.
  click("text");
  EXPECT_EQ(control->CurrentFile(), page);
  EXPECT_EQ(control->History().size(), 1u);

  // A picture link switches to image mode and records the page it left as entry 1.
  click("picture");
  EXPECT_EQ(control->loadMode(), LoadMode::Image);
  EXPECT_EQ(control->CurrentFile(), pathOf("x.Jpeg"));
  ASSERT_EQ(control->History().size(), 2u);
  EXPECT_EQ(control->History()[1].fileName, page);
  const TImageObj &image = sections().at(0)->Images[0];
  EXPECT_EQ(surface().pixelColor(image.DrawX + 5, image.DrawY + 5), QColor(Qt::blue));

  // Loading a.htm again returns to HTML mode. The bee link then loads b.htm and scrolls to its own
  // dest anchor.
  control->LoadFromFile(page);
  EXPECT_EQ(control->loadMode(), LoadMode::Html);
  click("bee");
  EXPECT_EQ(control->CurrentFile(), pathOf("b.htm"));
  EXPECT_EQ(control->DocumentTitle(), "Bee");
  EXPECT_EQ(control->VScrollBarPosition(), control->document().Anchors.at("DEST")->BlockTop);
}

// The view stands 40 pixels off the anchor. Clicking the self link must rebuild nothing (same
// block address), land on the anchor, and add one history entry.
TEST_F(LinkTest, ALinkToTheShownFileOnlyScrolls) {
  const TSectionBase *first = &control->document().block(0);
  control->setVScrollBarPosition(0);
  control->PositionTo("#dest");
  settle();
  control->setVScrollBarPosition(control->VScrollBarPosition() + 40);
  QTest::mouseClick(control->paintPanel(), Qt::LeftButton, {}, pointOf("self"));
  EXPECT_EQ(&control->document().block(0), first);
  EXPECT_EQ(control->VScrollBarPosition(), control->document().Anchors.at("DEST")->BlockTop);
  EXPECT_EQ(control->History().size(), 2u);
}

TEST_F(LinkTest, AMissingLinkedFileIsReportedByItsFullName) {
  // The missing file is reported in one error box with its expanded full path, and the shown page,
  // its title and the history stay as they were.
  click("missing");
  ASSERT_EQ(scripted().boxes.size(), 1u);
  EXPECT_EQ(scripted().boxes[0].text,
            errorBoxText(QStringLiteral("Can't locate file: ") + QFile::decodeName(pathOf("z.htm").c_str())));
  EXPECT_EQ(scripted().boxes[0].icon, MsgIcon::Error);
  EXPECT_EQ(control->CurrentFile(), page);
  EXPECT_EQ(control->DocumentTitle(), "Aye");
  EXPECT_EQ(control->History().size(), 1u);
}

// Setting handled stops the navigation. The handler gets the HREF as written, not expanded.
TEST_F(LinkTest, AHandledHotSpotClickStopsTheLink) {
  std::vector<std::string> clicked;
  QObject::connect(control.get(), &THtmlControl::hotSpotClick,
                   [&](THtmlControl *, const std::string &src, bool &handled) {
                     clicked.push_back(src);
                     handled = true;
                   });
  click("bee");
  EXPECT_EQ(clicked, (std::vector<std::string>{"b.htm#dest"}));
  EXPECT_EQ(control->CurrentFile(), page);
}

// Changing the maximum clears the one entry left from SetUp and signals once. Each of the four
// loads signals again, giving 5. The newest stays first: entries read a.htm, b.htm, a.htm (titled
// "Aye").
TEST_F(LinkTest, HistoryIsBoundedAndCleared) {
  int changes = 0;
  QObject::connect(control.get(), &THtmlControl::historyChange, [&](THtmlControl *) { ++changes; });
  control->setHistoryMaxCount(3);
  EXPECT_TRUE(control->History().empty());
  EXPECT_EQ(changes, 1);
  for (const char *name : {"b.htm", "a.htm", "b.htm", "a.htm"}) control->LoadFromFile(pathOf(name));
  EXPECT_EQ(changes, 5);
  ASSERT_EQ(control->History().size(), 3u);
  EXPECT_EQ(control->History()[0].fileName, pathOf("a.htm"));
  EXPECT_EQ(control->History()[1].fileName, pathOf("b.htm"));
  EXPECT_EQ(control->History()[2].title, "Aye");
  // Raising the limit keeps the entries, while lowering it to 1 clears them and signals once more.
  control->setHistoryMaxCount(5);
  EXPECT_EQ(control->History().size(), 3u);
  control->setHistoryMaxCount(1);
  EXPECT_TRUE(control->History().empty());
  EXPECT_EQ(changes, 6);
  // A negative count is refused, so the earlier 1 stays.
  control->setHistoryMaxCount(-1);
  EXPECT_EQ(control->historyMaxCount(), 1);
}

TEST_F(LinkTest, WithoutHistoryNothingIsRecorded) {
  // A maximum of 0 turns recording off: loads and link clicks add nothing and send no
  // historyChange.
  control->setHistoryMaxCount(0);
  int changes = 0;
  QObject::connect(control.get(), &THtmlControl::historyChange, [&](THtmlControl *) { ++changes; });
  control->LoadFromFile(pathOf("b.htm"));
  control->LoadFromFile(page);
  click("bee");
  EXPECT_EQ(control->CurrentFile(), pathOf("b.htm"));
  control->LoadFromFile(page);
  click("up");
  EXPECT_TRUE(control->History().empty());
  EXPECT_EQ(changes, 0);
}

// A block taller than 65535 pixels: history keeps the place in full.
TEST_F(ControlTest, HistoryKeepsPlacesDeepInTallBlocks) {
  control->setHistoryMaxCount(5);
  // An 80000-pixel image makes one block taller than 65535, so an offset inside it no longer fits
  // in 16 bits.
  const std::string tall = writeFile("tall.htm", "<P>before<P><IMG SRC=t.gif WIDTH=20 HEIGHT=80000> after<P>end");
  const std::string other = writeFile("other.htm", "<P>other");
  control->LoadFromFile(tall);
  int top = 0, n = 0;
  // Finds the block containing y 70000 and returns its top and index.
  const TSectionBase *block = control->document().SectionAtY(70000, top, n);
  ASSERT_TRUE(block);
  ASSERT_GT(block->BlockHeight, 70000);
  control->setVScrollBarPosition(top + 69000);
  const ViewPosition deep = control->position();
  EXPECT_EQ(deep.section, n);
  EXPECT_EQ(deep.offset, 69000);
  // The packed form holds the section index in the top 16 bits and the offset in the low 16. The
  // 69000 offset is clamped there to 0xFFFF, while the history keeps it whole.
  EXPECT_EQ(control->GetPackedPosition(), (n << 16) | 0xFFFF);
  control->LoadFromFile(other);
  ASSERT_EQ(control->History().size(), 2u);
  EXPECT_EQ(control->History()[1].position, deep);
  control->LoadFromFile(tall);
  // Loads were tall, other, tall, so entry 2 is the deep place saved when tall was first left.
  control->setPosition(control->History()[2].position);
  EXPECT_EQ(control->VScrollBarPosition(), top + 69000);
  control->SetPackedPosition((n << 16) | 100);
  EXPECT_EQ(control->VScrollBarPosition(), top + 100);
  // A negative value and a section index one past the last are both ignored, so the view stays at
  // top + 100.
  control->SetPackedPosition(-5);
  control->SetPackedPosition(int(control->document().count()) << 16);
  EXPECT_EQ(control->VScrollBarPosition(), top + 100);
}

// Relative names expand against the shown file's folder. Each case shows one rule: blanks trimmed,
// %20 decoded, ".." resolved, rooted names kept, backslashes turned into slashes.
TEST_F(ControlTest, FileNamesExpandAgainstTheShownFileTheBaseOrTheServerRoot) {
  ASSERT_TRUE(QDir().mkpath(dir.filePath("Sub Dir")));
  const std::string page = writeFile("Sub Dir/Page.htm", "<P>page");
  control->LoadFromFile(page);
  const std::string folder = QFile::encodeName(dir.filePath("Sub Dir")).toStdString();
  const struct {
    std::string name, expanded;
  } cases[] = {
      {"Other.HTM", folder + "/Other.HTM"},
      {"  Next.htm\t", folder + "/Next.htm"},
      {"Deeper/Two%20Words.htm", folder + "/Deeper/Two Words.htm"},
      {"../Up.htm", QFile::encodeName(dir.filePath("Up.htm")).toStdString()},
      {"/Rooted.htm", "/Rooted.htm"},
      {"C:\\Windows\\x.htm", "C:/Windows/x.htm"},
  };
  for (const auto &c : cases) EXPECT_EQ(control->HTMLExpandFilename(c.name), c.expanded) << c.name;
  // With a server root, a rooted name goes under it, and the root's trailing backslash is dropped.
  control->setServerRoot(QStringLiteral("/srv/site\\"));
  EXPECT_EQ(control->HTMLExpandFilename("/Rooted.htm"), "/srv/site/Rooted.htm");
  // A BASE with a path replaces the file's folder. A BASE that is a bare name leaves names
  // unexpanded.
  control->LoadStrings({"<BASE HREF=\"/base/Dir/index.htm\"><P>based"});
  EXPECT_EQ(control->HTMLExpandFilename("X.htm"), "/base/Dir/X.htm");
  control->LoadStrings({"<BASE HREF=\"DosPath\"><P>based"});
  EXPECT_EQ(control->HTMLExpandFilename("X.htm"), "X.htm");
}

// A base given as a file URL names a folder from the root: links and
// pictures are found there, whatever the server root.
TEST_F(ControlTest, AFileUrlBaseKeepsItsRoot) {
  ASSERT_TRUE(QDir().mkpath(dir.filePath("Site/Pics")));
  ASSERT_TRUE(solid(30, 20, Qt::red).save(dir.filePath("Site/Pics/Red.bmp"), "BMP"));
  const std::string site = QFile::encodeName(dir.filePath("Site")).toStdString();
  ASSERT_EQ(site.front(), '/');
  control->setViewImages(true);
  // Run with no server root and with one, to show that the file URL base wins in both cases.
  for (const QString &root : {QString(), QStringLiteral("/srv/elsewhere")}) {
    SCOPED_TRACE(root.toStdString());
    control->setServerRoot(root);
    load("<BASE HREF=\"file://" + site + "/\"><IMG SRC=\"Pics/Red.bmp\"> <A HREF=\"Next.htm\">next</A>");
    EXPECT_EQ(control->HTMLExpandFilename("Next.htm"), site + "/Next.htm");
    EXPECT_EQ(control->HTMLExpandFilename("Pics/Red.bmp"), site + "/Pics/Red.bmp");
    EXPECT_EQ(control->HTMLExpandFilename("file://" + site + "/Other.htm"), site + "/Other.htm");
    ASSERT_EQ(sections().size(), 1u);
    ASSERT_EQ(sections()[0]->Images.count(), 1u);
    const TImageObj &image = sections()[0]->Images[0];
    EXPECT_EQ(image.ImageWidth, 30);
    EXPECT_EQ(surface().pixelColor(image.DrawX + 15, image.DrawY + 10), QColor(Qt::red));
  }
}

// ---- events -----------------------------------------------------------------------------

TEST_F(ControlTest, HotSpotsAreReportedWhenCoveredAndLeft) {
  // hotSpotCovered fires only on a change. Plain text before any link sends nothing, two words of
  // one link send one event, and leaving for "and" sends an empty source.
  std::vector<std::string> covered;
  QObject::connect(control.get(), &THtmlControl::hotSpotCovered,
                   [&](THtmlControl *, const std::string &src) { covered.push_back(src); });
  load("<P>plain words <A HREF=\"one.htm\" TARGET=frame>first link</A> and <A HREF=\"two.htm\">second</A>");
  control->panelMouseMove({}, {}, pointOf("plain"));
  control->panelMouseMove({}, {}, pointOf("first"));
  control->panelMouseMove({}, {}, pointOf("link"));
  // The link's TARGET is kept while the pointer is over that link.
  EXPECT_EQ(control->hotSpotTarget(), "frame");
  control->panelMouseMove({}, {}, pointOf("second"));
  control->panelMouseMove({}, {}, pointOf("and"));
  EXPECT_EQ(covered, (std::vector<std::string>{"one.htm", "two.htm", ""}));
  EXPECT_TRUE(control->hotSpotUrl().empty());
}

TEST_F(ControlTest, MetaRefreshIsReadFromItsContent) {
  // Only a positive delay followed by "url=" (in either case) gives a refresh. Zero, negative,
  // non-numeric or URL-less contents give none.
  const struct {
    const char *content;
    int delay;
    const char *url;
  } cases[] = {
      {"5; URL=next.htm", 5, "next.htm"},
      {"7;url=Other.HTM", 7, "Other.HTM"},
      {"0;url=x", 0, ""},
      {"-2;url=x", 0, ""},
      {"soon;url=x", 0, ""},
      {"3", 0, ""},
      {"3;nothing", 0, ""},
  };
  for (const auto &c : cases) {
    std::vector<std::pair<int, std::string>> refreshes;
    std::vector<std::string> metas;
    bool processingAtRefresh = true;
    // A fresh view per case, so refreshes from one case cannot show up in another.
    THtmlControl view;
    QObject::connect(&view, &THtmlControl::metaRefresh, [&](THtmlControl *, int delay, const std::string &url) {
      refreshes.emplace_back(delay, url);
      // Recorded inside the handler, so the test can check that the refresh comes only after
      // processing has ended.
      processingAtRefresh = view.processing();
    });
    QObject::connect(&view, &THtmlControl::meta,
                     [&](THtmlControl *, const std::string &h, const std::string &n, const std::string &content) {
                       metas.push_back(h + "|" + n + "|" + content);
                     });
    view.LoadStrings({std::string("<META HTTP-EQUIV=\"Refresh\" CONTENT=\"") + c.content + "\">",
                      "<META NAME=author CONTENT=me><P>page"});
    // Every META is reported as http-equiv|name|content, whether or not it leads to a refresh.
    EXPECT_EQ(metas, (std::vector<std::string>{std::string("Refresh||") + c.content, "|author|me"})) << c.content;
    if (c.delay > 0) {
      ASSERT_EQ(refreshes.size(), 1u) << c.content;
      EXPECT_EQ(refreshes[0], std::make_pair(c.delay, std::string(c.url)));
      EXPECT_FALSE(processingAtRefresh);
    } else {
      EXPECT_TRUE(refreshes.empty()) << c.content;
    }
  }
}

TEST_F(ControlTest, LoadsStopSoundsAndPassScriptsAndIncludes) {
  std::vector<std::string> events;
  QObject::connect(control.get(), &THtmlControl::soundRequest,
                   [&](THtmlControl *, const std::string &src, int loop, bool terminate) {
                     events.push_back("sound '" + src + "' " + std::to_string(loop) + (terminate ? " stop" : ""));
                   });
  QObject::connect(control.get(), &THtmlControl::script,
                   [&](THtmlControl *, const std::string &language, const std::string &) {
                     events.push_back("script " + language);
                   });
  QObject::connect(
      control.get(), &THtmlControl::include,
      [&](THtmlControl *, const std::string &command, const std::vector<std::string> &, std::string &buffer) {
        events.push_back("include " + command);
        buffer = "<P>included";
      });
  // The include handler's buffer is read in place of the comment, so the first text shown is
  // "included".
  load("<BGSOUND SRC=tune.wav LOOP=2><!--#date--><SCRIPT LANGUAGE=JavaScript>x=1</SCRIPT><P>text");
  // The reader looks one symbol ahead: the comment is read before the
  // sound tag acts.
  EXPECT_EQ(events,
            (std::vector<std::string>{"sound '' 0 stop", "include date", "sound 'tune.wav' 2", "script JavaScript"}));
  EXPECT_EQ(texts().front(), "included");
  ASSERT_FALSE(sections().empty());
  control->Clear();
  // Clear sends the same stop-sound event that opens a load.
  EXPECT_EQ(events.back(), "sound '' 0 stop");
}

TEST_F(ControlTest, ImageEventsAndRightClicksReportTheImageAndPoint) {
  control->setViewImages(true);
  // Image 0 is linked and has no border, and image 1 is plain. Both carry sizes, so they have
  // places without any picture data.
  load("<P>text <A HREF=\"go.htm\"><IMG SRC=a.gif WIDTH=40 HEIGHT=30 BORDER=0></A> <IMG SRC=b.gif WIDTH=20 HEIGHT=20>");
  const TSection &section = *sections().at(1);
  ASSERT_EQ(section.Images.count(), 2u);
  const TImageObj &linked = section.Images[0];
  std::vector<std::string> events;
  QObject::connect(control.get(), &THtmlControl::imageOver,
                   [&](THtmlControl *, TImageObj *image, Qt::KeyboardModifiers, int x, int y) {
                     events.push_back("over " + std::to_string(image == &linked) + " " + std::to_string(x) + "," +
                                      std::to_string(y));
                   });
  QObject::connect(
      control.get(), &THtmlControl::imageClick,
      [&](THtmlControl *, TImageObj *, Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) {
        events.push_back("click " + std::to_string(int(button)) + " " + std::to_string(x) + "," + std::to_string(y));
      });
  QObject::connect(control.get(), &THtmlControl::rightClick, [&](THtmlControl *, const TRightClickParameters &p) {
    events.push_back("right '" + p.url + "' " + std::to_string(p.image == &linked) + " " + std::to_string(p.imageX));
  });
  bool followed = false;
  QObject::connect(control.get(), &THtmlControl::hotSpotClick,
                   [&](THtmlControl *, const std::string &, bool &handled) { followed = handled = true; });
  const TImageObj &plain = section.Images[1];
  // Points are relative to each image plus the scroll offset, so the reported x,y should be 3,4
  // and 7,8.
  const QPoint onPlain(plain.DrawX + 3, plain.DrawY - control->VScrollBarPosition() + 4);
  const QPoint onLinked(linked.DrawX + 7, linked.DrawY - control->VScrollBarPosition() + 8);
  control->panelMouseMove({}, {}, onPlain);
  control->panelMouseUp(Qt::RightButton, {}, onLinked);
  control->panelMouseDown(Qt::LeftButton, {}, onLinked);
  control->panelMouseUp(Qt::LeftButton, {}, onLinked);
  // A right button release on the linked image gives an imageClick with button 2 and then a
  // rightClick carrying the link and the image x. A left click gives one click with button 1 and
  // follows the hot spot.
  EXPECT_EQ(events, (std::vector<std::string>{"over 0 3,4", "click 2 7,8", "right 'go.htm' 1 7", "click 1 7,8"}));
  EXPECT_TRUE(followed);
}

// ---- selection ----------------------------------------------------------------------------

TEST_F(ControlTest, DoubleClickSelectsAWordOfEightBitLetters) {
  // The literals are split because a hex escape takes every following hex digit: written together,
  // "\xE9c" or "\xD7d" would be read as one longer escape.
  load(
      "<P>un \xE9"
      "clair\xD7"
      "deux 42ab, fin");
  const struct {
    const char *at;
    int offset;
    const char *selected;
  } cases[] = {
      {"clair", 0,
       "\xE9"
       "clair"},
      {"\xE9", 0,
       "\xE9"
       "clair"},
      {"deux", 2, "deux"},
      {"42ab", 3, "42ab"},
      {"un", 1, "un"},
  };
  for (const auto &c : cases) {
    // A character offset inside the word is double-clicked, and the whole word comes back. Digits
    // and letters form one word, and the comma ends it.
    doubleClick(pointOf(c.at, c.offset));
    EXPECT_EQ(control->SelText(), c.selected) << c.at;
  }
  // The multiplication sign is no letter: it selects nothing.
  doubleClick(pointOf("\xD7"));
  EXPECT_EQ(control->SelText(), "");
  // With NoSelect set, a double-click selects nothing.
  control->setNoSelect(true);
  doubleClick(pointOf("deux"));
  EXPECT_EQ(control->SelText(), "");
}

TEST_F(ControlTest, DraggingSelectsAndCopies) {
  load("<P>alpha beta gamma");
  // The drag goes from 2 pixels left of "beta" to 2 pixels left of "gamma", so the blank before
  // gamma is selected too.
  QTest::mousePress(control->paintPanel(), Qt::LeftButton, {}, pointOf("beta") - QPoint(2, 0));
  control->panelMouseMove(Qt::LeftButton, {}, pointOf("gamma") - QPoint(2, 0));
  QTest::mouseRelease(control->paintPanel(), Qt::LeftButton, {}, pointOf("gamma") - QPoint(2, 0));
  EXPECT_EQ(control->SelText(), "beta ");
  control->CopyToClipboard();
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("beta "));
}

// The autoscroll timer ticks every 100 ms. The cursor source is swapped for a fixed point in
// control coordinates, so each tick reads the pointer the test set.
TEST_F(ControlTest, HoldingTheButtonOutsideScrollsByTheAutoscrollSteps) {
  auto timer = std::make_unique<ManualTimer>();
  ManualTimer &t = *timer;
  control->setAutoscrollTimer(std::move(timer));
  QPoint pointer;
  control->setCursorSource([&] { return pointer; });
  load(paragraphs(120));
  control->setVScrollBarPosition(2000);
  const int h = control->height();
  control->panelMouseDown(Qt::LeftButton, {}, QPoint(30, 40));
  pointer = QPoint(30, h + 5);
  // Moves are given in panel coordinates, so the panel's offset is taken off the pointer.
  control->panelMouseMove(Qt::LeftButton, {}, pointer - control->paintPanel()->pos());
  ASSERT_TRUE(t.running);
  EXPECT_EQ(t.interval, 100);
  const struct {
    int y, top;
  } steps[] = {
      {h + 5, 2016}, {h + 15, 2032}, {h + 16, 2160}, {-20, 2032}, {0, 2016}, {-16, 1888}, {h + 1, 1904},
  };
  for (const auto &s : steps) {
    pointer = QPoint(30, s.y);
    t.fire();
    EXPECT_EQ(control->VScrollBarPosition(), s.top) << s.y;
  }
  // The selection grew while the view scrolled.
  EXPECT_GT(control->SelLength(), 0);
  // Back inside: the steps end.
  pointer = QPoint(30, 50);
  // With the pointer back inside, the next tick stops both the timer and autoscrolling, and leaves
  // the scroll where it was.
  t.fire();
  EXPECT_FALSE(t.running);
  EXPECT_FALSE(control->autoscrolling());
  EXPECT_EQ(control->VScrollBarPosition(), 1904);
  // The release ends them too.
  control->panelMouseDown(Qt::LeftButton, {}, QPoint(30, 40));
  control->panelMouseMove(Qt::LeftButton, {}, QPoint(30, -10));
  EXPECT_TRUE(t.running);
  // Releasing the button outside the panel also stops the timer.
  control->panelMouseUp(Qt::LeftButton, {}, QPoint(30, -10));
  EXPECT_FALSE(t.running);
}

}  // namespace
}  // namespace qm::test
