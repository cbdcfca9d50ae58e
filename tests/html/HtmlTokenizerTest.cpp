/*
 * Drives HtmlTokenizer over small HTML strings, string lists and files, and checks the symbol
 * stream it yields. It also checks the side fields each next() call fills: TokenText,
 * HeadingLevel, Attributes and ParagraphGap. Helpers feed a buffer through setBuffer, pull symbols
 * until EofSy and pair each symbol with the token text current at that moment, so most tests
 * compare whole token lists. Other cases cover entity decoding, comments, include commands routed
 * to an OnInclude handler, line-end folding, and parseColor's handling of names and hex values.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "html/markup/HtmlErrors.h"
#include "html/parse/HtmlTokenizer.h"

namespace qm {
namespace {

using Tokens = std::vector<std::pair<int, std::string>>;

// Copies TokenText right after each next() because the following call overwrites it. The
// 10000-step guard turns a tokenizer that never reaches EofSy into a reported failure rather than
// a hung test, and the partial list is still returned.
Tokens readAll(HtmlTokenizer &t) {
  Tokens out;
  for (int guard = 0; guard < 10000; ++guard) {
    const Symbol s = t.next();
    if (s == EofSy) return out;
    out.emplace_back(s, t.TokenText);
  }
  ADD_FAILURE() << "no end of text";
  return out;
}

// Uses a fresh tokenizer for each string, so no state carries over from another case.
Tokens tokens(const std::string &html) {
  HtmlTokenizer t;
  t.setBuffer(html);
  return readAll(t);
}

// Joins only the TextSy tokens and drops tags and other symbols, so entity and comment cases can
// be checked as visible text regardless of how it was split.
std::string text(const std::string &html) {
  std::string s;
  for (const auto &[sym, tok] : tokens(html))
    if (sym == TextSy) s += tok;
  return s;
}

TEST(HtmlTokenizer, Entities) {
  // Unknown names, a name in the wrong case such as &NBSP;, numbers outside the accepted range and
  // malformed references all stay literal text. &amp without a semicolon still decodes, &#9;
  // becomes a blank and &#10; a line feed, while &#13; stays literal.
  const struct {
    const char *html, *text;
  } cases[] = {
      {"a&nbsp;b",
       "a\xA0"
       "b"},
      {"&NBSP;", "&NBSP;"},
      {"&amp", "&"},
      {"&lt;&gt;&quot;", "<>\""},
      {"&yuml;&iexcl;&Agrave;&times;&szlig;", "\xFF\xA1\xC0\xD7\xDF"},
      {"&#65;", "A"},
      {"&#9;x", " x"},
      {"&#10;", "\n"},
      {"&#13;", "&#13;"},
      {"&#300;", "&#300;"},
      {"&#31", "&#31"},
      {"a&#32;b", "a b"},  // 32, the lowest of 32 to 255, gives its character
      {"&#;", "&#;"},
      {"&#1234567", "&#1234567"},
      {"&abcdefgh;", "&abcdefgh;"},
      {"&bogus;", "&bogus;"},
      {"& x", "& x"},
  };
  for (const auto &c : cases) EXPECT_EQ(text(c.html), c.text) << c.html;
  // Literal references are cut into tokens at a fixed length: both first tokens, &#123456 and
  // &abcdefg, hold eight characters and the rest follows as a new token.
  EXPECT_EQ(tokens("&#1234567"), (Tokens{{TextSy, "&#123456"}, {TextSy, "7"}}));
  EXPECT_EQ(tokens("&abcdefgh"), (Tokens{{TextSy, "&abcdefg"}, {TextSy, "h"}}));
  // A decoded entity is a token of its own, so the text around it splits into three TextSy tokens.
  EXPECT_EQ(tokens("a&nbsp;b"), (Tokens{{TextSy, "a"}, {TextSy, "\xA0"}, {TextSy, "b"}}));
  EXPECT_EQ(tokens("a&#32;b"), (Tokens{{TextSy, "a"}, {TextSy, " "}, {TextSy, "b"}}));
}

TEST(HtmlTokenizer, TagsAndText) {
  // Tag names match in any case. A start tag gives its symbol and the closing tag gives endSymbol
  // of it, both with empty TokenText.
  EXPECT_EQ(tokens("<p>Hello <B>big</b> world</P>"), (Tokens{{PSy, ""},
                                                             {TextSy, "Hello "},
                                                             {BSy, ""},
                                                             {TextSy, "big"},
                                                             {endSymbol(BSy), ""},
                                                             {TextSy, " world"},
                                                             {endSymbol(PSy), ""}}));
  // The end forms of BR and IMG and both forms of an unrecognised tag come out as UnknownTagSy,
  // while TR has a matching end symbol.
  EXPECT_EQ(tokens("</BR></IMG></blink><blink><TR></tr>"), (Tokens{{UnknownTagSy, ""},
                                                                   {UnknownTagSy, ""},
                                                                   {UnknownTagSy, ""},
                                                                   {UnknownTagSy, ""},
                                                                   {TRSy, ""},
                                                                   {endSymbol(TRSy), ""}}));
  // A lone '<' that starts no tag is text, but a lone '>' and a control byte are OtherCharSy; in
  // every case the text around them splits into separate tokens.
  EXPECT_EQ(tokens("a < b"), (Tokens{{TextSy, "a "}, {TextSy, "<"}, {TextSy, " b"}}));
  EXPECT_EQ(tokens("a > b"), (Tokens{{TextSy, "a "}, {OtherCharSy, ">"}, {TextSy, " b"}}));
  EXPECT_EQ(tokens(std::string("a\x01"
                               "b",
                               3)),
            (Tokens{{TextSy, "a"}, {OtherCharSy, "\x01"}, {TextSy, "b"}}));
  // A tag cut off by the end of the input still yields its symbol.
  EXPECT_EQ(tokens("<img src=x"), (Tokens{{ImageSy, ""}}));
  // The explicit length keeps the 0x1A byte in the string; the tokenizer stops at it, so "cd"
  // never appears.
  EXPECT_EQ(tokens(std::string("ab\x1A"
                               "cd",
                               5)),
            (Tokens{{TextSy, "ab"}}));
  // Text runs are chunked at 100 characters, so 250 characters give runs of 100, 100 and 50.
  const std::string longText(250, 'x');
  EXPECT_EQ(
      tokens(longText),
      (Tokens{{TextSy, longText.substr(0, 100)}, {TextSy, longText.substr(0, 100)}, {TextSy, longText.substr(0, 50)}}));
}

TEST(HtmlTokenizer, HeadingLevels) {
  // Levels 1 to 6 are kept, while a missing digit or a 7 gives 0. A blank before the digit is
  // skipped, and end tags carry the level too.
  const struct {
    const char *html;
    int sym, level;
  } cases[] = {
      {"<H3 >", HeadingSy, 3},
      {"<h1>", HeadingSy, 1},
      {"<H>", HeadingSy, 0},
      {"<H7>", HeadingSy, 0},
      {"</h6>", endSymbol(HeadingSy), 6},
      {"<H 2>", HeadingSy, 2},
  };
  for (const auto &c : cases) {
    HtmlTokenizer t;
    t.setBuffer(c.html);
    EXPECT_EQ(t.next(), c.sym) << c.html;
    EXPECT_EQ(t.HeadingLevel, c.level) << c.html;
    // Each tag must be consumed whole, so the call after the heading must already be EofSy.
    EXPECT_EQ(t.next(), EofSy) << c.html;
  }
}

// Flattens the current attribute list into comparable tuples of symbol, numeric Value and Text.
std::vector<std::tuple<int, int, std::string>> attrs(const HtmlTokenizer &t) {
  std::vector<std::tuple<int, int, std::string>> out;
  for (const TAttribute &a : t.Attributes) out.emplace_back(a.Which, a.Value, a.Text);
  return out;
}

TEST(HtmlTokenizer, Attributes) {
  using A = std::vector<std::tuple<int, int, std::string>>;
  // Value holds the leading signed integer with a trailing percent ignored, is 0 for non-numeric
  // or overflowing text, and is 1 for a bare BORDER. Text loses its quotes, is trimmed inside
  // quotes, has entities decoded and CR and LF removed, and keeps inner blanks. Some values are
  // uppercased (3e to 3E) while CENTER and _top keep their case. Duplicates are both kept, a stray
  // word becomes UnknownAttrSy, and an unterminated quote keeps what was read.
  const struct {
    const char *html;
    A expected;
  } cases[] = {
      {"<img src = \"a b.gif\" width=50% border>", {{SrcSy, 0, "a b.gif"}, {WidthSy, 50, "50%"}, {BorderSy, 1, ""}}},
      {"<P ALIGN='center'>", {{AlignSy, 0, "center"}}},
      {"<p align=CENTER>", {{AlignSy, 0, "CENTER"}}},
      {"<td width=\" 40% \" height=-3 colspan=+2 bgcolor=#ff00aa>",
       {{WidthSy, 40, "40%"}, {HeightSy, -3, "-3"}, {ColSpanSy, 2, "+2"}, {BgColorSy, 0, "#ff00aa"}}},
      {"<a href=\"x&amp;y\r\nz\" target=_top>", {{HrefSy, 0, "x&yz"}, {TargetSy, 0, "_top"}}},
      {"<font size=3e color=\"50%%\">", {{SizeSy, 0, "3E"}, {ColorSy, 0, "50%%"}}},
      {"<table border=2 cellpadding = 4 % x>", {{BorderSy, 2, "2"}, {CellPaddingSy, 4, "4%"}, {UnknownAttrSy, 0, ""}}},
      {"<meta http-equiv=refresh content=\"5; url=a.htm\">",
       {{HttpEqSy, 0, "refresh"}, {ContentSy, 0, "5; url=a.htm"}}},
      {"<input value=1 VALUE=2 selected wrap=off>",
       {{ValueSy, 1, "1"}, {ValueSy, 2, "2"}, {SelectedSy, 0, ""}, {WrapSy, 0, "off"}}},
      {"<img alt=\"unterminated", {{AltSy, 0, "unterminated"}}},
      {"<hr noshade size=99999999999>", {{NoShadeSy, 0, ""}, {SizeSy, 0, "99999999999"}}},
  };
  for (const auto &c : cases) {
    HtmlTokenizer t;
    t.setBuffer(c.html);
    t.next();
    EXPECT_EQ(attrs(t), c.expected) << c.html;
  }
}

TEST(HtmlTokenizer, TagsThatDropAttributesKeepThePreviousList) {
  HtmlTokenizer t;
  // After B with a class and an end tag with a size, the list still holds FONT's colour; those
  // tags leave Attributes untouched, while BR replaces the list.
  t.setBuffer("<font color=red><b class=x></font size=1><br clear=all>");
  t.next();
  t.next();
  t.next();
  EXPECT_EQ(attrs(t), (std::vector<std::tuple<int, int, std::string>>{{ColorSy, 0, "red"}}));
  t.next();
  EXPECT_EQ(attrs(t), (std::vector<std::tuple<int, int, std::string>>{{ClearSy, 0, "all"}}));
}

TEST(HtmlTokenizer, CommentsAndDeclarations) {
  const struct {
    // Comments, including empty ones and ones with extra dashes, "-- >" or markup inside, as well
    // as declarations such as <!DOCTYPE>, <!> and <!-x>, yield no tokens.
    const char *html, *text;
  } cases[] = {
      {"<!DOCTYPE html>a", "a"},
      {"a<!-- a -- b -->b", "ab"},
      {"a<!---->b<!-- x --->c", "abc"},
      {"a<!-- x -- >b", "ab"},
      {"a<!-- <p> -->b<!-- c -->", "ab"},
      {"<!-- one --><!-- two -->x", "x"},
      {"a<!>b", "ab"},
      {"a<!-x>b", "ab"},
  };
  for (const auto &c : cases) EXPECT_EQ(text(c.html), c.text) << c.html;
  // A comment or declaration still open at the end of the input throws EParseError with this
  // message instead of returning tokens. ADD_FAILURE runs only when no exception arrives.
  for (const char *open : {"a<!-- never closed", "a<!DOCTYPE", "a<!-- x -- y"}) {
    try {
      tokens(open);
      ADD_FAILURE() << open;
    } catch (const EParseError &e) {
      EXPECT_EQ(e.message(), "Open Comment at End of HTML File");
    }
  }
}

TEST(HtmlTokenizer, LineEndsTabsAndBlanksFold) {
  // Each run of CR, LF, tab and blank characters between words folds to one blank, as does a blank
  // line, so each input gives the single TextSy "a b".
  for (const char *sep : {"\r", "\n", "\r\n", "\n\r", "  \r\n", "\t", " \t \n "})
    EXPECT_EQ(tokens(std::string("a") + sep + "b"), (Tokens{{TextSy, "a b"}})) << sep;
  EXPECT_EQ(tokens("a\n\nb"), (Tokens{{TextSy, "a b"}}));
}

TEST(HtmlTokenizer, StringListAndFileSourcesEndLinesWithCR) {
  HtmlTokenizer t;
  // Each string is a line ending in CR. The break folds into the blank in "one two", the empty
  // line adds nothing more, and the last line gets a trailing blank.
  t.setStrings({"<b>one", "two</b>", "", "three"});
  EXPECT_EQ(readAll(t), (Tokens{{BSy, ""}, {TextSy, "one two"}, {endSymbol(BSy), ""}, {TextSy, " three "}}));
  QTemporaryDir dir;
  const QString name = dir.filePath("page.htm");
  {
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    std::string big;
    for (int i = 0; i < 600; ++i) big += "<i>word</i>\r\n";
    f.write(big.data(), qint64(big.size()));
  }
  HtmlTokenizer ft;
  ft.openFile(name);
  const Tokens all = readAll(ft);
  ASSERT_EQ(all.size(), 2400u);  // spans several 2000-byte reads
  EXPECT_EQ(all[1], (std::pair<int, std::string>{TextSy, "word"}));
  EXPECT_EQ(all[2399], (std::pair<int, std::string>{TextSy, " "}));
  HtmlTokenizer missing;
  // openFile on a missing file throws EInOutError.
  EXPECT_THROW(missing.openFile(dir.filePath("none.htm")), EInOutError);
}

TEST(HtmlTokenizer, IncludeCommandsReadTheHandlersText) {
  HtmlTokenizer t;
  std::vector<std::string> seen;
  // The handler gets the command and its parameters, whose names come back uppercased and whose
  // values come back quoted. The text it returns is tokenized in place of the comment, and an
  // empty return inserts nothing.
  t.OnInclude = [&](const std::string &command, const std::vector<std::string> &params) {
    seen.push_back(command);
    for (const std::string &p : params) seen.push_back(p);
    return command == "include" ? std::string("<b>in<!--#echo var=x-->") : std::string();
  };
  t.setBuffer("a<!--#include file=\"x.htm\" Virtual=/y -->z<!--#nothing-->!");
  // The echo command inside the inserted text never reaches the handler. The inserted "in" joins
  // the following "z!" into one text token.
  EXPECT_EQ(readAll(t), (Tokens{{TextSy, "a"}, {BSy, ""}, {TextSy, "inz!"}}));
  EXPECT_EQ(seen, (std::vector<std::string>{"include", "FILE=\"x.htm\"", "VIRTUAL=\"/y\"", "nothing"}));
  HtmlTokenizer plain;  // no handler: an ordinary comment
  plain.setBuffer("a<!--#include file=x-->b");
  EXPECT_EQ(readAll(plain), (Tokens{{TextSy, "ab"}}));
}

TEST(HtmlTokenizer, ParagraphGapClearedByContent) {
  const struct {
    const char *html;
    bool gapAfter;
  } cases[] = {{"x", false},       {"<br>", false},    {"<h2>", false},     {"<img>", false},
               {"<table>", false}, {"<input>", false}, {"<select>", false}, {"<textarea>", false},
               {"<hr>", false},    {"<b>", true},      {"</p>", true},      {">", true}};
  for (const auto &c : cases) {
    HtmlTokenizer t;
    t.setBuffer(c.html);
    t.ParagraphGap = true;
    t.next();
    EXPECT_EQ(t.ParagraphGap, c.gapAfter) << c.html;
  }
}

TEST(HtmlColor, NamesAndHexValues) {
  const struct {
    const char *text;
    bool ok;
    TColor color;
  } cases[] = {
      // clang-format off
      {"red", true, 0x0000FF},       {"Navy", true, 0x800000},     {"FUCHSIA", true, 0xFF00FF},
      {"#FF8000", true, 0x0080FF},   {"ff8000", true, 0x0080FF},   {"#123", true, 0x230100},
      {"12#3456", true, 0x563412},   {"", false, 0},               {"#", false, 0},
      {"reddish", false, 0},         {"#GG0000", false, 0},        {" #FF0000", false, 0},
      {"silverXXXXX", false, 0},     {"WHITE", true, 0xFFFFFF},    {"000000", true, 0},
      // clang-format on
  };
  for (const auto &c : cases) {
    // The colour starts at a preset value and is compared only on success, so whatever parseColor
    // leaves in it on failure is not pinned down.
    TColor color = 0xDEADBEEF;
    EXPECT_EQ(parseColor(c.text, color), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(color, c.color) << c.text;
    }
  }
}

}  // namespace
}  // namespace qm
