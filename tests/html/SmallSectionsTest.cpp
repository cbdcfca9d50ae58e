/*
 * Checks the blocks that hold no running text: the heights of paragraph spaces, heading spaces and
 * rules as the default size changes, how rule attributes are bounded when parsed, the one line an
 * empty preformatted block takes, and how a list item grows to cover a float inside it. Blocks are
 * either added straight to a TestDoc or parsed from markup through ParsedDoc, and are laid out
 * before their heights are read.
 */
#include <gtest/gtest.h>

#include "ParsedDoc.h"

namespace qm::test {
namespace {

TEST(SmallSections, FixedHeightsFollowTheDefaultSize) {
  TestDoc t;
  // The reference is taken before the unique_ptr is moved into the document, since b is empty
  // afterwards; the block itself does not move, so the reference stays good.
  auto add = [&](std::unique_ptr<TSectionBase> b) -> TSectionBase & {
    TSectionBase &ref = *b;
    t.doc.AddBlock(std::move(b));
    return ref;
  };
  TSectionBase &p = add(std::make_unique<TParagraphSpace>(&t.doc));
  TSectionBase &h1 = add(std::make_unique<THeadingSpace>(&t.doc, 1));
  TSectionBase &h6 = add(std::make_unique<THeadingSpace>(&t.doc, 6));
  TSectionBase &h0 = add(std::make_unique<THeadingSpace>(&t.doc, 0));
  TSectionBase &hr = add(std::make_unique<THorzLine>(&t.doc, TAttributeList()));
  // SIZE=5 makes the rule 3 taller than the plain one at every default size: 23 against 20, 20
  // against 17, 43 against 40.
  TSectionBase &hr5 = add(std::make_unique<THorzLine>(&t.doc, t.attrs({{SizeSy, 5, "5"}})));
  const struct {
    int size;
    int p, h1, h6, h0, hr, hr5;
  } cases[] = {
      {12, 14, 16, 4, 8, 20, 23},
      {10, 12, 13, 3, 7, 17, 20},  // 11.67, 13.3, 3.3, 6.67, 16.67 rounded
      {24, 28, 32, 8, 16, 40, 43},
  };
  for (const auto &c : cases) {
    // The same blocks are laid out again after each change of size, so each height must follow the
    // current default size, not one kept from the pass before.
    t.doc.SetDefaults("Times New Roman", "Courier New", 0xFFFFFF, 0xFF0000, 0, c.size);
    t.layOut(200);
    EXPECT_EQ(p.BlockHeight, c.p) << c.size;
    EXPECT_EQ(h1.BlockHeight, c.h1) << c.size;
    EXPECT_EQ(h6.BlockHeight, c.h6) << c.size;
    EXPECT_EQ(h0.BlockHeight, c.h0) << c.size;
    EXPECT_EQ(hr.BlockHeight, c.hr) << c.size;
    EXPECT_EQ(hr5.BlockHeight, c.hr5) << c.size;
  }
}

// A Width of -1 means no width was taken. SIZE=40 keeps the thickness 2, WIDTH=0 and WIDTH=150%
// both give -1 (the latter still sets Percent), a huge WIDTH is cut to 100000, and an unreadable
// COLOR leaves HasColour false.
TEST(SmallSections, RuleAttributes) {
  const struct {
    const char *html;
    int thickness, width;
    bool percent;
    uint8_t align;
    bool noShade, colour;
  } cases[] = {
      {"<HR>", 2, -1, false, al::Centre, false, false},
      {"<HR SIZE=40>", 2, -1, false, al::Centre, false, false},
      {"<HR SIZE=20 WIDTH=50%>", 20, 50, true, al::Centre, false, false},
      {"<HR WIDTH=150%>", 2, -1, true, al::Centre, false, false},
      {"<HR WIDTH=300 ALIGN=LEFT>", 2, 300, false, al::Left, false, false},
      {"<HR WIDTH=0 ALIGN=right NOSHADE>", 2, -1, false, al::Right, true, false},
      {"<HR WIDTH=99999999 COLOR=#00FF00>", 2, 100000, false, al::Centre, false, true},
      {"<HR COLOR=nonsense>", 2, -1, false, al::Centre, false, false},
  };
  for (const auto &c : cases) {
    ParsedDoc p(c.html);
    const THorzLine *rule = nullptr;
    // The loop keeps the last THorzLine among the parsed blocks and passes over every other kind
    // of block.
    for (const auto &b : p.doc.blocks())
      if (auto *r = dynamic_cast<const THorzLine *>(b.get())) rule = r;
    ASSERT_TRUE(rule) << c.html;
    EXPECT_EQ(rule->Thickness, c.thickness) << c.html;
    EXPECT_EQ(rule->Width, c.width) << c.html;
    EXPECT_EQ(rule->Percent, c.percent) << c.html;
    EXPECT_EQ(rule->Align, c.align) << c.html;
    EXPECT_EQ(rule->NoShade, c.noShade) << c.html;
    EXPECT_EQ(rule->HasColour, c.colour) << c.html;
  }
}

TEST(SmallSections, AnEmptyPreformattedBlockTakesOneLine) {
  ParsedDoc p("<PRE></PRE>");
  p.layOut(200);
  const auto s = sectionsOf(p.doc);
  ASSERT_EQ(s.size(), 1u);
  // The empty block is given one blank, so its height is the line height that fixedMeasure gives
  // for size 10.
  EXPECT_EQ(s[0]->Text, " ");
  EXPECT_EQ(s[0]->BlockHeight, fixedMeasure(10).metrics.lineHeight);
}

TEST(SmallSections, ListItemsReachBelowTheirNestedFloats) {
  ParsedDoc p;
  p.host.addPicture("f.gif", 20, 60);
  p.parse("<UL><LI><IMG SRC=f.gif ALIGN=left>beside</UL>after");
  p.layOut(300);
  const auto s = sectionsOf(p.doc);
  ASSERT_EQ(s.size(), 2u);
  // The item grows to the float's bottom plus one, so "after" starts clear.
  EXPECT_EQ(s[0]->BlockHeight, 61);
  // "after" is not indented, so the float no longer stands beside it.
  EXPECT_EQ(s[1]->Lines.at(0).Indent, 0);
}

}  // namespace
}  // namespace qm::test
