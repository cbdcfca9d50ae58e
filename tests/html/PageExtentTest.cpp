#include <gtest/gtest.h>

#include <string>

#include "ParsedDoc.h"
#include "html/geometry/Extent.h"

namespace qm::test {
namespace {

std::string repeated(const std::string &unit, int n) {
  std::string s;
  s.reserve(unit.size() * size_t(n));
  for (int i = 0; i < n; ++i) s += unit;
  return s;
}

// 22,000 things of 100,000 pixels add up past INT_MAX. Layout stops at
// the extent; every block top stays within it and never goes back; what
// lies at the extent is not drawn, and hit tests answer up to it and find
// nothing below it.
TEST(PageExtent, TallPagesStopAtTheExtent) {
  const struct {
    const char *name;
    std::string html;
    int far;  // a character some 440,000,000 down
  } cases[] = {
      {"tables", repeated("<table cellspacing=0 cellpadding=0><tr><td height=100000>x</table>", 22000), 4400},
      {"images", repeated("<img src=a.gif width=5 height=100000><br>", 22000), 4400},
      {"rows", repeated("<table><tr><td height=100000>x" + repeated("<tr><td height=100000>x", 5500) + "</table>", 4),
       4400},
  };
  for (const auto &c : cases) {
    ParsedDoc p(c.html + "<p>end");
    const int height = p.layOut(300);
    EXPECT_EQ(height, kMaxExtent) << c.name;
    int previous = 0;
    for (const auto &block : p.doc.blocks()) {
      ASSERT_GE(block->BlockTop, previous) << c.name;
      ASSERT_LE(block->BlockTop, kMaxExtent) << c.name;
      previous = block->BlockTop;
    }
    // The last screen, 50 above the extent: the thousands of blocks laid
    // out at the extent, the closing text among them, are not drawn.
    p.doc.SetYOffset(kMaxExtent - 50);
    RecordingCanvas canvas;
    p.doc.DrawDocument(canvas, QRect(0, 0, 300, 100), 0, 0, 300);
    EXPECT_EQ(canvas.only("text"), std::vector<std::string>{}) << c.name;
    const int last = p.doc.CharCount - 1;
    QPoint point;
    ASSERT_TRUE(p.doc.IndexToPoint(last, point)) << c.name;
    EXPECT_EQ(point.y(), kMaxExtent) << c.name;
    // A place far down, still above the extent, is found where it lies.
    ASSERT_TRUE(p.doc.IndexToPoint(c.far, point)) << c.name;
    EXPECT_GT(point.y(), 400000000) << c.name;
    // Hit tests answer for what was painted last: the screen around it.
    p.doc.SetYOffset(point.y() - 50);
    canvas.log.clear();
    p.doc.DrawDocument(canvas, QRect(0, 0, 300, 100), 0, 0, 300);
    EXPECT_FALSE(canvas.log.empty()) << c.name;
    IndexHit hit;
    const int found = p.doc.IndexAt(point.x() + 1, point.y() + 1, hit);
    QPoint again;
    ASSERT_TRUE(p.doc.IndexToPoint(found, again)) << c.name;
    EXPECT_EQ(again, point) << c.name;
    EXPECT_EQ(hit.caretY, point.y()) << c.name;
    EXPECT_EQ(p.doc.IndexAt(1, kMaxExtent, hit), -1) << c.name;
  }
}

// A list far down a tall page is indented as at its top: 101 tables put
// it past ten million pixels, 6,000 past the extent.
TEST(PageExtent, ListsFarDownAreIndented) {
  const std::string list = "<ul><li>item<ul><li>inner</ul></ul>after";
  for (const int tables : {0, 101, 6000}) {
    ParsedDoc p(repeated("<table><tr><td height=100000>x</table>", tables) + list);
    p.layOut(300);
    const std::vector<const TSection *> sections = sectionsOf(p.doc);
    ASSERT_GE(sections.size(), size_t(3)) << tables;
    const TSection &item = *sections[sections.size() - 3], &inner = *sections[sections.size() - 2],
                   &after = *sections.back();
    ASSERT_EQ(item.Text, "item");
    EXPECT_EQ(item.Lines.at(0).Indent, TSection::kListStep) << tables;
    EXPECT_EQ(inner.Lines.at(0).Indent, 2 * TSection::kListStep) << tables;
    EXPECT_EQ(after.Lines.at(0).Indent, 0) << tables;
  }
}

// As wide: a line of 22,000 images 100,000 wide wants a width up to the
// extent, and no word in it is wider than one image.
TEST(PageExtent, WideSectionsStopAtTheExtent) {
  ParsedDoc p(repeated("<img src=a.gif width=100000 height=1>", 22000) + "end");
  const std::vector<const TSection *> sections = sectionsOf(p.doc);
  ASSERT_EQ(sections.size(), size_t(1));
  int min = 0, max = 0;
  const_cast<TSection *>(sections[0])->MinMaxWidths(min, max);
  EXPECT_EQ(min, 100000);
  EXPECT_EQ(max, kMaxExtent);
  EXPECT_EQ(sections[0]->TextWidth(0, sections[0]->CharCount, false), kMaxExtent);
}

}  // namespace
}  // namespace qm::test
