#include <gtest/gtest.h>

#include <random>

#include "ParsedDoc.h"

namespace qm::test {
namespace {

// Lays the page out at the width and draws it at x 0, which records where
// each line was painted.
void layOutAndDraw(ParsedDoc &p, int width) {
  p.layOut(width);
  RecordingCanvas canvas;
  p.doc.DrawDocument(canvas, QRect(0, 0, width, 10000), 0, 0, width);
}

TEST(HitTests, IndexToPointThenIndexAtGivesTheSameIndex) {
  const char *pages[] = {
      "Some <B>bold</B> words, <FONT SIZE=6>large ones</FONT>, x<SUB>sub</SUB> and <A HREF=l>a link</A> "
      "wrapping over several lines of a narrow page.",
      "<CENTER>centred words that wrap over lines</CENTER><P ALIGN=right>right aligned words that wrap too",
      "<UL><LI>item one that wraps<LI>item two<OL><LI>nested words here</OL></UL>",
      "<IMG SRC=f.gif ALIGN=left>text beside a float that goes on below it and further down the page",
      "<TABLE><TR><TD>cell one words<TD>cell two</TABLE>after the table",
  };
  for (const char *page : pages) {
    for (int width : {60, 97, 150}) {
      ParsedDoc p;
      p.host.addPicture("f.gif", 20, 40);
      p.parse(page);
      layOutAndDraw(p, width);
      int checked = 0;
      for (int i = 0; i < p.doc.CharCount; ++i) {
        char ch = 0;
        const TSectionBase *block = nullptr;
        if (!p.doc.CharAt(i, ch, block) || ch == TSection::kImageChar) continue;
        // A line's trailing blank may stand past its table cell's right
        // edge, where no cell answers.
        if (ch == ' ' && std::string_view(page).starts_with("<TABLE>")) continue;
        QPoint at;
        ASSERT_TRUE(p.doc.IndexToPoint(i, at)) << page << " @" << width << " index " << i;
        IndexHit hit;
        EXPECT_EQ(p.doc.IndexAt(at.x() + 1, at.y() + 1, hit), i) << page << " @" << width << " '" << ch << "'";
        // A line's top row and a character's left column belong to them:
        // the point itself answers the same, not the line above.
        EXPECT_EQ(p.doc.IndexAt(at.x(), at.y(), hit), i) << page << " @" << width << " '" << ch << "' at its corner";
        ++checked;
      }
      EXPECT_GT(checked, 20) << page;
    }
  }
}

TEST(HitTests, IndexAtOutsideTheText) {
  ParsedDoc p("<CENTER>ab cd</CENTER>");
  layOutAndDraw(p, 100);
  const TSection &s = *sectionsOf(p.doc).at(0);
  const LineRec &line = s.Lines.at(0);
  IndexHit hit;
  // Left of the line: its first character, not in the text.
  EXPECT_EQ(p.doc.IndexAt(line.PaintX - 5, s.BlockTop + 2, hit), s.FirstIndex);
  EXPECT_FALSE(hit.inText);
  // Past its end: behind the last character.
  EXPECT_EQ(p.doc.IndexAt(line.PaintX + 60, s.BlockTop + 2, hit), s.FirstIndex + 5);
  EXPECT_FALSE(hit.inText);
  // Past the right half of a character the caret goes behind it.
  EXPECT_EQ(p.doc.IndexAt(line.PaintX + 4, s.BlockTop + 2, hit), s.FirstIndex + 1);
  EXPECT_EQ(hit.caretX, line.PaintX + 6);
  EXPECT_TRUE(hit.inText);
  EXPECT_EQ(hit.lineHeight, 14);
  // Below the document.
  EXPECT_EQ(p.doc.IndexAt(10, 500, hit), -1);
}

TEST(HitTests, LinksUnderThePoint) {
  ParsedDoc p("plain <A HREF=\"a.htm\" TARGET=side>linked words</A> plain again and more words");
  layOutAndDraw(p, 80);
  const TSection &s = *sectionsOf(p.doc).at(0);
  for (int i = 0; i < s.CharCount; ++i) {
    QPoint at;
    ASSERT_TRUE(p.doc.IndexToPoint(s.FirstIndex + i, at));
    LinkHit hit;
    const bool inLink = i >= 6 && i < 18;
    ASSERT_EQ(p.doc.LinkAt(at.x() + 1, at.y() + 1, hit), inLink) << i << " '" << s.Text[size_t(i)] << "'";
    if (inLink) {
      EXPECT_EQ(hit.target.Url, "a.htm");
      EXPECT_EQ(hit.target.Target, "side");
    }
  }
}

TEST(HitTests, ImagesAnswerLinksServerMapsAndInputs) {
  ParsedDoc p;
  p.host.addPicture("m.gif", 40, 30);
  p.parse(
      "<A HREF=\"go.htm\"><IMG SRC=m.gif ISMAP></A> <IMG SRC=m.gif>"
      "<FORM><INPUT TYPE=image SRC=m.gif NAME=pos></FORM>");
  layOutAndDraw(p, 300);
  const TSection &s = *sectionsOf(p.doc).at(0);
  ASSERT_EQ(s.Images.count(), 3u);
  const TImageObj &linked = s.Images[0], &plain = s.Images[1], &input = s.Images[2];
  // The link border adds a pixel on each side.
  EXPECT_EQ(linked.ObjWidth, 42);
  EXPECT_EQ(plain.ObjWidth, 40);
  LinkHit hit;
  ASSERT_TRUE(p.doc.LinkAt(linked.DrawX + 7, linked.DrawY + 5, hit));
  EXPECT_EQ(hit.target.Url, "go.htm?7,5");
  EXPECT_FALSE(p.doc.LinkAt(plain.DrawX + 7, plain.DrawY + 5, hit));
  LinkHit click;
  ASSERT_TRUE(p.doc.LinkAt(input.DrawX + 3, input.DrawY + 4, click));
  auto *control = dynamic_cast<TImageFormControlObj *>(click.formControl);
  ASSERT_TRUE(control);
  EXPECT_EQ(click.formPoint, QPoint(3, 4));
  // The hit test only answers: the input keeps no point until clicked.
  EXPECT_EQ(control->XClick, -1);
  EXPECT_TRUE(p.doc.Forms.at(0)->submission(nullptr).results.empty());
  ImageHit image;
  ASSERT_TRUE(p.doc.ImageAt(plain.DrawX + 39, plain.DrawY + 29, image));
  EXPECT_EQ(image.image, &plain);
  EXPECT_FALSE(p.doc.ImageAt(plain.DrawX + 10, plain.DrawY + 30, image));  // just below it
}

// An image input stands in the text as its image's character followed by
// its own, which takes no room: indexes, points and hits agree around it,
// and a line too narrow for the word after it breaks behind it.
TEST(HitTests, AnImageInputHasItsImagesCharacterAndItsOwn) {
  for (const int width : {300, 40}) {
    SCOPED_TRACE(width);
    ParsedDoc p;
    p.host.addPicture("f.gif", 20, 30);
    p.parse("<FORM><INPUT TYPE=image SRC=f.gif NAME=go>after</FORM><P>next");
    layOutAndDraw(p, width);
    const auto s = sectionsOf(p.doc);
    ASSERT_EQ(s.size(), 2u);
    const TSection &input = *s[0];
    ASSERT_EQ(input.Text, "\4\2after");
    ASSERT_EQ(input.Controls.count(), 1u);
    EXPECT_EQ(input.Controls[0]->Pos, 1);
    EXPECT_EQ(input.Controls[0], input.Images[0].FormControl);
    EXPECT_EQ(s[1]->FirstIndex, input.FirstIndex + 7);
    char ch = 0;
    const TSectionBase *block = nullptr;
    ASSERT_TRUE(p.doc.CharAt(input.FirstIndex + 1, ch, block));
    EXPECT_EQ(ch, TSection::kControlChar);
    // The word after stands right of the image (20 wide), or below it (30
    // high) on a line of its own.
    const QPoint after = width == 300 ? QPoint(20, 0) : QPoint(0, 30);
    QPoint at;
    ASSERT_TRUE(p.doc.IndexToPoint(input.FirstIndex + 2, at));
    EXPECT_EQ(at - QPoint(0, input.BlockTop), after);
    EXPECT_EQ(input.Lines.size(), width == 300 ? 1u : 2u);
    for (int i = input.FirstIndex + 2; i < s[1]->FirstIndex + s[1]->CharCount; ++i) {
      if (!p.doc.IndexToPoint(i, at)) continue;
      IndexHit hit;
      EXPECT_EQ(p.doc.IndexAt(at.x() + 1, at.y() + 1, hit), i);
    }
    const TImageObj &image = input.Images[0];
    LinkHit click;
    ASSERT_TRUE(p.doc.LinkAt(image.DrawX + 5, image.DrawY + 6, click));
    EXPECT_EQ(click.formControl, input.Controls[0]);
    EXPECT_EQ(click.formPoint, QPoint(5, 6));
  }
}

TEST(Widths, FitCountIsTheLongestFittingPrefix) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> pick(0, 5), size(0, 6);
  const int sizes[] = {8, 10, 12, 14, 18, 24, 36};
  for (int n = 0; n < 300; ++n) {
    TestDoc t;
    TSection &s = t.section("");
    for (int piece = 0; piece < 6; ++piece) {
      TMyFont f;
      f.assign(t.font);
      f.setNominalSize(t.doc.Defaults, sizes[size(random)]);
      s.ChangeFont(f, {});
      std::string text;
      for (int i = pick(random) + 1; i > 0; --i) text += pick(random) == 0 ? ' ' : 'x';
      s.AddText(text);
    }
    t.layOut(1000);
    for (int width = 0; width < 200; width += 7) {
      int expected = 0;
      while (expected < s.CharCount && s.TextWidth(0, expected + 1, false) <= width) ++expected;
      ASSERT_EQ(s.FitCount(width, s.CharCount, 0), expected) << s.Text << " at " << width;
    }
  }
}

TEST(Widths, LongSectionsFindObjectsFarAhead) {
  TestDoc t;
  t.host.addPicture("i.gif", 50, 10);
  TSection &s = t.section(std::string(12000, 'a') + " ");
  s.AddImage(t.attrs({{SrcSy, 0, "i.gif"}}), &t.doc);
  s.AddText(std::string(3000, 'b'));
  t.layOut(100000);
  EXPECT_EQ(s.TextWidth(0, s.CharCount, false), 12000 * 6 + 3 + 50 + 3000 * 6);
  EXPECT_EQ(s.TextWidth(5, 11000, false), 11000 * 6);
  EXPECT_EQ(s.FitCount(12000 * 6 + 3 + 49, s.CharCount, 0), 12001);
  EXPECT_EQ(s.FitCount(12000 * 6 + 3 + 50, s.CharCount, 0), 12002);
}

TEST(Widths, NewDefaultsReachEveryRun) {
  ParsedDoc p("a<SUB>b</SUB><H1>c</H1><FONT COLOR=red>d</FONT>");
  p.doc.SetDefaults("Arial", "Courier New", 0xFFFFFF, 0x00FF00, 0x800000, 10);
  const auto s = sectionsOf(p.doc);
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s[0]->Fonts[0].font().Size, 10);
  EXPECT_EQ(s[0]->Fonts[1].font().Size, 8);  // three quarters of 10, rounded
  EXPECT_EQ(s[0]->Fonts[1].font().Name, "Arial");
  EXPECT_EQ(s[1]->Fonts[0].font().Size, 20);
  EXPECT_EQ(s[2]->Fonts[0].font().Color, 0x02800000u);  // FONT COLOR gives way to the default
  EXPECT_EQ(s[0]->Fonts[0].FontHeight(), fixedMeasure(10).metrics.lineHeight);
}

}  // namespace
}  // namespace qm::test
