/*
 * Exercises inline images from attributes to pixels. It covers how IMG attributes are read and
 * turned into a box size, where an image sits on its line or floats beside text, what gets
 * painted, and which link or image a point hits. It also covers how pictures are taken from and
 * given back to the host's cache, how animations step, and how ALT text wraps. Pages go through
 * ParsedDoc, whose host serves pictures that the tests register. The helpers then either paint
 * into a QImage and test pixels, or draw on a RecordingCanvas and compare its text log.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QPainter>
#include <climits>
#include <functional>

#include "ParsedDoc.h"
#include "html/control/QtViewerHost.h"
#include "html/doc/ImageMap.h"
#include "html/geometry/WrappedText.h"
#include "html/images/MaskedDrawing.h"
#include "html/images/PictureLoading.h"
#include "html/images/ViewerGIF.h"
#include "html/images/ViewerPictures.h"

namespace qm::test {
namespace {

// Opaque ARGB values, as QImage::pixel returns them for the RGB32 images painted here.
constexpr QRgb kWhite = 0xFFFFFFFF, kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF;

// Reads a whole fixture from the viewergif folder under QM_TEST_FIXTURES. A file that fails to
// open is reported as a failure and gives an empty vector.
std::vector<uint8_t> fixture(const char *name) {
  QFile f(QStringLiteral(QM_TEST_FIXTURES "/viewergif/") + QLatin1String(name));
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
  const QByteArray all = f.readAll();
  return std::vector<uint8_t>(all.begin(), all.end());
}

// A fixture read as the viewer reads a host's GIF: a still picture with its
// mask, or an animation.
LoadedPicture gifFixture(const char *name) {
  LoadedPicture loaded = loadGifPicture(fixture(name), Transparency::None);
  EXPECT_TRUE(loaded.picture) << name;
  return loaded;
}

// An animation whose clock the test moves.
std::unique_ptr<TViewerGIF> animation(const char *name, int64_t &now) {
  // The clock lambda holds `now` by reference, so the variable must outlive the animation.
  auto gif = std::make_unique<TViewerGIF>([&now] { return now; });
  EXPECT_TRUE(gif->Decode(fixture(name))) << name;
  return gif;
}

// Returns the only image of a page after checking that there is one section with one image.
const TImageObj &onlyImage(const ParsedDoc &p) {
  const std::vector<const TSection *> sections = sectionsOf(p.doc);
  EXPECT_EQ(sections.size(), 1u);
  EXPECT_EQ(sections.at(0)->Images.count(), 1u);
  return sections.at(0)->Images[0];
}

// Collects the images in section order, and within a section in the order of its Images list.
std::vector<const TImageObj *> imagesOf(const ParsedDoc &p) {
  std::vector<const TImageObj *> out;
  for (const TSection *s : sectionsOf(p.doc))
    for (const auto &i : s->Images) out.push_back(i.get());
  return out;
}

// Lays out at the width, then paints at x 0 over the document's background
// colour, as the control does.
QImage render(TSectionList &doc, int width, int height) {
  // Static, so one measurer serves every call.
  static const QtTextMeasurer fonts;
  int maxWidth = 0;
  doc.LayOutDocument(0, width, maxWidth);
  // The background is taken from the laid-out document, so a BODY BGCOLOR shows through
  // transparent pixels.
  const TColor back = doc.resolve(doc.BackColour);
  QImage image(width, height, QImage::Format_RGB32);
  // TColor holds red in its low byte, green in the next and blue in the third, unlike QRgb, so the
  // channels are unpacked one by one.
  image.fill(qRgb(int(back & 0xFF), int((back >> 8) & 0xFF), int((back >> 16) & 0xFF)));
  QPainter painter(&image);
  QtViewerCanvas canvas(painter, fonts);
  doc.DrawDocument(canvas, image.rect(), 0, 0, width);
  return image;
}

QImage render(ParsedDoc &p, int width, int height) { return render(p.doc, width, height); }

std::vector<std::string> drawLog(ParsedDoc &p, int width) {
  // Lays out at the width, then draws with a 10000-pixel-high clip so that every line of these
  // short pages reaches the log.
  p.layOut(width);
  RecordingCanvas canvas;
  p.doc.DrawDocument(canvas, QRect(0, 0, width, 10000), 0, 0, width);
  return canvas.log;
}

// ---- sizing ------------------------------------------------------------

ImageSizing in(int specWidth, int specHeight, bool percent, int pictureWidth, int pictureHeight, bool box = false,
               int available = 0, std::optional<QSize> alt = std::nullopt) {
  // Fills one ImageSizing per table row. Box, available width and ALT default to off, 0 and none.
  ImageSizing s;
  s.specWidth = specWidth;
  s.specHeight = specHeight;
  s.percentWidth = percent;
  s.pictureWidth = pictureWidth;
  s.pictureHeight = pictureHeight;
  s.boxPicture = box;
  s.availableWidth = available;
  s.altText = alt;
  return s;
}

TEST(ImageSizing, FromAttributesPercentagesAndAspect) {
  const struct {
    const char *what;
    ImageSizing in;
    ImageSize out;
  } cases[] = {
      {"natural", in(0, 0, false, 50, 20), {50, 20, true}},
      {"width keeps the aspect", in(100, 0, false, 50, 20), {100, 40, true}},
      {"height keeps the aspect", in(0, 10, false, 50, 20), {25, 10, true}},
      {"both", in(30, 30, false, 50, 20), {30, 30, true}},
      {"percent rounds to nearest", in(50, 0, true, 50, 20, false, 333), {167, 20, false}},
      {"percent", in(50, 0, true, 50, 20, false, 200), {100, 20, false}},
      {"percent with height", in(25, 7, true, 50, 20, false, 200), {50, 7, false}},
      {"percent of no room", in(50, 0, true, 50, 20, false, -40), {0, 20, false}},
      {"odd ratio rounds", in(10, 0, false, 7, 3), {10, 4, true}},
      {"half rounds up, not down", in(3, 0, false, 4, 2), {3, 2, true}},
      {"aspect product beyond 32 bits", in(60000, 0, false, 50000, 40000), {60000, 48000, true}},
      {"aspect result clamped", in(TImageObj::kMaxPixels, 0, false, 1, 16000000), {100000, 100000, true}},
      {"degenerate picture: no division", in(0, 10, false, 0, 0), {0, 10, true}},
      // Boxes: only both attributes fix them; otherwise the box holds the
      // picture and the ALT text.
      {"box", in(0, 0, false, 16, 16, true), {24, 24, false}},
      {"box ignores one attribute", in(100, 0, false, 16, 16, true), {24, 24, false}},
      {"box with both", in(10, 10, false, 16, 16, true), {10, 10, true}},
      {"box with ALT", in(0, 0, false, 16, 16, true, 0, QSize(28, 14)), {54, 24, false}},
      {"box with a tall ALT", in(0, 0, false, 16, 16, true, 0, QSize(5, 30)), {31, 30, false}},
      {"box with both and ALT", in(10, 10, false, 16, 16, true, 0, QSize(28, 14)), {10, 10, true}},
      {"box with a percentage", in(50, 0, true, 16, 15, true, 400), {24, 24, false}},
  };
  // Worked rows: WIDTH=100 on a 50 by 20 picture gives a height of 20 * 100 / 50 = 40. 50% of 333
  // is 166.5, rounded to 167; the height stays the picture's 20 and final is false, since the
  // width follows the window. 3 across a 4 by 2 picture gives a height of 1.5, rounded up to 2.
  // 60000 * 40000 is past 32 bits, yet 48000 comes out, and a clamped height stops at 100000.
  for (const auto &c : cases) {
    // Boxes start at 24 by 24. ALT text widens them by its width plus 2 (24 + 28 + 2 = 54, 24 + 5
    // + 2 = 31), and a taller ALT sets the height (30). Only WIDTH and HEIGHT together fix a box's
    // size and make it final.
    const ImageSize got = sizeImage(c.in);
    EXPECT_EQ(got.width, c.out.width) << c.what;
    EXPECT_EQ(got.height, c.out.height) << c.what;
    EXPECT_EQ(got.final, c.out.final) << c.what;
  }
}

TEST(ImageSizing, AttributesAsRead) {
  const struct {
    const char *tag;
    int width, height;
    bool percent;
    int hspace;
  } cases[] = {
      {"<IMG WIDTH=100 HEIGHT=0>", 100, 1, false, 5},
      {"<IMG WIDTH=50%>", 50, 0, true, 5},
      {"<IMG WIDTH=\"100%\">", 100, 0, true, 5},
      {"<IMG WIDTH=0%>", 0, 0, false, 5},
      {"<IMG WIDTH=150%>", 0, 0, false, 5},
      {"<IMG WIDTH=-5 HEIGHT=-9>", 0, 1, false, 5},
      {"<IMG WIDTH=0>", 0, 0, false, 5},
      {"<IMG WIDTH=2000000000 HEIGHT=2000000000>", 100000, 100000, false, 5},
      {"<IMG HSPACE=-30>", 0, 0, false, 20},
      {"<IMG HSPACE=7>", 0, 0, false, 7},
      {"<IMG HSPACE=-2147483648>", 0, 0, false, 20},
  };
  // A HEIGHT of 0 or below reads as 1 and a WIDTH of 0 or below as 0. 0% and 150% leave no width
  // and no percent flag, and both sizes stop at 100000. HSPACE defaults to 5, and a negative one
  // reads as 20.
  for (const auto &c : cases) {
    ParsedDoc p(c.tag);
    const TImageObj &i = onlyImage(p);
    EXPECT_EQ(i.SpecWidth, c.width) << c.tag;
    EXPECT_EQ(i.SpecHeight, c.height) << c.tag;
    EXPECT_EQ(i.PercentWidth, c.percent) << c.tag;
    EXPECT_EQ(i.HSpace, c.hspace) << c.tag;
  }
  const struct {
    const char *tag;
    uint8_t align;
    const char *map;
  } named[] = {
      {"<IMG ALIGN=top USEMAP=\"#nav\">", ia::Top, "NAV"},
      {"<IMG ALIGN=ABSMIDDLE USEMAP=\" #Nav \">", ia::Middle, "NAV"},
      {"<IMG ALIGN=middle USEMAP=#>", ia::Middle, "#"},
      {"<IMG ALIGN=left USEMAP=plain>", ia::Left, "PLAIN"},
      {"<IMG ALIGN=Right>", ia::Right, ""},
      {"<IMG ALIGN=bottom>", ia::Bottom, ""},
      {"<IMG ALIGN=baseline>", ia::Bottom, ""},
  };
  // USEMAP is trimmed, loses a leading '#' and is upper-cased, but a lone '#' is kept as it is.
  // ABSMIDDLE reads as middle and baseline as bottom.
  for (const auto &c : named) {
    ParsedDoc p(c.tag);
    const TImageObj &i = onlyImage(p);
    EXPECT_EQ(i.ObjAlign, c.align) << c.tag;
    EXPECT_EQ(i.MapName, c.map) << c.tag;
    EXPECT_EQ(i.UseMap, *c.map != 0) << c.tag;
  }
  // BORDER=0 sets NoBorder, while TRANSP and ISMAP need no value.
  ParsedDoc flags("<IMG SRC=a.gif BORDER=0 TRANSP ISMAP ALT=\"Two words\">");
  const TImageObj &i = onlyImage(flags);
  EXPECT_TRUE(i.NoBorder);
  EXPECT_TRUE(i.Transparent);
  EXPECT_TRUE(i.IsMap);
  EXPECT_EQ(i.Source, "a.gif");
  EXPECT_EQ(i.Alt, "Two words");
}

// The box font is 8 points: 4 pixels a character, 8 high.
TEST(ImageSizing, ImagesOfADocument) {
  const struct {
    const char *page;
    int width;  // of the layout
    int boxWidth, boxHeight;
    bool border, sized;
  } cases[] = {
      {"<IMG SRC=x.gif>", 300, 50, 20, false, true},
      {"<IMG SRC=x.gif WIDTH=100>", 300, 100, 40, false, true},
      {"<IMG SRC=x.gif HEIGHT=10>", 300, 25, 10, false, true},
      {"<IMG SRC=x.gif WIDTH=30 HEIGHT=30>", 300, 30, 30, false, true},
      {"<IMG SRC=x.gif WIDTH=50%>", 333, 167, 20, false, false},
      {"<IMG SRC=x.gif WIDTH=50%>", 200, 100, 20, false, false},
      {"<IMG SRC=x.gif WIDTH=0%>", 200, 50, 20, false, true},
      {"<IMG SRC=x.gif WIDTH=150%>", 200, 50, 20, false, true},
      {"<IMG SRC=x.gif WIDTH=-5>", 200, 50, 20, false, true},
      {"<A HREF=a.htm><IMG SRC=x.gif></A>", 300, 52, 22, true, true},
      {"<A HREF=a.htm><IMG SRC=x.gif BORDER=0></A>", 300, 50, 20, false, true},
      {"<IMG SRC=missing.gif ALT=Logo>", 300, 42, 24, false, false},
      {"<IMG SRC=missing.gif>", 300, 24, 24, false, false},
      {"<IMG SRC=missing.gif WIDTH=10 HEIGHT=10>", 300, 10, 10, false, true},
      {"<A HREF=a.htm><IMG SRC=missing.gif ALT=Logo></A>", 300, 44, 26, true, false},
      {"<IMG SRC=\"\">", 300, 24, 24, false, false},
      {"<IMG SRC=late.gif>", 300, 24, 24, false, false},
      {"<IMG SRC=zero.gif ALT=ab>", 300, 34, 24, false, false},
  };
  // x.gif is 50 by 20, so its rows repeat the sizing cases through a whole layout, and a link adds
  // a one-pixel border on each side (52 by 22). Missing, delayed, empty-sourced and zero-wide
  // pictures fall back to the 24 by 24 box, widened for ALT: "Logo" is 16 pixels, so 24 + 16 + 2 =
  // 42, and "ab" gives 24 + 8 + 2 = 34.
  for (const auto &c : cases) {
    ParsedDoc p;
    p.host.addPicture("x.gif", 50, 20);
    p.host.addPicture("zero.gif", 0, 5);
    p.host.delayedSources["late.gif"] = 1;
    p.parse(c.page);
    p.layOut(c.width);
    const TImageObj &i = onlyImage(p);
    EXPECT_EQ(i.ObjWidth, c.boxWidth) << c.page << " @" << c.width;
    EXPECT_EQ(i.ObjHeight, c.boxHeight) << c.page << " @" << c.width;
    EXPECT_EQ(i.HasBorder, c.border) << c.page;
    EXPECT_EQ(i.Sized, c.sized) << c.page;
  }
}

TEST(ImageSizing, PercentWidthFollowsTheWindowAndMissingPicturesTheirOwnPictures) {
  ParsedDoc p;
  p.host.addPicture("x.gif", 50, 20);
  p.host.delayedSources["late.gif"] = 1;
  p.parse("<IMG SRC=x.gif WIDTH=50%> <IMG SRC=gone.gif> <IMG SRC=late.gif> <IMG SRC=\" Late.gif\">");
  p.layOut(300);
  const std::vector<const TImageObj *> images = imagesOf(p);
  ASSERT_EQ(images.size(), 4u);
  // 50% of 300 is 150. A percentage image is never marked sized, so the layout at 120 sizes it
  // again, to 60.
  EXPECT_EQ(images[0]->ObjWidth, 150);
  p.layOut(120);
  EXPECT_EQ(images[0]->ObjWidth, 60);
  const ViewerPictures &own = viewerPictures();
  // A missing source gets the viewer's own error picture with its mask, so the image counts as
  // transparent. A delayed source shows the delayed placeholder.
  EXPECT_EQ(images[1]->Picture, &own.error);
  EXPECT_EQ(images[1]->Mask, &own.errorMask);
  EXPECT_TRUE(images[1]->Transparent);
  EXPECT_EQ(images[2]->Picture, &own.delayed);
  EXPECT_EQ(p.host.fetches["x.gif"], 1) << "a picture is asked for once";
  // The late picture waits by its key; a second image of the same source
  // waits without asking again.
  ASSERT_EQ(p.doc.PendingImages.size(), 2u);
  EXPECT_EQ(p.doc.PendingImages[0].key, "LATE.GIF");
  EXPECT_EQ(p.doc.PendingImages[0].image, images[2]);
  EXPECT_EQ(p.doc.PendingImages[1].key, "LATE.GIF");
  EXPECT_EQ(p.doc.PendingImages[1].image, images[3]);
  EXPECT_EQ(p.host.fetches["late.gif"], 1);
  // Keys are upper-cased and trimmed, so " Late.gif" joins the wait for LATE.GIF and never reaches
  // the host under its own spelling.
  EXPECT_EQ(p.host.fetches.count(" Late.gif"), 0u);
  EXPECT_EQ(images[3]->Picture, &own.delayed);
}

TEST(ImageSizing, ImagesOffShowThePlaceholderBoxAndFetchNothing) {
  ParsedDoc p;
  p.host.addPicture("x.gif", 50, 20);
  p.doc.ShowImages = false;
  p.parse("<IMG SRC=x.gif> <IMG SRC=x.gif ALT=Logo> <IMG SRC=x.gif WIDTH=60 HEIGHT=40>");
  const std::vector<std::string> log = drawLog(p, 300);
  EXPECT_TRUE(p.host.fetches.empty());
  const std::vector<const TImageObj *> images = imagesOf(p);
  ASSERT_EQ(images.size(), 3u);
  // With images off, each box is sized as a missing picture's would be: 24 by 24, 42 wide with
  // ALT=Logo, or the 60 that both attributes give.
  EXPECT_EQ(images[0]->ObjWidth, 24);
  EXPECT_EQ(images[0]->ObjHeight, 24);
  EXPECT_EQ(images[1]->ObjWidth, 42);
  EXPECT_EQ(images[2]->ObjWidth, 60);
  EXPECT_FALSE(images[0]->Sized) << "it sizes again when images come on";
  for (const TImageObj *i : images) EXPECT_TRUE(i->boxMode());
  // Each box shows the placeholder picture unscaled at +4,+4.
  const ViewerPictures &own = viewerPictures();
  const std::string size = std::to_string(own.delayed.width()) + "x" + std::to_string(own.delayed.height());
  int placeholders = 0;
  for (const std::string &l : log)
    if (l.rfind("picture ", 0) == 0) {
      EXPECT_NE(l.find(" " + size), std::string::npos) << l;
      EXPECT_EQ(l.find("masked"), std::string::npos) << l;
      ++placeholders;
    }
  EXPECT_EQ(placeholders, 3);

  // Images on again: the pictures are fetched and sized.
  p.doc.ShowImages = true;
  // Because the boxes were left unsized, this layout sizes them again and fetches, once per image,
  // 3 in all.
  p.layOut(300);
  EXPECT_EQ(p.host.fetches["x.gif"], 3);
  EXPECT_EQ(images[0]->ObjWidth, 50);
  EXPECT_FALSE(images[0]->boxMode());
}

// ---- placement on lines --------------------------------------------------

// Text of 12 points: line height 14, descent 3; t.gif is 10 by 30 and
// big.gif 10 by 40.
TEST(ImagePlacement, VerticalAlignmentOnALine) {
  const struct {
    const char *align;
    int above, below, y;
    int aboveBesideBig, belowBesideBig, yBesideBig;
  } cases[] = {
      {"top", 0, 16, 0, 29, 16, 29},
      {"middle", 8, 8, 0, 29, 8, 21},
      {"absmiddle", 8, 8, 0, 29, 8, 21},
      {"bottom", 19, 0, 0, 29, 0, 10},
      // Floats met after text go below the line.
      {"left", 0, 0, 14, 29, 0, 43},
      {"right", 0, 0, 14, 29, 0, 43},
  };
  // The 30-high picture sits on a 14-high line with 11 above the baseline. Top leaves 30 - 14 = 16
  // below the line, bottom rests on the baseline with 30 - 11 = 19 above, and middle splits 16
  // into 8 and 8. A bottom-aligned big.gif raises the line by 40 - 11 = 29, so top starts at 29,
  // middle at 21, bottom at 10 (ending on the baseline at 40), and floats at 29 + 14 = 43.
  for (const auto &c : cases) {
    for (const bool besideBig : {false, true}) {
      ParsedDoc p;
      p.host.addPicture("t.gif", 10, 30);
      p.host.addPicture("big.gif", 10, 40);
      p.parse(std::string("ab") + (besideBig ? "<IMG SRC=big.gif>" : "") + "<IMG SRC=t.gif ALIGN=" + c.align + ">cd");
      const std::vector<std::string> log = drawLog(p, 300);
      const TSection &s = *sectionsOf(p.doc).at(0);
      ASSERT_EQ(s.Lines.size(), 1u) << c.align;
      const LineRec &line = s.Lines[0];
      EXPECT_EQ(line.TextHeight, 14);
      EXPECT_EQ(line.Descent, 3);
      EXPECT_EQ(line.SpaceAbove, besideBig ? c.aboveBesideBig : c.above) << c.align << " " << besideBig;
      EXPECT_EQ(line.SpaceBelow, besideBig ? c.belowBesideBig : c.below) << c.align << " " << besideBig;
      // t.gif is the third entry of Images, or the fourth when big.gif comes before it.
      const TImageObj &t = *s.Images.at(besideBig ? 3 : 2);
      EXPECT_EQ(t.DrawY, besideBig ? c.yBesideBig : c.y) << c.align << " " << besideBig;
    }
  }
}

TEST(ImagePlacement, FloatsBesideTextAtTheirIndents) {
  const struct {
    const char *page;
    int pictureX, pictureY;
    int leftAt5, rightAt5;  // the floats' indents at y 5
    int firstLineIndent;
  } cases[] = {
      // Left: the float at the indent, the text at indent + 10 + HSPACE.
      {"<IMG SRC=t.gif ALIGN=left>words beside", 0, 0, 15, 200, 15},
      {"<IMG SRC=t.gif ALIGN=left HSPACE=-30>words beside", 0, 0, 30, 200, 30},
      {"<IMG SRC=t.gif ALIGN=left HSPACE=0>words beside", 0, 0, 10, 200, 10},
      // In a list: from the list's indent.
      {"<UL><LI><IMG SRC=t.gif ALIGN=left>words beside</UL>", 35, 0, 50, 200, 50},
      // Right: the float at the right edge, the text short of it by HSPACE.
      {"<IMG SRC=t.gif ALIGN=right>words beside", 190, 0, 0, 185, 0},
      {"<IMG SRC=t.gif ALIGN=right HSPACE=9>words", 190, 0, 0, 181, 0},
  };
  // t.gif is 10 wide. A left float leaves the text at 10 + HSPACE: 15 with the default 5, 30 with
  // a negative HSPACE read as 20, and 10 with HSPACE=0. In a list everything starts 35 in, giving
  // 50. A right float sits at 200 - 10 = 190, and the text stops HSPACE short of it: 185, or 181
  // with 9.
  for (const auto &c : cases) {
    ParsedDoc p;
    p.host.addPicture("t.gif", 10, 30);
    p.parse(c.page);
    const std::vector<std::string> log = drawLog(p, 200);
    const TImageObj &i = *imagesOf(p).at(0);
    EXPECT_EQ(i.DrawX, c.pictureX) << c.page;
    EXPECT_EQ(i.DrawY, c.pictureY) << c.page;
    EXPECT_EQ(p.doc.Floats.leftIndent(5), c.leftAt5) << c.page;
    EXPECT_EQ(p.doc.Floats.rightSide(5), c.rightAt5) << c.page;
    // Only the list case passes 35, and there the list's own indent remains once the float has
    // ended.
    EXPECT_EQ(p.doc.Floats.leftIndent(30), c.leftAt5 > 35 ? 35 : 0) << c.page << ": the float ends at its bottom";
    EXPECT_EQ(p.doc.Floats.rightSide(30), 200) << c.page;
    const TSection &s = *sectionsOf(p.doc).back();
    EXPECT_EQ(s.Lines.at(0).Indent, c.firstLineIndent) << c.page;
    EXPECT_EQ(s.Lines.at(0).SpaceAbove + s.Lines.at(0).SpaceBelow, 0) << c.page << ": floats take no line space";
  }
}

TEST(ImagePlacement, AFloatMetAfterTextGoesBelowTheLine) {
  ParsedDoc p;
  p.host.addPicture("t.gif", 10, 30);
  p.parse("ab <IMG SRC=t.gif ALIGN=left>cd ef gh ij kl mn op qr st uv");
  drawLog(p, 80);
  const TSection &s = *sectionsOf(p.doc).at(0);
  const TImageObj &i = s.Images[0];
  ASSERT_GE(s.Lines.size(), 3u);
  EXPECT_EQ(s.Lines[0].Indent, 0);
  EXPECT_EQ(i.DrawY, 14) << "drawn at the bottom of the line it was met on";
  EXPECT_EQ(i.DrawX, 0);
  // Lines after the first begin beside the float, 10 + 5 = 15 in, and the first line's paint
  // height grows by the 30 of the picture hanging below it.
  EXPECT_EQ(s.Lines[1].Indent, 15);
  EXPECT_EQ(s.Lines[0].PaintHeight, 14 + 30);
}

// ---- drawing -------------------------------------------------------------

TEST(ImageDrawing, BoxesHoldTheirPictureTextAndOutline) {
  struct Case {
    const char *page;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"<IMG SRC=missing.gif ALT=\"Logo and more words\" WIDTH=60 HEIGHT=40>",
       {"picture 4,4 16x16 masked", "clip 24,4 34x35", "text 'Logo and' 24,10 8 #000000", "text 'more' 24,18 8 #000000",
        "text 'words' 24,26 8 #000000", "unclip", "line 0,39-0,0 #808080", "line 0,0-59,0 #808080",
        "line 59,0-59,39 #C0C0C0", "line 59,39-0,39 #C0C0C0"}},
      // A box too small for the picture shows none.
      {"<IMG SRC=missing.gif WIDTH=20 HEIGHT=30>",
       {"line 0,29-0,0 #808080", "line 0,0-19,0 #808080", "line 19,0-19,29 #C0C0C0", "line 19,29-0,29 #C0C0C0"}},
      // In a link: the picture and text move in by the border, which is
      // drawn in the link's colour instead of the outline.
      {"<A HREF=a.htm><IMG SRC=missing.gif ALT=Logo></A>",
       {"picture 5,5 16x16 masked", "clip 25,5 16x19", "text 'Logo' 25,11 8 #0000FF", "unclip", "line 0,25-0,0 #0000FF",
        "line 0,0-43,0 #0000FF", "line 43,0-43,25 #0000FF", "line 43,25-0,25 #0000FF"}},
  };
  // Each log lists the picture, then the ALT text clipped to the room right of it (4 + 16 + 4 =
  // 24) and wrapped by words in 8-pixel steps, then the outline: grey left and top, silver right
  // and bottom. A 20-wide box has no room for 16 plus its 4-pixel margins, so only its outline is
  // drawn. In a link, every offset grows by the 1-pixel border.
  for (const Case &c : cases) {
    ParsedDoc p(c.page);
    std::vector<std::string> log = drawLog(p, 300);
    EXPECT_EQ(log, c.expected) << c.page;
  }
}

TEST(ImageDrawing, PicturesAreStretchedNearestNeighbour) {
  ParsedDoc p;
  TBitmap checker(2, 2, PixelFormat::Bit24);
  const QRgb colours[4] = {kRed, kBlue, kGreen, 0xFFFFFF00};
  // Pixel i of the 2 by 2 picture goes to i % 2, i / 2. Scaled to 4 by 4, each source pixel fills
  // a 2 by 2 block, y / 2 * 2 + x / 2 finds its colour again, and column and row 4 show the white
  // background.
  for (int i = 0; i < 4; ++i) checker.edit().setPixel(i % 2, i / 2, colours[i]);
  p.host.addPicture("c.bmp", std::make_unique<TBitmap>(checker));
  p.parse("<IMG SRC=c.bmp WIDTH=4 HEIGHT=4>");
  const QImage img = render(p, 10, 10);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x)
      EXPECT_EQ(img.pixel(x, y), x < 4 && y < 4 ? colours[y / 2 * 2 + x / 2] : kWhite) << x << "," << y;
}

TEST(ImageDrawing, TransparentPicturesShowTheBackgroundThroughTheirHoles) {
  // A still GIF: index 0 transparent where x + y is even.
  {
    ParsedDoc p;
    LoadedPicture still = gifFixture("transparent-checker.gif");
    ASSERT_TRUE(still.mask);
    p.host.addPicture("t.gif", std::move(still.picture), std::move(still.mask));
    p.parse("<BODY BGCOLOR=\"#00FF00\"><IMG SRC=t.gif WIDTH=8 HEIGHT=8>");
    const QImage img = render(p, 12, 12);
    EXPECT_TRUE(onlyImage(p).Transparent);
    for (int y = 0; y < 9; ++y)
      for (int x = 0; x < 9; ++x) {
        // Scaled to 8 by 8, each checker pixel becomes a 2 by 2 block, so a hole is where x / 2 +
        // y / 2 is even. Green shows there and outside the image.
        const bool hole = (x / 2 + y / 2) % 2 == 0;
        EXPECT_EQ(img.pixel(x, y), x < 8 && y < 8 && !hole ? kBlue : kGreen) << x << "," << y;
      }
  }
  // An animation whose first frame is red on the left, clear on the right.
  {
    ParsedDoc p;
    LoadedPicture moving = gifFixture("transparent-background.gif");
    ASSERT_TRUE(dynamic_cast<TViewerGIF *>(moving.picture.get()));
    p.host.addPicture("a.gif", std::move(moving.picture));
    p.parse("<BODY BGCOLOR=\"#00FF00\"><IMG SRC=a.gif WIDTH=16 HEIGHT=12>");
    const QImage img = render(p, 20, 14);
    // Scaled to 16 wide, the red left half covers x 0 to 7. The clear right half and the pixels
    // past the 16 by 12 image show green.
    for (int y = 0; y < 13; ++y)
      for (int x = 0; x < 17; ++x) EXPECT_EQ(img.pixel(x, y), x < 8 && y < 12 ? kRed : kGreen) << x << "," << y;
  }
}

TEST(ImageDrawing, TheErrorPictureUnscaledInsideALargerBox) {
  ParsedDoc p("<IMG SRC=missing.gif WIDTH=40 HEIGHT=30>");
  const QImage img = render(p, 50, 40);
  const ViewerPictures &own = viewerPictures();
  const QImage shown = maskedPicture(own.error.image(), own.errorMask.image());
  for (int y = 1; y < 29; ++y)
    for (int x = 1; x < 39; ++x) {
      // Only the error picture's pixels that keep alpha after masking carry its colour, placed 4
      // in from the box corner. The rest of the inside stays white.
      const bool inPicture = x >= 4 && x < 20 && y >= 4 && y < 20;
      QRgb want = kWhite;
      if (inPicture && qAlpha(shown.pixel(x - 4, y - 4)) != 0) want = own.error.image().pixel(x - 4, y - 4);
      ASSERT_EQ(img.pixel(x, y), want) << x << "," << y;
    }
  // The sunken outline: shadow left and top, silver right and bottom.
  EXPECT_EQ(img.pixel(0, 15), 0xFF808080u);
  EXPECT_EQ(img.pixel(20, 0), 0xFF808080u);
  EXPECT_EQ(img.pixel(39, 15), 0xFFC0C0C0u);
  EXPECT_EQ(img.pixel(20, 29), 0xFFC0C0C0u);
  EXPECT_EQ(img.pixel(40, 15), kWhite);
}

TEST(ImageDrawing, AHugeAnimationIsScaledWhileDrawn) {
  ParsedDoc p;
  LoadedPicture moving = gifFixture("transparent-background.gif");
  auto *gif = dynamic_cast<TViewerGIF *>(moving.picture.get());
  ASSERT_TRUE(gif);
  // The animation's composing surface is noted before drawing, to check that a 30000-pixel box
  // does not enlarge it.
  const QSize surface = gif->Surface().size();
  p.host.addPicture("a.gif", std::move(moving.picture));
  p.parse("<BODY BGCOLOR=\"#00FF00\"><IMG SRC=a.gif WIDTH=30000 HEIGHT=30000>");
  const QImage img = render(p, 64, 64);
  // The 64 by 64 window sees only the top-left of the scaled picture, which lies inside its red
  // left half, so all four corners are red.
  for (const QPoint at : {QPoint(0, 0), QPoint(63, 0), QPoint(0, 63), QPoint(63, 63)})
    EXPECT_EQ(img.pixel(at), kRed) << at.x() << "," << at.y();
  EXPECT_EQ(gif->Surface().size(), surface) << "composed at its own size";
  EXPECT_TRUE(gif->PaintedFlag);
  // PaintedRect is in document pixels and keeps the full drawn size, not just the part inside the
  // window.
  EXPECT_EQ(gif->PaintedRect(), QRect(0, 0, 30000, 30000));
}

// ---- hit tests -----------------------------------------------------------

TEST(ImageHitTests, ServerAndClientSideMaps) {
  ParsedDoc p;
  p.host.addPicture("m.gif", 40, 30);
  p.parse(
      "<MAP NAME=other><AREA COORDS=\"0,0,40,30\" HREF=wrong.htm></MAP>"
      "<MAP NAME=\"Nav\"><AREA COORDS=\"0,0,9,9\" HREF=first.htm TARGET=side></MAP>"
      "<MAP NAME=NAV><AREA COORDS=\"0,0,40,30\" HREF=second.htm></MAP>"
      "<IMG SRC=m.gif USEMAP=\"#nav\"> <IMG SRC=m.gif USEMAP=\"#none\"> "
      "<A HREF=go.htm><IMG SRC=m.gif ISMAP></A> <A HREF=go.htm><IMG SRC=m.gif USEMAP=#nav></A>");
  drawLog(p, 400);
  const std::vector<const TImageObj *> images = imagesOf(p);
  ASSERT_EQ(images.size(), 4u);
  const TImageObj &mapped = *images[0], &unmapped = *images[1], &server = *images[2], &both = *images[3];
  const TSection &s = *sectionsOf(p.doc).at(0);

  // The first map of the name, upper-cased and without '#'.
  ImageClick click;
  // Map names match without case or '#', and the first map named NAV (index 1) wins over the later
  // one. click gives the point relative to the image, here 3,4.
  ASSERT_TRUE(s.Images.click(mapped.DrawX + 3, mapped.DrawY + 4, p.doc.MapItems, click));
  EXPECT_EQ(click.image, &mapped);
  EXPECT_EQ(click.x, 3);
  EXPECT_EQ(click.y, 4);
  EXPECT_TRUE(click.mapFound);
  EXPECT_EQ(click.map, p.doc.MapItems.at(1).get());
  EXPECT_FALSE(click.isMap);
  EXPECT_EQ(click.pos, mapped.Pos);
  ImageClick none;
  ASSERT_TRUE(s.Images.click(unmapped.DrawX, unmapped.DrawY, p.doc.MapItems, none));
  EXPECT_FALSE(none.mapFound);
  EXPECT_FALSE(none.map);

  const struct {
    const TImageObj *image;
    int x, y;
    const char *url;  // null: no link
  } links[] = {
      {&mapped, 3, 4, "first.htm"},      {&mapped, 20, 20, nullptr},  // outside the first map's areas
      {&unmapped, 3, 4, nullptr},        {&server, 7, 5, "go.htm?7,5"},
      {&server, 39, 29, "go.htm?39,29"}, {&both, 20, 20, "go.htm"},  // the link comes before the map
  };
  // An ISMAP image inside a link sends the image-relative point as ?x,y, and an image with USEMAP
  // inside a link answers with the link. A point outside every area, or on an unmapped image,
  // gives no link.
  for (const auto &l : links) {
    LinkHit hit;
    const bool found = p.doc.LinkAt(l.image->DrawX + l.x, l.image->DrawY + l.y, hit);
    EXPECT_EQ(found, l.url != nullptr) << l.x << "," << l.y << " " << (l.url ? l.url : "none");
    if (found && l.url) {
      EXPECT_EQ(hit.target.Url, l.url);
    }
  }
  LinkHit target;
  ASSERT_TRUE(p.doc.LinkAt(mapped.DrawX + 1, mapped.DrawY + 1, target));
  EXPECT_EQ(target.target.Target, "side");

  // The image's own rectangle: not its link border.
  ImageHit hit;
  ASSERT_TRUE(p.doc.ImageAt(server.DrawX, server.DrawY, hit));
  EXPECT_EQ(hit.image, &server);
  EXPECT_EQ(hit.x, 0);
  EXPECT_EQ(hit.y, 0);
  // The hit rectangle is the image's own 40 by 30. One pixel left of DrawX, or at DrawX + 40,
  // misses, even though this linked image draws a border there.
  EXPECT_FALSE(p.doc.ImageAt(server.DrawX - 1, server.DrawY + 5, hit));
  EXPECT_FALSE(p.doc.ImageAt(server.DrawX + 40, server.DrawY + 5, hit));
}

TEST(ImageHitTests, FloatsAnswerWhereTheyAreDrawn) {
  ParsedDoc p;
  p.host.addPicture("t.gif", 10, 30);
  p.parse("<P>text<P><IMG SRC=t.gif ALIGN=right>beside the float");
  drawLog(p, 200);
  const TImageObj &i = *imagesOf(p).at(0);
  ImageHit hit;
  // The 10-wide right float starts at 200 - 10 = 190, below the first paragraph. So x 195 hits 5
  // in and x 189 misses, counted from where the float is drawn.
  ASSERT_TRUE(p.doc.ImageAt(195, i.DrawY + 29, hit));
  EXPECT_EQ(hit.image, &i);
  EXPECT_EQ(hit.x, 5);
  EXPECT_EQ(hit.y, 29);
  EXPECT_FALSE(p.doc.ImageAt(189, i.DrawY + 5, hit));
}

// ---- the image cache -----------------------------------------------------

TEST(ImageLifetime, AnImageGivesBackOnlyTheCacheUseItTook) {
  const struct {
    const char *page;
    bool imagesOn, laidOut;
    int fetches, releases;
  } cases[] = {
      {"<IMG SRC=x.gif>", true, true, 1, 1},    {"<IMG SRC=x.gif><IMG SRC=x.gif>", true, true, 2, 2},
      {"<IMG SRC=zero.gif>", true, true, 1, 1}, {"<IMG SRC=x.gif>", false, true, 0, 0},
      {"<IMG SRC=x.gif>", true, false, 0, 0},   {"<IMG SRC=missing.gif>", true, true, 1, 0},
      {"<IMG SRC=late.gif>", true, true, 1, 0}, {"<IMG SRC=\"\">", true, true, 0, 0},
  };
  for (const auto &c : cases) {
    ParsedDoc p;
    p.host.addPicture("x.gif", 50, 20);
    p.host.addPicture("zero.gif", 5, 0);
    p.host.delayedSources["late.gif"] = 1;
    p.doc.ShowImages = c.imagesOn;
    p.parse(c.page);
    // ClearDocument releases each picture that was fetched: two images of one source take and give
    // back two uses, and a zero-sized picture counts too. Missing and delayed sources are fetched
    // but not released. Nothing is fetched with images off, before layout, or for an empty SRC.
    if (c.laidOut) drawLog(p, 300);
    p.doc.ClearDocument();
    int fetches = 0, releases = 0;
    for (const auto &[source, n] : p.host.fetches) fetches += n;
    for (const auto &[source, n] : p.host.releases) releases += n;
    EXPECT_EQ(fetches, c.fetches) << c.page << " images " << c.imagesOn << " laid out " << c.laidOut;
    EXPECT_EQ(releases, c.releases) << c.page << " images " << c.imagesOn << " laid out " << c.laidOut;
  }
}

// A host that answers image requests through a real cache from streams.
struct CacheHost : FixedMetricsHost {
  // Holds the pictures with their use counts; release and peek go by cache key.
  TStringBitmapList cache;
  std::map<std::string, HostStream> streams;
  int requests = 0;

  ImageFetch fetchImage(const std::string &source, Transparency requested) override {
    // The callback counts each stream lookup that requestImage makes, and answers nullptr for a
    // source with no stream.
    return requestImage(cache, source, requested, [this](const std::string &s) -> const HostStream * {
      ++requests;
      auto it = streams.find(s);
      return it == streams.end() ? nullptr : &it->second;
    });
  }
  // Releases by imageCacheKey(source), so every spelling that maps to one key gives back the same
  // entry.
  void releaseImage(const std::string &source) override { cache.release(imageCacheKey(source)); }
  // The entry's UseCount, or -1 when the key has no entry at all.
  int uses(const std::string &key) const {
    const TBitmapItem *item = cache.peek(key);
    return item ? item->UseCount : -1;
  }
};

// Loads a page into the document as the control does: clears it (then runs
// `cleared`, where the control ages the cache), parses, lays out at 300
// pixels, looks for the background and paints.
void loadPage(TSectionList &doc, const std::string &page, const std::function<void()> &cleared = {}) {
  doc.ClearDocument();
  if (cleared) cleared();
  doc.SetDefaults("Times New Roman", "Courier New", 0xFFFFFF, 0xFF0000, 0, 12);
  HtmlParser parser(doc);
  parser.ParseHtmlFromBuffer(page);
  int maxWidth = 0;
  doc.LayOutDocument(0, 300, maxWidth);
  // Looked up here, so a BODY BACKGROUND takes its cache use before painting.
  doc.BackgroundBitmap();
  RecordingCanvas canvas;
  doc.DrawDocument(canvas, QRect(0, 0, 300, 300), 0, 0, 300);
}

TEST(ImageLifetime, TheSameAnimationTwiceClearedAndLoadedAgain) {
  CacheHost host;
  host.streams["anim.gif"].data = fixture("forever.gif");
  host.streams["still.gif"].data = fixture("transparent-checker.gif");
  TSectionList doc(host);
  doc.SetDefaults("Times New Roman", "Courier New", 0xFFFFFF, 0xFF0000, 0, 12);
  const std::string page =
      "<BODY BACKGROUND=still.gif><IMG SRC=anim.gif> <IMG SRC=\"Anim.GIF \"> <IMG SRC=still.gif> "
      "<IMG SRC=gone.gif>";
  auto load = [&] { loadPage(doc, page, [&] { host.cache.age(); }); };
  load();
  // "Anim.GIF " shares the key ANIM.GIF with anim.gif, so three requests cover four image sources.
  EXPECT_EQ(host.requests, 3) << "the animation, the still picture and the missing one";
  ASSERT_EQ(doc.AnimatedImages.size(), 2u);
  // The first image animates the cached picture and the second gets a copy, so each runs its own
  // frames.
  TViewerGIF *first = doc.AnimatedImages[0], *second = doc.AnimatedImages[1];
  EXPECT_NE(first, second);
  EXPECT_EQ(first, host.cache.peek("ANIM.GIF")->Picture.get()) << "a fresh picture is used as it is";
  EXPECT_TRUE(second->IsCopy()) << "one from the cache is copied";
  EXPECT_EQ(host.uses("ANIM.GIF"), 2);
  EXPECT_EQ(host.uses("STILL.GIF"), 2) << "the image and the background";
  EXPECT_EQ(host.uses("GONE.GIF"), -1);
  // Each steps on its own.
  second->SetCurrentFrame(2);
  EXPECT_EQ(first->CurrentFrame(), 1);

  doc.ClearDocument();
  EXPECT_EQ(host.uses("ANIM.GIF"), 0);
  EXPECT_EQ(host.uses("STILL.GIF"), 0);
  EXPECT_TRUE(doc.AnimatedImages.empty());

  load();
  // Cleared entries stay cached with no uses. The failed gone.gif is asked for again, since the
  // new load does not remember the failure.
  EXPECT_EQ(host.requests, 4) << "only the missing picture is asked for again";
  ASSERT_EQ(doc.AnimatedImages.size(), 2u);
  // This time both images get copies, each starting again at frame 1.
  EXPECT_TRUE(doc.AnimatedImages[0]->IsCopy());
  EXPECT_TRUE(doc.AnimatedImages[1]->IsCopy());
  EXPECT_EQ(doc.AnimatedImages[0]->CurrentFrame(), 1);
  EXPECT_EQ(host.uses("ANIM.GIF"), 2);
  doc.ClearDocument();
  EXPECT_EQ(host.uses("ANIM.GIF"), 0);
  EXPECT_EQ(host.uses("STILL.GIF"), 0);
  // Nothing in use: a purge may free every picture.
  host.cache.purgeCache();
  EXPECT_EQ(host.cache.count(), 0u);
}

TEST(ImageLifetime, TheCopiesOfADocumentStayWithinTheirLimit) {
  CacheHost host;
  host.streams["anim.gif"].data = fixture("forever.gif");
  std::string page;
  for (int i = 0; i < 10; ++i) page += "<IMG SRC=anim.gif>";
  TSectionList doc(host);
  auto load = [&] { loadPage(doc, page); };
  load();
  // The animation's full frame area in pixels. The limit below leaves room for three and a half of
  // these.
  const int64_t screen = doc.AnimatedImages.at(0)->ScreenWidth() * doc.AnimatedImages.at(0)->ScreenHeight();
  ASSERT_EQ(doc.AnimatedImages.size(), 10u) << "within the default limit";
  // Room for three copies: the first image animates the cached picture
  // itself, three more their copies, the rest show the error picture.
  doc.setCopyPixelLimit(3 * screen + screen / 2);
  load();
  std::vector<const TImageObj *> images;
  for (const TSection *section : sectionsOf(doc))
    for (const auto &image : section->Images) images.push_back(image.get());
  ASSERT_EQ(images.size(), 10u);
  // On the reload the first image also gets a copy, so three copies fit and images 3 to 9 show the
  // error picture.
  EXPECT_EQ(doc.AnimatedImages.size(), 3u) << "the cached picture is now copied too";
  for (size_t i = 0; i < images.size(); ++i) EXPECT_EQ(images[i]->Picture == &viewerPictures().error, i >= 3) << i;
  EXPECT_EQ(host.uses("ANIM.GIF"), 10) << "each still gives back what it took";
  doc.ClearDocument();
  EXPECT_EQ(host.uses("ANIM.GIF"), 0);
}

TEST(ImageLifetime, ASourceThatFailedIsAskedForOncePerDocument) {
  CacheHost host;
  // Not a picture at all, and a GIF whose data holds no frame.
  host.streams["junk.gif"].data = std::vector<uint8_t>(4096, 0x5A);
  host.streams["empty.gif"].data = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, ';'};
  host.streams["x.bmp"].data = TBitmap(5, 4, PixelFormat::Bit24).saveToBytes();
  std::string page = "<BODY BACKGROUND=junk.gif>";
  // 300 rounds of four failing images: junk data, the same name with a space and other case, a GIF
  // with no frame, and a source without a stream.
  for (int i = 0; i < 300; ++i)
    page += "<IMG SRC=junk.gif><IMG SRC=\" Junk.GIF\"><IMG SRC=empty.gif><IMG SRC=gone.gif>";
  page += "<IMG SRC=x.bmp><IMG SRC=x.bmp>";
  TSectionList doc(host);
  loadPage(doc, page);
  // A failure is the name's as asked: another spelling may be served.
  EXPECT_EQ(host.requests, 5) << "junk, its other spelling, empty, gone and the picture, each once";
  const ViewerPictures &own = viewerPictures();
  int errors = 0, shown = 0;
  for (const TSection *section : sectionsOf(doc))
    for (const auto &image : section->Images) {
      errors += image->Picture == &own.error;
      shown += image->Picture == host.cache.peek("X.BMP")->Picture.get();
    }
  // 1200 = 300 rounds × 4 failing images. Both x.bmp images show the one cached picture.
  EXPECT_EQ(errors, 1200);
  EXPECT_EQ(shown, 2);
  // A background that fails to load leaves no bitmap.
  EXPECT_EQ(doc.BackgroundBitmap(), nullptr);
  // Another document asks for itself, and so does this one once loaded anew.
  TSectionList other(host);
  loadPage(other, page);
  // The second document asks for the four failing sources again (5 + 4 = 9), while x.bmp comes
  // from the cache. Loading doc afresh repeats the four, giving 13.
  EXPECT_EQ(host.requests, 9) << "the picture is in the cache";
  loadPage(doc, page);
  EXPECT_EQ(host.requests, 13);
}

TEST(ImageLifetime, TranspMakesTheBottomLeftColourClear) {
  // Blue and green on top, red along the bottom.
  TBitmap picture(2, 2, PixelFormat::Bit24);
  const QRgb colours[4] = {kBlue, kGreen, kRed, kRed};
  for (int i = 0; i < 4; ++i) picture.edit().setPixel(i % 2, i / 2, colours[i]);
  for (const bool transp : {true, false}) {
    CacheHost host;
    host.streams["p.bmp"].data = picture.saveToBytes();
    TSectionList doc(host);
    doc.SetDefaults("Times New Roman", "Courier New", 0xFFFFFF, 0xFF0000, 0, 12);
    HtmlParser parser(doc);
    parser.ParseHtmlFromBuffer(std::string("<BODY BGCOLOR=white><IMG SRC=p.bmp WIDTH=4 HEIGHT=4") +
                               (transp ? " TRANSP>" : ">"));
    const QImage img = render(doc, 6, 6);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) {
        const QRgb c = colours[y / 2 * 2 + x / 2];
        // With TRANSP, red, the bottom-left pixel's colour, turns clear, so both red pixels show
        // the white background. The cache entry records the transparency it was loaded with.
        EXPECT_EQ(img.pixel(x, y), transp && c == kRed ? kWhite : c) << x << "," << y << " transp " << transp;
      }
    EXPECT_EQ(host.cache.peek("P.BMP")->Transp, transp ? Transparency::LeftBottom : Transparency::None);
  }
}

// ---- animation -----------------------------------------------------------

// Two images of one animation, one block apart, painted with a clip in
// window pixels; each tick is a second later.
class ImageAnimation : public ::testing::Test {
 protected:
  void SetUp() override {
    // One decoded animation serves both images, and the document gives them separate pictures,
    // checked below, so they can step apart.
    p.host.addPicture("a.gif", animation("forever.gif", now));
    p.parse("<IMG SRC=a.gif><P><IMG SRC=a.gif>");
    p.layOut(100);
    ASSERT_EQ(p.doc.AnimatedImages.size(), 2u);
    top = p.doc.AnimatedImages[0];
    below = p.doc.AnimatedImages[1];
    ASSERT_NE(top, below);
  }
  void TearDown() override { p.doc.ClearDocument(); }
  void paint(const QRect &clip) {
    RecordingCanvas canvas;
    p.doc.DrawDocument(canvas, clip, 0, 0, 100);
  }
  std::vector<QRect> tick() {
    now += 1000;
    // Moves the shared clock first, then asks for a tick. The rectangles returned are the window
    // areas whose frame changed.
    return p.doc.AnimationTick();
  }

  // Declared before p, so the clock is destroyed after the document that holds the animation.
  int64_t now = 10000;
  ParsedDoc p;
  TViewerGIF *top = nullptr, *below = nullptr;
};

TEST_F(ImageAnimation, TwoImagesOfOneAnimationStepOnlyWhenPainted) {
  const int secondTop = sectionsOf(p.doc).at(1)->BlockTop;
  // The second block must start at or below 6, or the 6-pixel clip below would also reach its
  // image.
  ASSERT_GE(secondTop, 6);
  // Only the first block is painted: only its image steps.
  paint(QRect(0, 0, 100, 6));
  EXPECT_TRUE(top->PaintedFlag);
  EXPECT_FALSE(below->PaintedFlag);
  EXPECT_TRUE(tick().empty()) << "the first frame is held one step";
  EXPECT_EQ(tick(), std::vector<QRect>{QRect(0, 0, 8, 6)});
  // The second tick steps the painted image and reports its 8 by 6 rectangle, while the unpainted
  // image stays at frame 1.
  EXPECT_EQ(top->CurrentFrame(), 2);
  EXPECT_EQ(below->CurrentFrame(), 1);
  // Scrolled so that only the second shows, in window pixels.
  p.doc.SetYOffset(secondTop);
  // After scrolling by secondTop, the second image sits at window y 0, so the same clip and
  // rectangle now belong to it. top, no longer painted, stays at frame 2.
  paint(QRect(0, 0, 100, 6));
  EXPECT_FALSE(top->PaintedFlag);
  EXPECT_TRUE(below->PaintedFlag);
  tick();
  EXPECT_EQ(tick(), std::vector<QRect>{QRect(0, 0, 8, 6)});
  EXPECT_EQ(top->CurrentFrame(), 2);
  EXPECT_EQ(below->CurrentFrame(), 2);
}

// Each image's next frame repaints only its own rectangle; the other image,
// still in sight, goes on stepping.
TEST_F(ImageAnimation, ImagesInSightStepThroughEachOthersRepaints) {
  paint(QRect(0, 0, 100, 100));
  ASSERT_TRUE(top->PaintedFlag && below->PaintedFlag);
  ASSERT_FALSE(top->PaintedRect().intersects(below->PaintedRect()));
  // Each tick's rectangles are repainted, so both images stay painted and keep stepping together
  // for 6 steps.
  for (int step = 0; step < 6; ++step)
    for (const QRect &changed : tick()) paint(changed);
  EXPECT_TRUE(top->PaintedFlag);
  EXPECT_TRUE(below->PaintedFlag);
  EXPECT_EQ(top->CurrentFrame(), below->CurrentFrame());
  EXPECT_GT(below->CurrentFrame(), 1);
}

// ---- wrapped ALT text ----------------------------------------------------

TEST(WrappedText, WordsFillLinesThatFit) {
  const auto width = [](std::string_view s) { return int(s.size()) * 4; };  // 4 pixels a character
  const struct {
    const char *text;
    int width, maxLines;
    std::vector<std::string> lines;
  } cases[] = {
      {"one two three", 100, 5, {"one two three"}},
      {"one two three", 28, 5, {"one two", "three"}},
      {"one two three", 27, 5, {"one", "two", "three"}},
      {"one two three", 27, 2, {"one", "two"}},
      {"  spaced   out  ", 100, 5, {"spaced out"}},
      {"a enormousword b", 16, 5, {"a", "enormousword", "b"}},
      {"", 100, 5, {}},
      {"   ", 100, 5, {}},
      {"words", 100, 0, {}},
  };
  // At 4 pixels a character, "one two" is 28 wide, so it fits 28 but not 27. Extra spaces
  // collapse, a word wider than the line gets a line of its own, maxLines cuts off the rest, and
  // empty or blank text or maxLines 0 gives no lines.
  for (const auto &c : cases) EXPECT_EQ(wrapWords(c.text, c.width, c.maxLines, width), c.lines) << c.text;
}

}  // namespace
}  // namespace qm::test
