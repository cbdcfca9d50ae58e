#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cstdio>

#include "LayoutChanges.h"
#include "ParsedDoc.h"
#include "html/control/QtViewerHost.h"

namespace qm::test {
namespace {

constexpr QRgb kWhite = 0xFFFFFFFF, kBlack = 0xFF000000;

// Fixed metrics for layout, real fonts for drawing glyphs.
struct PixelDoc : ParsedDoc {
  QtTextMeasurer fonts;

  QImage render(int width, int height, QRgb background = kWhite, int selStart = 0, int selEnd = 0) {
    int maxWidth = 0;
    doc.LayOutDocument(0, width, maxWidth);
    doc.SelStart = selStart;
    doc.SelEnd = selEnd;
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(background);
    QPainter painter(&image);
    QtViewerCanvas canvas(painter, fonts);
    doc.DrawDocument(canvas, image.rect(), 0, 0, width);
    return image;
  }
};

// The pixels of a row from x0 to x1 inclusive, as one colour each, or
// "mixed".
std::string rowRun(const QImage &img, int y, int x0, int x1) {
  const QRgb first = img.pixel(x0, y);
  for (int x = x0; x <= x1; ++x)
    if (img.pixel(x, y) != first) return "mixed at " + std::to_string(x);
  char buf[10];
  std::snprintf(buf, sizeof buf, "#%06X", first & 0xFFFFFF);
  return buf;
}

TEST(ViewerPixels, HorizontalRules) {
  struct Run {
    int y, x0, x1;
    const char *colour;
  };
  const struct {
    const char *html;
    std::vector<Run> runs;
  } cases[] = {
      // Shadow on the left and top, silver on the right and bottom on white.
      {"<HR>",
       // clang-format off
       {{8, 0, 199, "#FFFFFF"}, {9, 0, 9, "#FFFFFF"}, {9, 10, 189, "#808080"}, {9, 190, 190, "#C0C0C0"},
        {9, 191, 199, "#FFFFFF"}, {10, 10, 10, "#808080"}, {10, 11, 190, "#C0C0C0"}, {11, 0, 199, "#FFFFFF"}}},
      // clang-format on
      {"<HR NOSHADE>", {{9, 10, 190, "#000000"}, {10, 10, 190, "#000000"}, {10, 191, 191, "#FFFFFF"}}},
      {"<HR COLOR=red SIZE=4>",
       {{8, 10, 189, "#FFFFFF"},
        {9, 10, 189, "#FF0000"},
        {12, 10, 189, "#FF0000"},
        {13, 10, 189, "#FFFFFF"},
        {10, 190, 190, "#FFFFFF"}}},
      {"<HR WIDTH=50%>", {{9, 49, 49, "#FFFFFF"}, {9, 50, 149, "#808080"}, {9, 150, 150, "#C0C0C0"}}},
      {"<HR WIDTH=150% SIZE=40>", {{9, 10, 189, "#808080"}, {10, 11, 190, "#C0C0C0"}}},
      {"<HR WIDTH=60 ALIGN=right>", {{9, 140, 199, "#808080"}, {10, 141, 199, "#C0C0C0"}}},
      {"<HR WIDTH=60 ALIGN=left>", {{9, 0, 59, "#808080"}, {9, 60, 60, "#C0C0C0"}}},
  };
  for (const auto &c : cases) {
    PixelDoc p;
    p.parse(c.html);
    const QImage img = p.render(200, 30);
    for (const Run &r : c.runs) EXPECT_EQ(rowRun(img, r.y, r.x0, r.x1), r.colour) << c.html << " row " << r.y;
  }
  // On another background the light edge is the button highlight.
  PixelDoc grey;
  grey.parse("<BODY BGCOLOR=gray><HR>");
  const QImage img = grey.render(200, 30, 0xFF808080);
  EXPECT_EQ(rowRun(img, 10, 11, 190), "#FFFFFF");
}

TEST(ViewerPixels, BulletsAreFixedDiscs) {
  const struct {
    const char *html;
    QRgb background;
    int left, top;  // of the 5 x 5 pattern
    QRgb ink;
    bool filled;
  } cases[] = {
      // Level 1 navy, level 2 maroon, centred 8 left of the indent at
      // half the line's height above its bottom (lines 14 high).
      {"<UL><LI>x</UL>", kWhite, 35 - 8 - 2, 7 - 2, 0xFF000080, true},
      {"<UL><LI>a<UL><LI>b</UL></UL>", kWhite, 70 - 8 - 2, 14 + 7 - 2, 0xFF800000, true},
      {"<BODY BGCOLOR=black TEXT=white><UL><LI>x</UL>", kBlack, 35 - 8 - 2, 7 - 2, kWhite, false},
  };
  constexpr int kFilled[5] = {0b01110, 0b11111, 0b11111, 0b11111, 0b01110};
  constexpr int kHollow[5] = {0b01110, 0b10001, 0b10001, 0b10001, 0b01110};
  for (const auto &c : cases) {
    PixelDoc p;
    p.parse(c.html);
    const QImage img = p.render(200, 40, c.background);
    for (int row = 0; row < 5; ++row)
      for (int col = 0; col < 5; ++col) {
        const bool set = ((c.filled ? kFilled : kHollow)[row] >> (4 - col)) & 1;
        EXPECT_EQ(img.pixel(c.left + col, c.top + row), set ? c.ink : c.background)
            << c.html << " at " << col << "," << row;
      }
    // Nothing around the disc.
    for (int col = -1; col <= 5; ++col) {
      EXPECT_EQ(img.pixel(c.left + col, c.top - 1), c.background) << c.html;
      EXPECT_EQ(img.pixel(c.left + col, c.top + 5), c.background) << c.html;
    }
  }
}

TEST(ViewerPixels, SelectedTextIsDrawnInverse) {
  PixelDoc p;
  p.host.realFonts = &p.fonts;
  p.parse("abc def");
  const QImage img = p.render(200, 30, kWhite, 0, 3);
  const TSection &s = *sectionsOf(p.doc).at(0);
  const LineRec &line = s.Lines.at(0);
  const FontMeasure &m = p.fonts.measure(s.Fonts[0].font().viewerFont());
  const int baseline = line.TextHeight + line.SpaceAbove - line.Descent;
  const QRect cell(0, baseline - m.metrics.ascent, m.width("abc"), m.metrics.height);
  int white = 0, black = 0;
  for (int y = cell.top(); y <= cell.bottom(); ++y)
    for (int x = cell.left(); x <= cell.right(); ++x) {
      const QRgb px = img.pixel(x, y);
      ASSERT_TRUE(px == kWhite || px == kBlack) << x << "," << y;
      (px == kWhite ? white : black)++;
    }
  EXPECT_GT(white, 10);  // the glyphs
  EXPECT_GT(black, white);
  for (int x = cell.left(); x <= cell.right(); ++x) {
    EXPECT_EQ(img.pixel(x, cell.top() - 1), kWhite);
    EXPECT_EQ(img.pixel(x, cell.bottom() + 1), kWhite);
  }
  // " def" is not selected: its cell has no black background.
  int blackAfter = 0;
  for (int x = cell.right() + 1; x < cell.right() + 1 + m.width(" def"); ++x)
    blackAfter += img.pixel(x, cell.top()) == kBlack;
  EXPECT_EQ(blackAfter, 0);
}

TEST(ViewerPixels, DrawnTextMatchesMeasuredAdvances) {
  // A string drawn whole and its characters drawn one by one at the
  // measured advances give the same pixels.
  QtTextMeasurer fonts;
  for (const char *family : {"Times New Roman", "Arial", "Courier New"}) {
    const ViewerFont font{family, 12, 0, 0};
    const std::string text = "Wavy fillet \xAD T\xE9l\xE9phone, 1990's \x93quotes\x94";
    const FontMeasure &m = fonts.measure(font);
    QImage whole(400, 30, QImage::Format_RGB32), pieces(400, 30, QImage::Format_RGB32);
    whole.fill(kWhite);
    pieces.fill(kWhite);
    {
      QPainter painter(&whole);
      QtViewerCanvas canvas(painter, fonts);
      canvas.drawText(2, 20, text, font, 0, std::nullopt);
    }
    {
      QPainter painter(&pieces);
      QtViewerCanvas canvas(painter, fonts);
      int x = 2;
      for (char ch : text) {
        canvas.drawText(x, 20, std::string_view(&ch, 1), font, 0, std::nullopt);
        x += m.advance[static_cast<unsigned char>(ch)];
      }
    }
    EXPECT_EQ(whole, pieces) << family;
  }
}

TEST(ViewerDrawing, SubAndSuperscriptsMoveOffTheBaseline) {
  // Runs of 9 points (line height 10, descent 2) on a 12-point line
  // (height 14, descent 3): baseline 11, superscript up 10 / 3, subscript
  // down 2 / 2 + 1.
  ParsedDoc p("x<SUP>y</SUP><SUB>z</SUB>");
  p.layOut(200);
  RecordingCanvas canvas;
  p.doc.DrawDocument(canvas, QRect(0, 0, 200, 100), 0, 0, 200);
  EXPECT_EQ(canvas.only("text"), (std::vector<std::string>{"text 'x' 0,11 12 #000000", "text 'y' 6,8 9 #000000",
                                                           "text 'z' 10,13 9 #000000"}));
}

TEST(ViewerDrawing, ListNumbersEndFiveLeftOfTheIndent) {
  ParsedDoc p("<OL START=9><LI>a<LI>b</OL>");
  p.layOut(200);
  RecordingCanvas canvas;
  p.doc.DrawDocument(canvas, QRect(0, 0, 200, 100), 0, 0, 200);
  // "9." is 12 wide, "10." 18: both end at 35 - 5.
  EXPECT_EQ(canvas.only("text"),
            (std::vector<std::string>{"text '9.' 18,11 12 #000000", "text 'a' 35,11 12 #000000",
                                      "text '10.' 12,25 12 #000000", "text 'b' 35,25 12 #000000"}));
}

// The number keeps the font the item started in, whatever its first word
// changes to, and follows new defaults (size and text colour).
TEST(ViewerDrawing, ListNumbersKeepTheItemsFirstFont) {
  ParsedDoc p("<OL><LI><B><FONT SIZE=5 COLOR=red>a</FONT></B></OL>");
  p.layOut(200);
  RecordingCanvas canvas;
  p.doc.DrawDocument(canvas, QRect(0, 0, 200, 100), 0, 0, 200);
  const auto before = canvas.only("text");
  ASSERT_EQ(before.size(), 2u);
  EXPECT_EQ(before[0].substr(0, before[0].find(',')), "text '1.' 18");
  EXPECT_EQ(before[0].substr(before[0].find(' ', 12)), " 12 #000000");
  p.doc.SetDefaults("Times New Roman", "Courier New", 0xFFFFFF, 0xFF0000, 0x000080, 10);
  p.layOut(200);
  canvas.log.clear();
  p.doc.DrawDocument(canvas, QRect(0, 0, 200, 100), 0, 0, 200);
  const auto after = canvas.only("text");
  ASSERT_EQ(after.size(), 2u);
  // "1." is 10 wide at 10 points and ends at 30.
  EXPECT_EQ(after[0].substr(0, after[0].find(',')), "text '1.' 20");
  EXPECT_EQ(after[0].substr(after[0].find(' ', 12)), " 10 #800000");
}

// Bulleted items draw a disc (five runs of pixels when filled), ordered
// ones their number; items without a bullet, definition items and plain
// paragraphs nothing beside their text.
TEST(ViewerDrawing, EachKindOfListItemDrawsItsOwnMarker) {
  const struct {
    const char *html;
    std::vector<std::string> texts;
    size_t fills;
  } cases[] = {
      {"<UL><LI>x</UL>", {"x"}, 5},
      {"<UL PLAIN><LI>x</UL>", {"x"}, 0},
      {"<OL TYPE=i START=3><LI>x</OL>", {"iii.", "x"}, 0},
      {"<DL><DT>t<DD>d</DL>", {"t", "d"}, 0},
      {"<P>x", {"x"}, 0},
  };
  for (const auto &c : cases) {
    ParsedDoc p(c.html);
    p.layOut(200);
    RecordingCanvas canvas;
    p.doc.DrawDocument(canvas, QRect(0, 0, 200, 100), 0, 0, 200);
    std::vector<std::string> texts;
    for (const std::string &t : canvas.only("text ")) texts.push_back(t.substr(6, t.find('\'', 6) - 6));
    EXPECT_EQ(texts, c.texts) << c.html;
    EXPECT_EQ(canvas.only("fill").size(), c.fills) << c.html;
  }
}

TEST(ViewerDrawing, PreformattedLinesAreClippedToTheCell) {
  ParsedDoc p("<PRE>" + std::string(300, 'p') + "</PRE>");
  int maxWidth = 0;
  p.doc.LayOutDocument(0, 100, maxWidth);
  // One line, as wide as its text (10-point: 5 a character).
  const auto s = sectionsOf(p.doc);
  ASSERT_EQ(s.at(0)->Lines.size(), 1u);
  int min = 0, max = 0;
  const_cast<TSection *>(s.at(0))->MinMaxWidths(min, max);
  EXPECT_EQ(max, 1500);
  EXPECT_EQ(min, 500);
  RecordingCanvas canvas;
  p.doc.DrawDocument(canvas, QRect(0, 0, 100, 100), 7, 0, 100);
  const auto clips = canvas.only("clip");
  ASSERT_EQ(clips.size(), 1u);
  EXPECT_EQ(clips[0], "clip 7," + std::to_string(s.at(0)->BlockTop) + " 100x11");
}

TEST(ViewerDrawing, ScrollingMovesEverythingUpAndSkipsWhatIsAbove) {
  ParsedDoc p("one<P>two<P>three");
  p.layOut(200);
  p.doc.SetYOffset(28);
  RecordingCanvas canvas;
  p.doc.DrawDocument(canvas, QRect(0, 0, 200, 20), 0, 0, 200);
  // "one" (0..14) lies above the view; "two" starts at 28, "three" at 56.
  EXPECT_EQ(canvas.only("text"), (std::vector<std::string>{"text 'two' 0,11 12 #000000"}));
}

// A long page with what reaches below its own block (a floating picture,
// a floating table) and what stands beside floats.
std::string longPage() {
  std::string html;
  for (int i = 0; i < 12; ++i) {
    const std::string n = std::to_string(i);
    html += "<H2>Part " + n + "</H2><P><IMG SRC=f.gif ALIGN=left>Words beside the picture " + n +
            " run on past it.<P>More words<UL><LI>one<LI>two " + n + "</UL>" +
            "<TABLE ALIGN=right BORDER=1><TR><TD>cell " + n + "<TR><TD>below<TR><TD>and below</TABLE>" +
            "Text flowing beside the table.<HR><PRE>pre " + n + "\nline</PRE>";
  }
  return html;
}

// A paint of a band of the page shows what a paint of the whole page shows
// there, also after the page was laid out before at another width, in
// other fonts or without pictures.
TEST(ViewerPixels, ABandOfThePageShowsWhatTheWholePageShowsThere) {
  constexpr int kWidth = 260, kBand = 90;
  for (const LayoutChange &change : layoutChanges()) {
    PixelDoc p;
    p.host.addPicture("f.gif", 20, 30);
    p.doc.ShowImages = change.showImages;
    p.parse(longPage());
    p.render(500, 50);
    change.apply(p.doc);
    int maxWidth = 0;
    const int height = p.doc.LayOutDocument(0, kWidth, maxWidth);
    ASSERT_GT(height, 8 * kBand) << change.what;
    const QImage whole = p.render(kWidth, height);
    for (const int top : {0, 37, height / 3, height / 2 + 11, height - kBand}) {
      p.doc.SetYOffset(top);
      const QImage band = p.render(kWidth, kBand);
      p.doc.SetYOffset(0);
      EXPECT_EQ(band, whole.copy(0, top, kWidth, kBand)) << change.what << " at " << top;
    }
  }
}

// Paragraphs many lines long whose lines are made taller than their text
// by pictures in every alignment, a float, form controls, a raised word,
// a list marker and a link's underline; and many preformatted lines.
std::string tallLinesPage() {
  std::string words;
  for (int i = 0; i < 12; ++i) words += "words running on in a long paragraph " + std::to_string(i) + " ";
  std::string pre;
  for (int i = 0; i < 30; ++i) pre += "preformatted line " + std::to_string(i) + "\n";
  return "<FORM><P>" + words + "<SUP>raised high</SUP> " + words + "<IMG SRC=t.gif ALIGN=top> " + words +
         "<IMG SRC=t.gif ALIGN=middle ALT=\"a tall picture\"> " + words + "<IMG SRC=t.gif ALIGN=bottom> " + words +
         "<A HREF=x.htm><IMG SRC=t.gif>" + words + "</A><IMG SRC=t.gif ALIGN=left>" + words +
         "<TEXTAREA ROWS=12></TEXTAREA> " + words + "<SELECT SIZE=9><OPTION>one</SELECT>" + words + "<OL><LI>" + words +
         "<LI>" + words + "</OL><PRE>" + pre + "</PRE>" + words + "</FORM>";
}

// Paints the page whole, then in bands of the height starting every 13
// rows, and compares each band with the whole page's rows there.
void expectBandsShowTheWholePage(PixelDoc &p, int width, int band, const std::string &what, int selStart = 0,
                                 int selEnd = 0) {
  int maxWidth = 0;
  const int height = p.doc.LayOutDocument(0, width, maxWidth);
  const QImage whole = p.render(width, height, kWhite, selStart, selEnd);
  for (int top = 0; top + band <= height; top += 13) {
    p.doc.SetYOffset(top);
    const QImage part = p.render(width, band, kWhite, selStart, selEnd);
    p.doc.SetYOffset(0);
    ASSERT_EQ(part, whole.copy(0, top, width, band)) << what << ", band " << band << " at " << top;
  }
}

// Every band down such a page, cut anywhere through its tall lines, shows
// what the whole page shows there, with pictures and with their boxes, and
// with part of the text selected.
TEST(ViewerPixels, BandsCutThroughTallLinesShowWhatTheWholePageShows) {
  constexpr int kWidth = 300, kBand = 40;
  for (const bool pictures : {true, false}) {
    PixelDoc p;
    p.host.withWidgets = false;
    p.host.addPicture("t.gif", 30, 120);
    p.doc.ShowImages = pictures;
    p.parse(tallLinesPage());
    int maxWidth = 0;
    ASSERT_GT(p.doc.LayOutDocument(0, kWidth, maxWidth), 20 * kBand);
    expectBandsShowTheWholePage(p, kWidth, kBand, pictures ? "pictures" : "boxes", 150, 2500);
  }
}

// Blocks whose painting reaches past their own rows: list markers in a
// font larger than their item's first line (numbers, letters that
// descend, bullets beside a picture set on the line's top), raised and
// lowered words, nested lists, and such items first in table cells.
std::string overhangingPage() {
  std::string html;
  for (int i = 0; i < 3; ++i) {
    const std::string n = std::to_string(i);
    html += "<P>lead " + n + "<OL><LI><SMALL>small first line " + n +
            "</SMALL><LI><FONT SIZE=1>tiny</FONT> then plain words<LI><SMALL>x</SMALL></OL>" +
            "<OL TYPE=a START=7><LI><SMALL>g</SMALL><LI><SMALL>h</SMALL></OL>" +
            "<OL TYPE=I START=8><LI><FONT SIZE=1>viii</FONT></OL>" +
            "<FONT SIZE=7><OL><LI><FONT SIZE=1>under a big number</FONT><UL><LI><FONT SIZE=1>and a bullet</FONT>" +
            "</UL></OL></FONT><UL><LI><IMG SRC=s.gif ALIGN=top><LI><FONT SIZE=1>tiny bullet</FONT>" +
            "<UL><LI><SMALL>nested</SMALL><OL><LI><SMALL>deeper</SMALL></OL></UL></UL>" +
            "<P><SUP>raised</SUP><P><SUB>gyp lowered</SUB><P>after" +
            "<TABLE CELLSPACING=0 CELLPADDING=0><TR><TD><OL><LI><SMALL>in a cell</SMALL></OL>" +
            "<TD><UL><LI><IMG SRC=s.gif ALIGN=top></UL><TR><TD><OL START=5><LI><SMALL>second row</SMALL></OL>" +
            "</TABLE><TABLE BORDER=1><TR><TD><OL><LI><FONT SIZE=1>framed</FONT></OL></TABLE>";
  }
  return html;
}

// Bands of any height over such blocks show the whole page's pixels,
// laid out in the fonts they are drawn in.
TEST(ViewerPixels, BandsShowWhatReachesPastItsBlock) {
  for (const int band : {1, 5, 13, 40}) {
    PixelDoc p;
    p.host.realFonts = &p.fonts;
    p.host.addPicture("s.gif", 12, 3);
    p.parse(overhangingPage());
    expectBandsShowTheWholePage(p, 240, band, "markers");
  }
}

// A band places exactly the form controls that reach into it, also those
// standing on lines whose text lies outside it.
TEST(ViewerDrawing, BandsPlaceTheControlsThatReachIntoThem) {
  ParsedDoc p;
  p.host.addPicture("t.gif", 30, 120);
  p.parse(tallLinesPage());
  const int height = p.layOut(300);
  RecordingCanvas all;
  p.doc.DrawDocument(all, QRect(0, 0, 300, height), 0, 0, 300);
  const std::vector<std::string> placed = all.only("control");
  ASSERT_EQ(placed.size(), 2u);
  std::vector<QRect> boxes;
  for (size_t i = 0; i < placed.size(); ++i) {
    const TFormControlObj *control = p.doc.FormControls.at(i);
    int x = 0, y = 0;
    ASSERT_EQ(std::sscanf(placed[i].c_str(), "control %d,%d", &x, &y), 2);
    boxes.emplace_back(x, y, control->width(), control->height());
  }
  ASSERT_GT(boxes[0].height(), 100);
  constexpr int kBand = 10;
  for (int top = 0; top + kBand <= height; top += 3) {
    p.doc.SetYOffset(top);
    RecordingCanvas band;
    p.doc.DrawDocument(band, QRect(0, 0, 300, kBand), 0, 0, 300);
    std::vector<std::string> expected;
    for (const QRect &box : boxes)
      if (box.translated(0, -top).intersects(QRect(0, 0, 300, kBand)))
        expected.push_back("control " + std::to_string(box.x()) + "," + std::to_string(box.y() - top));
    ASSERT_EQ(band.only("control"), expected) << "at " << top;
  }
}

// A paint that leaves a picture out of its band still notes where the
// picture now stands, as hit tests read it.
TEST(ViewerDrawing, PicturesOutsideTheBandKeepTheirPlaceForHitTests) {
  std::string words;
  for (int i = 0; i < 20; ++i) words += "some words on many lines ";
  ParsedDoc p;
  p.host.addPicture("t.gif", 30, 40);
  p.parse("<P>" + words + "<IMG SRC=t.gif>" + words);
  const int height = p.layOut(200);
  RecordingCanvas canvas;
  p.doc.DrawDocument(canvas, QRect(0, 0, 200, height), 0, 0, 200);
  const TImageObj &image = sectionsOf(p.doc).at(0)->Images[0];
  const QPoint at(image.DrawX + 2, image.DrawY + 2);
  ASSERT_GT(at.y(), 60);
  ImageHit hit;
  ASSERT_TRUE(p.doc.ImageAt(at.x(), at.y(), hit));
  // Painted again further right, only its first lines in sight.
  p.doc.DrawDocument(canvas, QRect(0, 0, 400, 20), 100, 0, 200);
  EXPECT_FALSE(p.doc.ImageAt(at.x(), at.y(), hit));
  ASSERT_TRUE(p.doc.ImageAt(at.x() + 100, at.y(), hit));
  EXPECT_EQ(hit.image, &image);
  EXPECT_EQ(QPoint(hit.x, hit.y), QPoint(2, 2));
}

}  // namespace
}  // namespace qm::test
