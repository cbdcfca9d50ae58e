#include <gtest/gtest.h>

#include "ParsedDoc.h"
#include "ViewerTestDoc.h"
#include "html/doc/Table.h"

namespace qm::test {
namespace {

struct Line {
  int first, chars, indent;
  friend bool operator==(const Line &, const Line &) = default;
};

std::vector<Line> linesOf(const TSection &s) {
  std::vector<Line> out;
  for (const LineRec &l : s.Lines) out.push_back({l.FirstChar, l.CharsOnLine, l.Indent});
  return out;
}

std::string show(const std::vector<Line> &lines) {
  std::string s;
  for (const Line &l : lines)
    s += "(" + std::to_string(l.first) + "," + std::to_string(l.chars) + "," + std::to_string(l.indent) + ")";
  return s;
}

// Advance 6, blank 3 at the default size; an image character in a case's
// text stands for an image 33 wide.
TEST(SectionLayout, BreaksLinesAtBlanks) {
  const struct {
    const char *text;
    int width;
    uint8_t align;
    std::vector<Line> lines;
  } cases[] = {
      // The blank at the fitted end extends the line.
      {"aaaa bbbb cccc", 30, al::Left, {{0, 5, 0}, {5, 5, 0}, {10, 4, 0}}},
      // Back to the last blank.
      {"aaaa bbbb cccc", 60, al::Left, {{0, 10, 0}, {10, 4, 0}}},
      {"aaaa bbbb cccc", 200, al::Left, {{0, 14, 0}}},
      // A word stays only when the blank after it fits too.
      {"aaaa bbbb cccc", 51, al::Left, {{0, 5, 0}, {5, 9, 0}}},
      {"aaaa bbbb cccc", 54, al::Left, {{0, 10, 0}, {10, 4, 0}}},
      // A word too long for the line stands alone with its trailing blank.
      {"a verylongwordhere b", 30, al::Left, {{0, 2, 0}, {2, 17, 0}, {19, 1, 0}}},
      {"verylongwordhere", 30, al::Left, {{0, 16, 0}}},
      // Centred on the width without trailing blanks; right ends 1 short.
      {"ab  ", 100, al::Centre, {{0, 4, (100 - 12) / 2}}},
      {"ab", 100, al::Right, {{0, 2, 100 - 12 - 1}}},
      {"aaaa bbbb", 30, al::Right, {{0, 5, 30 - 24 - 1}, {5, 4, 30 - 24 - 1}}},
      // Nothing fits: one character per line at least.
      {"ab", 3, al::Left, {{0, 2, 0}}},
      // "aaaa " is 27 wide, the image ends at 60: an image that reaches the
      // width exactly still fits, and the line ends after it; one pixel less
      // and it starts the next line.
      {"aaaa \x04 b", 60, al::Left, {{0, 6, 0}, {6, 2, 0}}},
      {"aaaa \x04 b", 59, al::Left, {{0, 5, 0}, {5, 3, 0}}},
  };
  for (const auto &c : cases) {
    TestDoc t;
    const std::string_view text = c.text;
    size_t image = text.find(TSection::kImageChar);
    TSection &s = t.section(std::string(text.substr(0, image)), c.align);
    while (image != std::string_view::npos) {
      s.AddImage(t.attrs({{WidthSy, 33, "33"}, {HeightSy, 10, "10"}}), &t.doc);
      const size_t next = text.find(TSection::kImageChar, image + 1);
      s.AddText(std::string(text.substr(image + 1, next - image - 1)));
      image = next;
    }
    t.layOut(c.width);
    EXPECT_EQ(show(linesOf(s)), show(c.lines)) << c.text << " at " << c.width;
  }
}

TEST(SectionLayout, AddTextKeepsOneBlankBetweenPieces) {
  const struct {
    std::vector<std::string> pieces;
    std::string text;
  } cases[] = {
      {{"a ", " b"}, "a b"},
      {{" a"}, "a"},
      {{"a", " b"}, "a b"},
      {{"a", "", "b"}, "ab"},
  };
  for (const auto &c : cases) {
    TestDoc t;
    TSection &s = t.section("");
    for (const std::string &p : c.pieces) s.AddText(p);
    EXPECT_EQ(s.Text, c.text);
  }
}

// A leading blank goes at the start of a section, after a blank, and after
// the floating images a section starts with; anything else before it keeps
// it, and so does everything after that.
TEST(SectionLayout, ALeadingBlankGoesOnlyWhereNoTextStandsBeforeIt) {
  const struct {
    const char *html;
    std::vector<std::string> outline;
  } cases[] = {
      {" a", {"S0L'a'"}},
      {"a  <B> b</B>", {"S0L'a b'"}},
      // clang-format off
      {"<IMG SRC=f.gif ALIGN=left> <IMG SRC=f.gif ALIGN=right> a", {"S0L'{img}{img}a'"}},
      {"<IMG SRC=f.gif> a", {"S0L'{img} a'"}},
      {"<IMG SRC=f.gif ALIGN=left> <IMG SRC=f.gif> a <IMG SRC=f.gif ALIGN=left> b", {"S0L'{img}{img} a {img} b'"}},
      {"<IMG SRC=f.gif ALIGN=left>a<IMG SRC=f.gif ALIGN=left> b", {"S0L'{img}a{img} b'"}},
      {"<FORM><INPUT NAME=q> a</FORM>", {"S0L'{ctl} a'"}},
      {"<FORM><IMG SRC=f.gif ALIGN=left><INPUT NAME=q> a</FORM>", {"S0L'{img}{ctl} a'"}},
      // A hidden input stands for no character.
      {"<FORM><IMG SRC=f.gif ALIGN=left><INPUT TYPE=hidden NAME=h> a</FORM>", {"S0L'{img}a'"}},
      {"<IMG SRC=f.gif ALIGN=left> a<BR> <IMG SRC=f.gif ALIGN=left> b<BR> c", {"S0L'{img}a'", "S0L'{img}b'", "S0L'c'"}},
      {"a <IMG SRC=f.gif ALIGN=left><BR> <IMG SRC=f.gif> b", {"S0L'a {img}'", "S0L'{img} b'"}},
      // clang-format on
  };
  for (const auto &c : cases) {
    ParsedDoc p(c.html);
    EXPECT_EQ(joinLines(outline(p.doc)), joinLines(c.outline)) << c.html;
  }
}

TEST(SectionLayout, TextBeyondTheLimitIsDropped) {
  TestDoc t;
  TSection &s = t.section(std::string(20001, 'x'));
  EXPECT_EQ(s.CharCount, 20001);  // the crossing piece is taken whole
  s.AddText("more");
  EXPECT_EQ(s.CharCount, 20001);
  EXPECT_EQ(s.AddImage(t.attrs({{SrcSy, 0, "a.gif"}}), &t.doc), nullptr);
  EXPECT_EQ(s.Images.count(), 0u);
}

TEST(SectionLayout, LineHeightsComeFromTheRunsTouched) {
  TestDoc t;
  TSection &s = t.section("aaaa ");
  TMyFont big;
  big.assign(t.font);
  big.setNominalSize(t.doc.Defaults, 24);
  s.ChangeFont(big, {});
  s.AddText("bb");
  t.layOut(30);  // "aaaa " | "bb"
  ASSERT_EQ(s.Lines.size(), 2u);
  EXPECT_EQ(s.Lines[0].TextHeight, 14);
  EXPECT_EQ(s.Lines[0].Descent, 3);
  EXPECT_EQ(s.Lines[1].TextHeight, 27);
  EXPECT_EQ(s.Lines[1].Descent, 6);
  EXPECT_EQ(s.BlockHeight, 41);
}

TEST(SectionLayout, CellHeightIsTheSumOfItsBlocksOrTheLowestFloat) {
  TestDoc t;
  t.section("one");
  t.doc.AddBlock(std::make_unique<TParagraphSpace>(&t.doc));
  t.section("two three");
  int maxWidth = 0;
  EXPECT_EQ(t.doc.LayOutDocument(5, 200, maxWidth), 14 + 14 + 14);
  EXPECT_EQ(t.doc.FirstIndex, 0);
  EXPECT_EQ(t.doc.CharCount, 3 + 9);
  EXPECT_EQ(t.doc.block(2).FirstIndex, 3);
  EXPECT_EQ(t.doc.block(2).BlockTop, 5 + 28);
  EXPECT_EQ(t.doc.SectionTop(2), 28);
  EXPECT_EQ(t.doc.SectionTop(99), 28);  // capped at the last block
  EXPECT_EQ(t.doc.SectionTop(0), 0);

  // A float reaching below the last block lengthens the cell.
  TestDoc f;
  f.host.addPicture("tall.gif", 20, 100);
  TSection &s = f.section("");
  s.AddImage(f.attrs({{SrcSy, 0, "tall.gif"}, {AlignSy, 0, "left"}}), &f.doc);
  s.AddText("x");
  EXPECT_EQ(f.layOut(200), 100);
  EXPECT_EQ(s.BlockHeight, 14);
  EXPECT_EQ(s.PaintHeight, 100);
}

TEST(SectionLayout, FloatsPlacedAtTheLineStartOrAfterTheLine) {
  // First on the line: placed at once, the text starts beside it.
  TestDoc t;
  t.host.addPicture("f.gif", 20, 30);
  TSection &s = t.section("");
  s.AddImage(t.attrs({{SrcSy, 0, "f.gif"}, {AlignSy, 0, "LEFT"}}), &t.doc);
  s.AddText(" text text");
  EXPECT_EQ(s.Text, "\4text text");
  t.layOut(100);
  ASSERT_EQ(s.Lines.size(), 1u);
  EXPECT_EQ(s.Lines[0].Indent, 20 + 5);
  EXPECT_EQ(s.Lines[0].PaintHeight, 30);

  // Met mid-line: placed below the line, the next line beside it.
  TestDoc m;
  m.host.addPicture("f.gif", 20, 30);
  TSection &s2 = m.section("aaaa ");
  s2.AddImage(m.attrs({{SrcSy, 0, "f.gif"}, {AlignSy, 0, "left"}}), &m.doc);
  s2.AddText("bbbb cccc dddd");
  m.layOut(60);
  ASSERT_GE(s2.Lines.size(), 2u);
  EXPECT_EQ(s2.Lines[0].Indent, 0);
  EXPECT_EQ(s2.Lines[1].Indent, 25);
  EXPECT_EQ(s2.Lines[0].PaintHeight, 30 + 14);
}

// CLEAR=left or right clears that side; any other value, "none" and an
// empty one too, clears both; a break without CLEAR clears nothing.
TEST(SectionLayout, LineBreakClearsTheSideItNamesOrBoth) {
  const struct {
    const char *clear;  // null: no CLEAR attribute
    int secondTop;
  } cases[] = {
      {nullptr, 14}, {"none", 100}, {"all", 100}, {"left", 100}, {"right", 14}, {"both", 100}, {"", 100}, {"NONE", 100},
  };
  for (const auto &c : cases) {
    TestDoc t;
    t.host.addPicture("f.gif", 20, 100);
    TSection &first = t.section("");
    first.AddImage(t.attrs({{SrcSy, 0, "f.gif"}, {AlignSy, 0, "left"}}), &t.doc);
    first.AddText("a");
    TSection &second = t.section("b");
    TAttributeList br;
    if (c.clear) br.add({ClearSy, 0, c.clear});
    second.SetClear(br);
    t.layOut(200);
    ASSERT_FALSE(second.Lines.empty());
    int textTop = second.BlockTop;
    for (const LineRec &l : second.Lines)
      if (l.CharsOnLine == 0) textTop += l.TextHeight;
    EXPECT_EQ(textTop, c.secondTop) << (c.clear ? c.clear : "(none)");
    EXPECT_EQ(second.Lines.back().Indent, c.secondTop == 14 ? 25 : 0) << (c.clear ? c.clear : "(none)");
  }
}

TEST(SectionLayout, ASectionOfOneImageIsAsHighAsTheImage) {
  TestDoc t;
  t.host.addPicture("i.gif", 40, 50);
  TSection &s = t.section("");
  s.AddImage(t.attrs({{SrcSy, 0, "i.gif"}}), &t.doc);
  t.layOut(200);
  ASSERT_EQ(s.Lines.size(), 1u);
  EXPECT_EQ(s.Lines[0].TextHeight, 0);
  EXPECT_EQ(s.BlockHeight, 50);
}

TEST(SectionLayout, AFailingBlockIsReportedAfterLayoutAndKept) {
  struct Failing : TSectionBase {
    using TSectionBase::TSectionBase;
    void dump(DumpWriter &, int) const override {}
    int LayOut(int, int &, int &, IndentManagerBasic &) override {
      throw EProcessError(QStringLiteral("Table has too many Columns"));
    }
  };
  TestDoc t;
  t.section("before");
  auto failing = std::make_unique<Failing>(&t.doc);
  TSectionBase *kept = failing.get();
  t.doc.AddBlock(std::move(failing));
  t.section("after");
  EXPECT_EQ(t.layOut(200), 28);
  ASSERT_EQ(t.host.errors.size(), 1u);
  EXPECT_EQ(t.host.errors[0], QStringLiteral("Table has too many Columns"));
  EXPECT_TRUE(kept->Failed);
  EXPECT_EQ(&t.doc.block(1), kept);
  // Laid out again, it stays quiet.
  t.layOut(100);
  EXPECT_EQ(t.host.errors.size(), 1u);
}

}  // namespace
}  // namespace qm::test
