/*
 * Checks the HTML parser by feeding it small documents and comparing the result against expected
 * text forms. Each test builds a ParsedDoc from a string, optionally with ParseEvents handlers or
 * a preset host. It then reads the document through the dump helpers: outline lines, section
 * lists, run strings and font lookups. Most tests are tables of cases that stream the source HTML
 * into each failure message, so a failing expectation names its input.
 */
#include <gtest/gtest.h>

#include "ParsedDoc.h"
#include "html/doc/DocumentDump.h"
#include "html/doc/ImageMap.h"
#include "html/markup/HtmlErrors.h"

namespace qm::test {
namespace {

// Parses the HTML and joins its outline into one string, so a whole document structure can be
// compared with a single EXPECT_EQ.
std::string outlineOf(const std::string &html) {
  ParsedDoc p(html);
  return joinLines(outline(p.doc));
}

// Appends a newline after every entry to match the joined outline, so lines({"P", "S0L'x'"}) gives
// "P\nS0L'x'\n" and an empty list gives "".
std::string lines(std::initializer_list<const char *> l) {
  std::string s;
  for (const char *x : l) s += std::string(x) + "\n";
  return s;
}

// Each case compares the full outline, so block order, nesting levels, alignment letters and list
// numbering are all checked at once.
TEST(HtmlParser, BlocksOfTheBodyGrammar) {
  const struct {
    const char *html;
    std::string outline;
  } cases[] = {
      {"<P><P><P>text", lines({"P", "S0L'text'"})},
      {"<P><B><P>text", lines({"P", "S0L'text'"})},
      {"<P><BR><P>", lines({"P", "S0L' '", "P"})},
      {"<TD>shown", lines({"S0L'shown'"})},
      {"<UL><LI>a<OL><LI>b</UL>c", lines({"UL1'a'", "OL2#1(1)'b'", "S1L'c'"})},
      {"<OL START=5 TYPE=a><LI>x<LI>y", lines({"OL1#5(a)'x'", "OL1#6(a)'y'"})},
      {"<OL START=0 TYPE=I><LI>x", lines({"OL1#0(I)'x'"})},
      {"<OL START=-4><LI>x", lines({"OL1#1(1)'x'"})},
      {"<DL><DT>t<DD>d</DL>", lines({"DL0't'", "DL1'd'"})},
      {"<UL PLAIN><LI>x</UL>", lines({"ULplain1'x'"})},
      {"<BLOCKQUOTE>q</BLOCKQUOTE>after", lines({"S1L'q'", "S0L'after'"})},
      {"a</BODY>b", lines({"S0L'a'"})},
      {"a</HTML>b", lines({"S0L'ab'"})},
      {"<CENTER>a</DIV>b", lines({"S0C'a'", "S0L'b'"})},
      {"<DIV ALIGN=right>a</DIV>b", lines({"S0R'a'", "S0L'b'"})},
      {"<P ALIGN=right>x", lines({"P", "S0R'x'"})},
      // The second P takes the block alignment, not the first one's.
      {"<P ALIGN=right><P>x", lines({"P", "S0L'x'"})},
      {"<CENTER><P ALIGN=left>x</CENTER>y", lines({"P", "S0L'x'", "S0L'y'"})},
      {"<CENTER>x<P>y</CENTER>z", lines({"S0C'x'", "P", "S0C'y'", "S0L'z'"})},
      {"<H2 ALIGN=center>h</H2>t", lines({"H2", "S0C'h'", "H2", "S0L't'"})},
      {"<H>x</H>", lines({"H0", "S0L'x'", "H0"})},
      {"a<HR>b", lines({"S0L'a'", "HR", "S0L'b'"})},
      {"a<BR CLEAR=left>b", lines({"S0L'a'", "S0Lclear1'b'"})},
      {"<ADDRESS>me</ADDRESS>x", lines({"S0L'me'", "S0L'x'"})},
      {"<PRE>a < b</PRE>", lines({"PRE'a  b'"})},
      {"<PRE>a<BR>\nb</PRE>", lines({"PRE'a'", "PRE'b'"})},
      {"<PRE>one\ntwo</PRE>", lines({"PRE'one'", "PRE'two'"})},
      {"<PRE></PRE>", lines({"PRE' '"})},
      {"<PRE>a\2b\4c\1d</PRE>", lines({"PRE'a b c d'"})},
      {"a<SCRIPT>var x = \"<b>\";</SCRIPT>b", lines({"S0L'ab'"})},
      {"<TITLE>The  title</TITLE>text", lines({"S0L'text'"})},
  };
  for (const auto &c : cases) EXPECT_EQ(outlineOf(c.html), c.outline) << c.html;
}

// Each case must produce exactly one section, whose runs are compared as a space-separated string
// of text and style marks.
TEST(HtmlParser, RunsFollowStyleTagsFontsAndLinks) {
  const struct {
    const char *html;
    const char *runs;
  } cases[] = {
      {"<B><I>x</B>y</I>z", "x:BI y:I z:"},
      {"<B><B>a</B>b", "a:B b:"},
      {"<U>u</U><S>s</S><STRIKE>k</STRIKE><EM>e</EM><STRONG>g</STRONG>", "u:U s:S k:S e:I g:B"},
      {"<A HREF=a>x<A HREF=b>y</A>z", "x:U@a y:U@b z:"},
      {"<A HREF=\"\">x</A>y", "x:U y:"},
      {"a<SUB>b</SUB>c<SUP>d</SUP>", "a: b:sub c: d:sup"},
  };
  for (const auto &c : cases) {
    ParsedDoc p(c.html);
    const auto sections = sectionsOf(p.doc);
    // ASSERT inside the loop returns from the whole test, so a case that yields the wrong section
    // count hides the cases after it.
    ASSERT_EQ(sections.size(), 1u) << c.html;
    EXPECT_EQ(runsOf(*sections[0]), c.runs) << c.html;
  }
}

// The line break closes the subscript, so the text after it starts a new section with no style
// mark.
TEST(HtmlParser, SubscriptEndsAtALineBreak) {
  ParsedDoc p("<SUB>x<BR>y");
  const auto s = sectionsOf(p.doc);
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(runsOf(*s[0]), "x:sub");
  EXPECT_EQ(runsOf(*s[1]), "y:");
  EXPECT_EQ(s[0]->Fonts[s[0]->Fonts.count() - 1].font().Size, 9);  // three quarters of 12
}

// The size of the run that holds the text.
int sizeAt(const TSection &s, char c) {
  // The position comes from find, so callers must first make sure the character is in the
  // section's text, as FontSizes does before calling.
  int run = 0;
  return s.Fonts.getFontObjAt(int(s.Text.find(c)), run)->font().Size;
}

// Each case names a character and the point size and face expected at its position, covering
// relative and absolute FONT sizes, BIG/SMALL, TT, PRE, headings and BASEFONT.
TEST(HtmlParser, FontSizes) {
  const struct {
    const char *html;
    char at;
    int points;
    const char *face;
  } cases[] = {
      {"<FONT SIZE=+2>x", 'x', 18, "Times New Roman"},
      {"<FONT SIZE=9>x", 'x', 36, "Times New Roman"},
      {"<FONT SIZE=-9>x", 'x', 8, "Times New Roman"},
      {"<FONT SIZE=2 FACE=\" Arial , Helvetica\">x", 'x', 10, "Arial"},
      {"<FONT SIZE=7><BIG>x", 'x', 36, "Times New Roman"},
      {"<SMALL>x", 'x', 10, "Times New Roman"},
      {"<BIG><BIG>x", 'x', 18, "Times New Roman"},
      {"<TT>x</FONT>y", 'x', 10, "Courier New"},
      {"<TT>x</FONT>y", 'y', 12, "Times New Roman"},
      {"<PRE><FONT SIZE=4>x</FONT></PRE>", 'x', 12, "Courier New"},
      {"<H1>x</H1>", 'x', 24, "Times New Roman"},
      {"<H6>x</H6>", 'x', 8, "Times New Roman"},
      // BASEFONT before anything is in the document sets the font too.
      {"<BASEFONT SIZE=5>x", 'x', 18, "Times New Roman"},
      // After text it changes only later relative sizes.
      {"a<P>b<BASEFONT SIZE=5>x<FONT SIZE=+1>y", 'x', 12, "Times New Roman"},
      {"a<P>b<BASEFONT SIZE=5>x<FONT SIZE=+1>y", 'y', 24, "Times New Roman"},
  };
  for (const auto &c : cases) {
    ParsedDoc p(c.html);
    const TSection *found = nullptr;
    for (const TSection *s : sectionsOf(p.doc))
      if (s->Text.find(c.at) != std::string::npos) found = s;
    ASSERT_TRUE(found) << c.html;
    EXPECT_EQ(sizeAt(*found, c.at), c.points) << c.html;
    // The face is read from the same run as the size, so both expectations describe one font
    // object.
    int run = 0;
    EXPECT_EQ(found->Fonts.getFontObjAt(int(found->Text.find(c.at)), run)->font().Name, c.face) << c.html;
  }
}

// Twenty-five opening H1 tags must yield only 24 heading blocks, so the last heading is not added.
TEST(HtmlParser, AFullFontStackRefusesHeadings) {
  std::string html;
  for (int i = 0; i < 25; ++i) html += "<H1>";
  html += "x";
  ParsedDoc p(html);
  int headings = 0;
  // The boolean result of the cast adds 0 or 1, counting only blocks that are THeadingSpace.
  for (const auto &b : p.doc.blocks()) headings += dynamic_cast<const THeadingSpace *>(b.get()) != nullptr;
  EXPECT_EQ(headings, 24);
  // End tags never pop the base font.
  ParsedDoc q("</H1></H1></FONT></TT>x");
  EXPECT_EQ(runsOf(*sectionsOf(q.doc).at(0)), "x:");
}

// The third name differs from the first only in case and is not added, and the keys are looked up
// in upper case, so names are matched without regard to case.
TEST(HtmlParser, AnchorsKeepTheFirstOfEqualNames) {
  ParsedDoc p("<A NAME=top>a</A><P><A NAME=Other>b</A><P><A NAME=TOP>c</A>");
  ASSERT_EQ(p.doc.Anchors.size(), 2u);
  const auto s = sectionsOf(p.doc);
  // TOP still maps to the first section, showing the first anchor of a name wins.
  EXPECT_EQ(p.doc.Anchors.at("TOP"), s.at(0));
  EXPECT_EQ(p.doc.Anchors.at("OTHER"), s.at(1));
}

TEST(HtmlParser, Tables) {
  const struct {
    const char *html;
    std::string outline;
  } cases[] = {
      {"<TABLE><TR><TD>a<TD>b<TR><TD COLSPAN=2>c</TABLE>",
       lines({"TABLE rows=2", " TR", "  TD", "   S0L'a'", "  TD", "   S0L'b'", " TR", "  TD colspan=2", "   S0L'c'"})},
      {"<TABLE>x<TR><TD>a</TABLE>", lines({"S0L'x'", "TABLE rows=1", " TR", "  TD", "   S0L'a'"})},
      {"<TABLE><TR><TH>h<TD>d</TABLE>", lines({"TABLE rows=1", " TR", "  TD", "   S0C'h'", "  TD", "   S0L'd'"})},
      {"<TABLE><TR ALIGN=right><TD>a<TD ALIGN=center>b</TABLE>",
       lines({"TABLE rows=1", " TR", "  TD", "   S0R'a'", "  TD", "   S0C'b'"})},
      {"<TABLE><CAPTION ALIGN=bottom>cap</CAPTION><TR><TD>a</TABLE>",
       lines({"TABLE rows=1", " CAPTION bottom", "  S0C'cap'", " TR", "  TD", "   S0L'a'"})},
      {"<TABLE><CAPTION>cap<TR><TD>a</TABLE>",
       lines({"TABLE rows=1", " CAPTION top", "  S0C'cap'", " TR", "  TD", "   S0L'a'"})},
      // An unclosed inner table takes the outer table's later cells.
      {"<TABLE><TR><TD>a<TABLE><TR><TD>b<TD>c</TABLE>",
       lines({"TABLE rows=1", " TR", "  TD", "   S0L'a'", "   TABLE rows=1", "    TR", "     TD", "      S0L'b'",
              "     TD", "      S0L'c'"})},
      // A list ended by a cell boundary leaves the boundary to the table.
      {"<TABLE><TR><TD><UL><LI>a<TD>b</TABLE>",
       lines({"TABLE rows=1", " TR", "  TD", "   UL1'a'", "  TD", "   S0L'b'"})},
      {"<TABLE><TR><TD><PRE>p</TD><TD>q</TABLE>",
       lines({"TABLE rows=1", " TR", "  TD", "   PRE'p'", "  TD", "   S0L'q'"})},
      {"<TABLE><TR><TD>a</TR><TR><TD>b</TD></TR></TABLE>after",
       lines({"TABLE rows=2", " TR", "  TD", "   S0L'a'", " TR", "  TD", "   S0L'b'", "S0L'after'"})},
  };
  for (const auto &c : cases) EXPECT_EQ(outlineOf(c.html), c.outline) << c.html;

  // A TH cell gives its text a bold run and centred alignment, while the TD beside it stays plain.
  ParsedDoc th("<TABLE><TR><TH>h<TD>d</TABLE>");
  const auto s = sectionsOf(th.doc);
  EXPECT_EQ(runsOf(*s.at(0)), "h:B");
  EXPECT_EQ(runsOf(*s.at(1)), "d:");
}

// The parse is run separately from construction so the throw can be caught, and the document is
// then checked to still hold everything built before the unterminated comment.
TEST(HtmlParser, AnOpenCommentInACellKeepsTheTable) {
  ParsedDoc p;
  EXPECT_THROW(p.parse("before<TABLE><TR><TD>a<B>b<TD>c<I><!-- never closed"), EParseError);
  EXPECT_EQ(joinLines(outline(p.doc)),
            lines({"S0L'before'", "TABLE rows=1", " TR", "  TD", "   S0L'ab'", "  TD", "   S0L'c'"}));
}

TEST(HtmlParser, BodyDropsWhatCameBeforeItWithItsRegistrations) {
  FixedMetricsHost *host = nullptr;
  ParsedDoc p;
  // The host is taken from the ParsedDoc before parsing, so the delayed source entry exists when
  // IMG SRC=anim.gif is met.
  host = &p.host;
  host->delayedSources["anim.gif"] = 1;
  // Anchors, pending images and form controls registered before BODY must all be gone afterwards,
  // with one form left and no controls in it.
  p.parse(
      "<A NAME=top><IMG SRC=anim.gif>x<INPUT NAME=i><INPUT TYPE=image NAME=m SRC=x.gif>"
      "<BODY BGCOLOR=white TEXT=red LINK=green>y");
  EXPECT_TRUE(p.doc.Anchors.empty());
  EXPECT_TRUE(p.doc.PendingImages.empty());
  EXPECT_TRUE(p.doc.FormControls.empty());
  ASSERT_EQ(p.doc.Forms.size(), 1u);
  EXPECT_TRUE(p.doc.Forms[0]->controls().empty());
  EXPECT_EQ(joinLines(outline(p.doc)), lines({"S0L'y'"}));
  // The colour values are compared exactly as the parser stores them for the BODY attributes.
  EXPECT_EQ(p.doc.BackColour, 0x02FFFFFFu);
  EXPECT_EQ(p.doc.Defaults.HotSpotColour, 0x02008000u);
  const auto s = sectionsOf(p.doc);
  EXPECT_EQ(s.at(0)->Fonts[0].font().Color, 0x020000FFu);
  // Once something is in the document, BODY changes nothing.
  ParsedDoc late("a<P>b<BODY BGCOLOR=red>c");
  EXPECT_EQ(late.doc.BackColour, 0xFFFFFFu);
  EXPECT_EQ(joinLines(outline(late.doc)), lines({"S0L'a'", "P", "S0L'bc'"}));
}

// The handler receives the LANGUAGE attribute and the raw script text, including the comment
// opener inside it.
TEST(HtmlParser, ScriptsGoToTheHandlerWithCommentsKept) {
  std::vector<std::pair<std::string, std::string>> scripts;
  ParseEvents ev;
  ev.OnScript = [&](const std::string &language, std::string text) { scripts.emplace_back(language, text); };
  ParsedDoc p("a<SCRIPT LANGUAGE=JavaScript>\nline1\n<!--x\n</SCRIPT>b<script>if (a<b) c</b></script >", ev);
  ASSERT_EQ(scripts.size(), 2u);
  EXPECT_EQ(scripts[0].first, "JavaScript");
  // The newlines in the script come back as "\r\n" pairs.
  EXPECT_EQ(scripts[0].second, "\r\nline1\r\n<!--x\r\n");
  EXPECT_EQ(scripts[1].first, "");
  // The end needs its ">" right after the name.
  EXPECT_EQ(scripts[1].second, "if (a<b) c</b></script >");
  EXPECT_EQ(joinLines(outline(p.doc)), lines({"S0L'ab'"}));
}

// Comment skipping is back on for the character right after "</SCRIPT>".
TEST(HtmlParser, CommentsRightAfterAScriptVanish) {
  const struct {
    const char *html;
    const char *script;  // what the handler receives
  } cases[] = {
      {"<script>x</script><!-- c -->text", "x"},
      {"<SCRIPT>x</SCRIPT><!-- c --><!-- d -->text", "x"},
      {"<script>x</script><!DOCTYPE html>text", "x"},
      {"<script>x<!-- kept --></script><!--c-->text", "x<!-- kept -->"},
  };
  // The baseline is plain "text" laid out at width 300, and each case must dump identically, so
  // the comment or DOCTYPE after the script leaves no trace.
  ParsedDoc plain("text");
  plain.layOut(300);
  const std::string expected = dumpDocument(plain.doc, {true});
  ASSERT_NE(expected.find("'text'"), std::string::npos) << expected;
  // Every case runs with and without a script handler, so comment skipping after a script must not
  // depend on a handler being set.
  for (const bool handled : {true, false}) {
    for (const auto &c : cases) {
      SCOPED_TRACE(std::string(c.html) + (handled ? " with a handler" : " without one"));
      std::vector<std::string> scripts;
      ParseEvents ev;
      if (handled) ev.OnScript = [&](const std::string &, std::string text) { scripts.push_back(std::move(text)); };
      ParsedDoc p(c.html, ev);
      p.layOut(300);
      EXPECT_EQ(dumpDocument(p.doc, {true}), expected);
      EXPECT_EQ(scripts, handled ? std::vector<std::string>{c.script} : std::vector<std::string>{});
    }
  }
}

// Sound and meta callbacks are logged into one vector, so the expected list also checks that they
// interleave in source order.
TEST(HtmlParser, SoundAndMetaEventsInDocumentOrder) {
  std::vector<std::string> events;
  ParseEvents ev;
  ev.OnSoundRequest = [&](const std::string &src, int loop, bool terminate) {
    events.push_back("sound " + src + " " + std::to_string(loop) + (terminate ? " stop" : ""));
  };
  ev.OnMeta = [&](const std::string &h, const std::string &n, const std::string &c) {
    events.push_back("meta " + h + "|" + n + "|" + c);
  };
  ParsedDoc p(
      "<BGSOUND SRC=a.wav><META HTTP-EQUIV=refresh CONTENT=\"5; url=x.htm\"><BGSOUND SRC=b.mid LOOP=3>"
      "<BGSOUND LOOP=2><META NAME=author>",
      ev);
  // The BGSOUND without SRC raises no event, a BGSOUND without LOOP reports 1, and a META with
  // only NAME reports empty HTTP-EQUIV and CONTENT.
  EXPECT_EQ(events, (std::vector<std::string>{"sound a.wav 1", "meta refresh||5; url=x.htm", "sound b.mid 3",
                                              "meta |author|"}));
  // Without handlers nothing is raised and nothing shows.
  ParsedDoc q("<BGSOUND SRC=a.wav><META NAME=x>t");
  EXPECT_EQ(joinLines(outline(q.doc)), lines({"S0L't'"}));
}

TEST(HtmlParser, TitleAndBase) {
  // The title has its entity decoded and its double space collapsed, and BASE HREF and TARGET land
  // in the parse result.
  ParsedDoc p("<HEAD><TITLE>A &amp;  B</TITLE><BASE HREF=\"http://x/y/\" TARGET=main></HEAD>text");
  EXPECT_EQ(p.result.Title, "A & B");
  EXPECT_EQ(p.result.Base, "http://x/y/");
  EXPECT_EQ(p.result.BaseTarget, "main");
}

// Only the closed map is kept, under the upper-cased name NAV, and its AREA without COORDS is not
// counted.
TEST(HtmlParser, ImageMapsAreKeptWhenClosed) {
  ParsedDoc p(
      "<MAP NAME=nav><AREA SHAPE=rect COORDS=0,0,10,10 HREF=a.htm><AREA HREF=b.htm></MAP>"
      "<MAP NAME=open><AREA COORDS=1,1,2,2 HREF=c.htm>");
  ASSERT_EQ(p.doc.MapItems.size(), 1u);
  EXPECT_EQ(p.doc.MapItems[0]->MapName, "NAV");
  EXPECT_EQ(p.doc.MapItems[0]->areaCount(), 1u);
}

TEST(HtmlParser, PlainTextIsOneLinePerSection) {
  ParsedDoc p;
  HtmlParser parser(p.doc);
  // Each string becomes one PRE section with markup kept as literal text, an empty string becomes
  // a single space, the control characters become spaces, and one further blank PRE section
  // follows the last string.
  parser.ParsePlainTextFromStrings({"first  line", "", "<b>not a tag</b>\2\4"});
  EXPECT_EQ(joinLines(outline(p.doc)), lines({"PRE'first  line'", "PRE' '", "PRE'<b>not a tag</b>  '", "PRE' '"}));
}

TEST(HtmlParser, TheImageDocumentTakesAnyFileName) {
  ParsedDoc p;
  HtmlParser parser(p.doc);
  // The name is long and holds quotes and tag-like text, so this checks that the image source is
  // stored without change.
  const std::string name = "/tmp/" + std::string(300, 'd') + "/a \"quoted\" <b>name</b>.gif";
  parser.ParseImageDocument(name);
  const auto s = sectionsOf(p.doc);
  ASSERT_EQ(s.size(), 1u);
  ASSERT_EQ(s[0]->Images.count(), 1u);
  EXPECT_EQ(s[0]->Images[0].Source, name);
  // The section text is that single control character, which stands in the text for the image.
  EXPECT_EQ(s[0]->Text, "\4");
}

// Ten thousand nested lists, tables or block containers must be cut off by the parser's nesting
// cap rather than building an unbounded tree.
TEST(HtmlParser, DeepNestingStopsAtTheCap) {
  const struct {
    std::string html;
  } cases[] = {
      {[] {
        std::string h;
        for (int i = 0; i < 10000; ++i) h += "<UL><LI>x";
        return h;
      }()},
      {[] {
        std::string h;
        for (int i = 0; i < 10000; ++i) h += "<TABLE><TR><TD>x";
        return h;
      }()},
      {[] {
        std::string h;
        for (int i = 0; i < 10000; ++i) h += "<CENTER><DIV><BLOCKQUOTE>";
        return h + "x";
      }()},
  };
  for (const auto &c : cases) {
    ParsedDoc p(c.html);
    size_t depth = 0;
    // The lambda is held in a std::function so it can call itself, adding one level for each cell
    // reached through a block's forEachCell.
    std::function<size_t(const TCell &)> deepest = [&](const TCell &cell) -> size_t {
      size_t d = 0;
      for (const auto &b : cell.blocks()) b->forEachCell([&](TCell &inner) { d = std::max(d, 1 + deepest(inner)); });
      return d;
    };
    depth = deepest(p.doc);
    // The measured cell depth may be at most twice kMaxNesting.
    EXPECT_LE(depth, size_t(HtmlParser::kMaxNesting) * 2);
    int maxWidth = 0;
    // Layout must also finish on the capped tree, and some section must remain in the document.
    p.doc.LayOutDocument(0, 500, maxWidth);
    EXPECT_FALSE(sectionsOf(p.doc).empty());
  }
}

}  // namespace
}  // namespace qm::test
