// Hit tests on a cell answer what a plain walk over its blocks in order
// answers, on pages where floats reach below their blocks, floating tables
// overlap the text beside them and tables nest.
#include <gtest/gtest.h>

#include <random>
#include <utility>

#include "CharacterQueries.h"
#include "ParsedDoc.h"
#include "html/doc/Forms.h"
#include "html/doc/InlineImage.h"
#include "html/geometry/Extent.h"

namespace qm::test {
namespace {

// The plain walks: every block in order, with a running top. The blocks
// whose painted extent holds y are asked with y relative to their top.
template <class Ask>
bool walkPainted(const TCell &cell, int y, Ask ask) {
  // Failed blocks are skipped before the running top moves, so they take no room here. A float can
  // paint below its block, so the hit test uses PaintHeight while the next block's top uses
  // BlockHeight.
  int top = 0;
  for (const auto &block : cell.blocks()) {
    if (block->Failed) continue;
    // Blocks are asked in order, and the first one whose ask answers true ends the walk. That
    // block is the answer the fast query must match.
    if (y >= top && y < addExtent(top, block->PaintHeight) && ask(*block, y - top)) return true;
    top = addExtent(top, block->BlockHeight);
  }
  return false;
}

// Finds the first block that is not failed and whose bottom lies below y. Unlike walkPainted, a
// failed block still moves the running top by its BlockHeight. For example, with heights 10 and 20
// and y = 15, the first bottom (10) does not pass, the second (30) does, so blockTop is 10 and
// number is 1. A negative y finds the first block that is not failed.
TSectionBase *walkSectionAtY(const TCell &cell, int y, int &blockTop, int &number) {
  int top = 0;
  for (size_t i = 0; i < cell.count(); ++i) {
    const int bottom = addExtent(top, cell.block(i).BlockHeight);
    if (!cell.block(i).Failed && bottom > y) {
      blockTop = top;
      number = int(i);
      return &cell.block(i);
    }
    top = bottom;
  }
  return nullptr;
}

// The block answers with y relative to its own top, and the caret is then moved back into the
// cell's rows. hit.cell is filled with this cell only when the block left it empty, so a hit
// inside a nested table keeps its inner cell. With no block at y, the answer is -1.
int walkIndexAt(TCell &cell, int x, int y, IndexHit &hit) {
  int top = 0, number = 0;
  TSectionBase *block = walkSectionAtY(cell, y, top, number);
  if (!block) return -1;
  const int index = block->IndexAt(x, y - top, hit);
  hit.caretY = addExtent(hit.caretY, top);
  if (index >= 0 && !hit.cell) hit.cell = &cell;
  return index;
}

// The first block that is not failed and places the index gives the point; later blocks are not
// asked.
bool walkIndexToPoint(const TCell &cell, int index, QPoint &point) {
  for (const auto &block : cell.blocks())
    if (!block->Failed && block->IndexToPoint(index, point)) return true;
  return false;
}

// Only blocks whose range holds the index are asked, and the end is included. A block ending at
// the index and the block starting there both qualify, and the first that answers wins. Failed
// blocks are not skipped in this walk.
bool walkCharAt(const TCell &cell, int index, char &ch, const TSectionBase *&found) {
  for (const auto &block : cell.blocks())
    if (index >= block->FirstIndex && index <= block->FirstIndex + block->CharCount && block->CharAt(index, ch, found))
      return true;
  return false;
}

// The lowest painted extent of the cell's blocks, by the running top.
int paintedBottom(const TCell &cell) {
  // The lower of the running top and the deepest painted row, so random points reach below floats
  // that hang past the last block.
  int top = 0, bottom = 0;
  for (const auto &block : cell.blocks()) {
    bottom = std::max(bottom, addExtent(top, block->PaintHeight));
    top = addExtent(top, block->BlockHeight);
  }
  return std::max(top, bottom);
}

// Depth first, each cell before the cells of its blocks, so nested tables' cells are compared too.
void collectCells(TCell &cell, std::vector<TCell *> &out) {
  out.push_back(&cell);
  for (const auto &block : cell.blocks()) block->forEachCell([&](TCell &inner) { collectCells(inner, out); });
}

std::string repeat(const std::string &s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Tallies of hits, used below to show the random points did land on links, images, indexes and
// points.
struct Counts {
  int links = 0, images = 0, indexes = 0, points = 0;
};

// Compares the cell's answers with the plain walks at random points and at
// every character index.
void compareCell(TCell &cell, int width, std::mt19937 &random, Counts &counts, const std::string &what) {
  // Both ranges run past the cell's edges so that misses are compared as well as hits.
  const int bottom = paintedBottom(cell);
  std::uniform_int_distribution<int> xs(-10, width + 40), ys(-10, bottom + 20);
  for (int n = 0; n < 400; ++n) {
    const int x = xs(random), y = ys(random);
    SCOPED_TRACE(what + " at " + std::to_string(x) + "," + std::to_string(y));
    LinkHit fast, plain;
    const bool fastLink = cell.LinkAt(x, y, fast);
    // Read before the plain walk runs, since both walks report through the same control object and
    // its click point holds the last query's values.
    const QPoint fastClick = fast.formControl ? QPoint(static_cast<TImageFormControlObj *>(fast.formControl)->XClick,
                                                       static_cast<TImageFormControlObj *>(fast.formControl)->YClick)
                                              : QPoint();
    // A mismatch here ends this cell's comparison, since the hits compared below would mean
    // nothing.
    ASSERT_EQ(fastLink, walkPainted(cell, y, [&](TSectionBase &b, int by) { return b.LinkAt(x, by, plain); }));
    EXPECT_EQ(fast.target.Url, plain.target.Url);
    EXPECT_EQ(fast.target.Target, plain.target.Target);
    EXPECT_EQ(fast.formControl, plain.formControl);
    if (plain.formControl) {
      auto *input = static_cast<TImageFormControlObj *>(plain.formControl);
      EXPECT_EQ(fastClick, QPoint(input->XClick, input->YClick));
    }
    counts.links += fastLink;

    ImageHit fastImage, plainImage;
    const bool imageFound = cell.ImageAt(x, y, fastImage);
    ASSERT_EQ(imageFound, walkPainted(cell, y, [&](TSectionBase &b, int by) { return b.ImageAt(x, by, plainImage); }));
    EXPECT_EQ(fastImage.image, plainImage.image);
    EXPECT_EQ(QPoint(fastImage.x, fastImage.y), QPoint(plainImage.x, plainImage.y));
    counts.images += imageFound;

    IndexHit fastHit, plainHit;
    const int index = cell.IndexAt(x, y, fastHit);
    ASSERT_EQ(index, walkIndexAt(cell, x, y, plainHit));
    EXPECT_EQ(fastHit.inText, plainHit.inText);
    EXPECT_EQ(fastHit.lineHeight, plainHit.lineHeight);
    EXPECT_EQ(QPoint(fastHit.caretX, fastHit.caretY), QPoint(plainHit.caretX, plainHit.caretY));
    EXPECT_EQ(fastHit.cell, plainHit.cell);
    counts.indexes += index >= 0;

    int fastTop = -1, fastNumber = -1, plainTop = -1, plainNumber = -1;
    // Both the block found and its top and number must agree.
    EXPECT_EQ(cell.SectionAtY(y, fastTop, fastNumber), walkSectionAtY(cell, y, plainTop, plainNumber));
    EXPECT_EQ(QPoint(fastTop, fastNumber), QPoint(plainTop, plainNumber));
  }
  // Every character index from two before the cell's first to two past its last, so the ends and
  // the misses outside are checked.
  CharacterCounts characters;
  compareCharacters(
      cell, cell.FirstIndex - 2, cell.FirstIndex + cell.CharCount + 2, what,
      [&](int index, QPoint &point) { return walkIndexToPoint(cell, index, point); },
      [&](int index, char &ch, const TSectionBase *&block) { return walkCharAt(cell, index, ch, block); }, characters);
  counts.points += characters.points;
}

TEST(CellHitTests, AnswerAsAPlainWalkOverTheBlocks) {
  const std::string words = "some words that wrap over the narrow page and go on further ";
  const std::string link = "<A HREF=\"to.htm\" TARGET=side>a link here</A> ";
  const struct {
    const char *name;
    std::string html;
  } pages[] = {
      {"left and right floats reaching below their paragraphs",
       repeat("<P><IMG SRC=tall.gif ALIGN=left>" + words + link + "<IMG SRC=f.gif ALIGN=right>short<BR>" + words, 30)},
      {"floats in a run of short blocks",
       "<IMG SRC=tall.gif ALIGN=right HSPACE=4>" + repeat("<P>x " + link + "<HR>", 60) + "<BR CLEAR=all>end"},
      {"floating tables beside text",
       repeat("<TABLE ALIGN=left BORDER=1><TR><TD>" + words + "<TD ROWSPAN=2>" + link + "<TR><TD>cell</TABLE>" + words +
                  "<TABLE ALIGN=right><CAPTION ALIGN=bottom>" + link + "</CAPTION><TR><TD>right</TABLE><P>" + words,
              20)},
      {"nested tables with captions and spans",
       repeat("<TABLE BORDER=2 CELLPADDING=3><CAPTION>" + link + "</CAPTION><TR><TD COLSPAN=2>" + words +
                  "<TD VALIGN=bottom><TABLE><TR><TD>" + link + "<IMG SRC=f.gif ALIGN=left>" + words +
                  "</TABLE><TR><TD>a<TD>" + repeat("<P>" + link, 20) + "<TD>c</TABLE>",
              8)},
      {"lists", repeat("<UL><LI>" + words + "<LI>" + link + "<OL TYPE=i><LI>" + words + "<LI><IMG SRC=f.gif>" + link +
                           "</OL><DL><DT>term<DD>" + words + "</DL></UL>",
                       25)},
      {"preformatted lines",
       repeat("<PRE>" + repeat("a line of preformatted text " + link + "\n", 5) + "</PRE>" + "<H2>heading</H2>", 30)},
      {"forms", repeat("<FORM ACTION=go>" + words +
                           "<INPUT NAME=a> <INPUT TYPE=checkbox NAME=c> <INPUT TYPE=image SRC=f.gif "
                           "NAME=i ALIGN=left><SELECT NAME=s><OPTION>one<OPTION>two</SELECT> " +
                           link + "<TEXTAREA NAME=t ROWS=3>text</TEXTAREA><INPUT TYPE=submit></FORM>",
                       20)},
      {"image maps and a table that fails",
       "<MAP NAME=m><AREA SHAPE=rect COORDS=\"0,0,10,10\" HREF=area.htm></MAP>" +
           repeat("<P><IMG SRC=f.gif USEMAP=#m>" + words + "<A HREF=map.htm><IMG SRC=f.gif ISMAP ALIGN=right></A>",
                  15) +
           "<TABLE><TR>" + repeat("<TD>c", 31) + "</TABLE>" + repeat("<P>" + link + words, 15)},
  };
  // A fixed seed keeps the random points the same on every run.
  std::mt19937 random(4122);
  Counts total;
  for (const auto &page : pages) {
    for (const int width : {120, 333}) {
      ParsedDoc p;
      // The pictures' sizes are known before parsing, so images lay out at these sizes.
      p.host.addPicture("f.gif", 20, 18);
      p.host.addPicture("tall.gif", 30, 140);
      p.parse(page.html);
      p.layOut(width);
      RecordingCanvas canvas;
      // The whole document is drawn once before any query, so the queries run on a document that
      // has been painted at every row.
      p.doc.DrawDocument(canvas, QRect(0, 0, width, kMaxExtent), 0, 0, width);
      std::vector<TCell *> cells;
      collectCells(p.doc, cells);
      Counts counts;
      for (TCell *cell : cells)
        compareCell(*cell, width, random, counts, std::string(page.name) + " @" + std::to_string(width));
      // Each page and width must give some index hits and some placed characters, or the
      // comparison proved little.
      EXPECT_GT(counts.indexes, 0) << page.name;
      EXPECT_GT(counts.points, 0) << page.name;
      total.links += counts.links;
      total.images += counts.images;
    }
  }
  // Links and images are counted over all pages together, since some pages hold few of them.
  EXPECT_GT(total.links, 100);
  EXPECT_GT(total.images, 20);
}

// A cell spanning every row from the first reaches down to the last: points
// far below its row still find it, and the rows beside it their own cells.
TEST(CellHitTests, TableCellsAreFoundBelowTheRowsTheySpanFrom) {
  // The spanning cell's link is put at the bottom of 300 rows, far below the row it starts in.
  std::string html = "<TABLE BORDER=1><TR><TD ROWSPAN=300 VALIGN=bottom><A HREF=span.htm>spanning link</A>";
  for (int row = 0; row < 300; ++row)
    html += (row ? "<TR>" : "") + std::string("<TD><A HREF=r") + std::to_string(row) + ".htm>row " +
            std::to_string(row) + "</A>";
  ParsedDoc p(html + "</TABLE>");
  p.layOut(400);
  RecordingCanvas canvas;
  p.doc.DrawDocument(canvas, QRect(0, 0, 400, kMaxExtent), 0, 0, 400);
  int checked = 0, spanning = 0;
  // For every character that is not a space, the link under its point must be the one its own font
  // run carries, and the index there must be the character itself.
  for (int i = 0; i < p.doc.CharCount; ++i) {
    char ch = 0;
    const TSectionBase *block = nullptr;
    if (!p.doc.CharAt(i, ch, block) || ch == ' ') continue;
    const auto &section = dynamic_cast<const TSection &>(*block);
    int run = 0;
    // The run is found by the character's offset within its section.
    const std::string url = section.Fonts.getFontObjAt(i - section.FirstIndex, run)->UrlTarget().Url;
    QPoint at;
    ASSERT_TRUE(p.doc.IndexToPoint(i, at)) << i;
    LinkHit link;
    // One pixel in from the character's corner, so the point lies inside it and not on its edge.
    ASSERT_TRUE(p.doc.LinkAt(at.x() + 1, at.y() + 1, link)) << url << " '" << ch << "'";
    EXPECT_EQ(link.target.Url, url);
    IndexHit hit;
    EXPECT_EQ(p.doc.IndexAt(at.x() + 1, at.y() + 1, hit), i) << url << " '" << ch << "'";
    spanning += url == "span.htm";
    ++checked;
  }
  // The spanning link holds 12 characters that are not spaces: 8 in its first word and 4 in its
  // second.
  EXPECT_EQ(spanning, 12);
  EXPECT_GT(checked, 1500);
}

// A block of ten characters and ten pixels that counts the character
// queries it is asked.
struct CountingBlock : TSectionBase {
  using TSectionBase::TSectionBase;
  // Mutable, because the const queries must be able to count themselves.
  mutable int asked = 0;
  void dump(DumpWriter &, int) const override {}
  // Each block is 10 rows high and holds 10 characters, and moves the document's index past them.
  // Block i therefore holds indexes 10i to 10i+9.
  int LayOut(int, int &index, int &maxWidth, IndentManagerBasic &floats) override {
    BlockHeight = 10;
    CharCount = 10;
    TSectionBase::LayOut(0, index, maxWidth, floats);
    index += CharCount;
    return BlockHeight;
  }
  bool IndexToPoint(int index, QPoint &point) const override {
    ++asked;
    // The end is excluded here, so of the two blocks meeting at an index only the one starting
    // there answers.
    if (index < FirstIndex || index >= FirstIndex + CharCount) return false;
    // The point tells the offset in x and the block's first index in y, so a test can see which
    // block placed it.
    point = QPoint(index - FirstIndex, FirstIndex);
    return true;
  }
  bool CharAt(int index, char &ch, const TSectionBase *&block) const override {
    ++asked;
    if (index < FirstIndex || index >= FirstIndex + CharCount) return false;
    ch = 'a';
    block = this;
    return true;
  }
};

TEST(CellHitTests, CharacterQueriesAskOnlyTheBlocksHoldingTheIndex) {
  TestDoc t;
  std::vector<const CountingBlock *> blocks;
  // 2000 blocks of 10 characters give indexes 0 to 19999.
  for (int i = 0; i < 2000; ++i) {
    auto block = std::make_unique<CountingBlock>(&t.doc);
    blocks.push_back(block.get());
    t.doc.AddBlock(std::move(block));
  }
  t.layOut(200);
  const auto asked = [&] {
    int sum = 0;
    // Each count is reset while it is summed, so every check counts only the query just made.
    for (const CountingBlock *b : blocks) sum += std::exchange(b->asked, 0);
    return sum;
  };
  // For example, 12345 falls in block 1234, whose point is (5, 12340). Indexes 9 and 10 sit where
  // one block ends and the next begins.
  for (const int index : {0, 9, 10, 12345, 19990, 19999}) {
    const CountingBlock &holder = *blocks[size_t(index / 10)];
    QPoint point;
    ASSERT_TRUE(t.doc.IndexToPoint(index, point)) << index;
    EXPECT_EQ(point, QPoint(index % 10, holder.FirstIndex));
    // At most the block ending at the index and the one starting there.
    EXPECT_LE(asked(), 2) << index;
    char ch = 0;
    const TSectionBase *found = nullptr;
    ASSERT_TRUE(t.doc.CharAt(index, ch, found)) << index;
    EXPECT_EQ(found, &holder);
    EXPECT_LE(asked(), 2) << index;
  }
  QPoint point;
  // Index 20000 is one past the last and -1 is before the first. Together the two misses may ask
  // at most one block.
  EXPECT_FALSE(t.doc.IndexToPoint(20000, point));
  EXPECT_FALSE(t.doc.IndexToPoint(-1, point));
  EXPECT_LE(asked(), 1);
}

}  // namespace
}  // namespace qm::test
