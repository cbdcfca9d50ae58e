// A table's character queries answer what a plain walk over its caption and
// cells in reading order answers, at every character index of tables with
// spans, captions, empty cells, nested tables and a failed table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CharacterQueries.h"
#include "ParsedDoc.h"
#include "html/geometry/Extent.h"

namespace qm::test {
namespace {

// A column of -1 stands for the caption, whose content starts at the table's X. A cell's content
// starts past the grid's left edge, its column's left, the spacing and the padding, summed in 64
// bits and passed through addExtent.
int plainContentLeft(const ThtmlTable &table, int column) {
  return column < 0 ? table.X
                    : addExtent(table.GridX, int64_t(table.columnLeft(column)) + table.CellSpacing + table.CellPadding);
}

// Walks the content in reading order: a top caption, then each row's cells, then a bottom caption.
// The first cell that places the index wins, and its x is moved from cell space to the document by
// the content's left edge.
bool plainIndexToPoint(const ThtmlTable &table, int index, QPoint &point) {
  if (table.Failed) return false;
  auto inCell = [&](const TCell &cell, int column) {
    if (!cell.IndexToPoint(index, point)) return false;
    point.rx() = addExtent(point.x(), plainContentLeft(table, column));
    return true;
  };
  if (table.CaptionOnTop && inCell(*table.CaptionCell->Content, -1)) return true;
  for (const auto &row : table.Rows)
    for (size_t i = 0; i < row->Cells.size(); ++i)
      if (!row->Cells[i]->isFiller() && int(i) < table.ColumnCount && inCell(*row->Cells[i]->Content, int(i)))
        return true;
  return !table.CaptionOnTop && inCell(*table.CaptionCell->Content, -1);
}

// A failed table, or an index outside FirstIndex up to FirstIndex + CharCount, answers false
// before any cell is asked. Unlike the point walk, the caption is asked first wherever it sits.
bool plainCharAt(const ThtmlTable &table, int index, char &ch, const TSectionBase *&block) {
  if (table.Failed || index < table.FirstIndex || index >= table.FirstIndex + table.CharCount) return false;
  if (table.CaptionCell->Content->CharAt(index, ch, block)) return true;
  for (const auto &row : table.Rows)
    for (const auto &cell : row->Cells)
      if (!cell->isFiller() && cell->Content->CharAt(index, ch, block)) return true;
  return false;
}

// Depth first: each table comes before the tables inside its caption and cells, and those come
// before the next table at its own level.
void collectTables(const TCell &cell, std::vector<const ThtmlTable *> &out) {
  for (const auto &block : cell.blocks()) {
    auto *table = dynamic_cast<const ThtmlTable *>(block.get());
    if (!table) continue;
    out.push_back(table);
    auto visit = [&](const TCell &inner) { collectTables(inner, out); };
    visit(*table->CaptionCell->Content);
    for (const auto &row : table->Rows)
      for (const auto &c : row->Cells) visit(*c->Content);
  }
}

// The range runs 2 past each end of the table's characters, so the indices just outside it are
// compared as well.
void compareTable(const ThtmlTable &table, CharacterCounts &counts, const std::string &what) {
  compareCharacters(
      table, table.FirstIndex - 2, table.FirstIndex + table.CharCount + 2, what,
      [&](int index, QPoint &point) { return plainIndexToPoint(table, index, point); },
      [&](int index, char &ch, const TSectionBase *&block) { return plainCharAt(table, index, ch, block); }, counts);
}

// Each level adds one table holding a caption, a cell beside it, a cell with the next level, and a
// footer spanning both columns. nested(4) holds 4 tables, so two nested(2) and one nested(1)
// inside an outer table make 2 + 2 + 1 + 1 = 6.
std::string nested(int depth) {
  if (depth == 0) return "innermost words";
  const std::string d = std::to_string(depth);
  return "<TABLE BORDER=1><CAPTION>level " + d + "</CAPTION><TR><TD>beside " + d + "<TD>" + nested(depth - 1) +
         "<TR><TD COLSPAN=2>foot " + d + "</TABLE>";
}

// One row of the given number of cells; kMaxColumns + 1 of them fails the table.
std::string wideRow(int columns) {
  std::string html = "<TABLE><TR>";
  for (int i = 0; i < columns; ++i) html += "<TD>c" + std::to_string(i);
  return html + "</TABLE>";
}

TEST(TableCharacters, AnswerAsAPlainWalkOverTheCells) {
  struct Page {
    const char *name;
    std::string html;
    int tables;  // how many the page holds, nested ones included
    bool failed;
  };
  const Page pages[] = {
      {"spans",
       "<TABLE BORDER=1><TR><TD ROWSPAN=3>down three<TD COLSPAN=2>across two<TR><TD>b1<TD>b2<TR><TD COLSPAN=3>"
       "wider than the rest<TR><TD>d0<TD ROWSPAN=5>past the end</TABLE>",
       1, false},
      {"captions",
       "<TABLE><CAPTION>on top</CAPTION><TR><TD>one<TD>two</TABLE><P>between"
       "<TABLE><CAPTION ALIGN=bottom>at the bottom</CAPTION><TR><TD>three<TD>four<TR><TD>five</TABLE>",
       2, false},
      {"empty cells", "<TABLE BORDER=1><TR><TD><TD>x<TD><TR><TD><TD><TD>last<TR><TD></TABLE>after", 1, false},
      {"nested", "before" + nested(4) + "<P>after", 4, false},
      {"nested side by side",
       "<TABLE><TR><TD>" + nested(2) + "<TD>" + nested(2) + "<TR><TD COLSPAN=2>" + nested(1) + "</TABLE>", 6, false},
      {"failed", "<P>before" + wideRow(ThtmlTable::kMaxColumns + 1) + "<P>after" + wideRow(3), 2, true},
  };
  for (const Page &page : pages)
    for (const int width : {120, 640}) {
      ParsedDoc p(page.html);
      p.layOut(width);
      std::vector<const ThtmlTable *> tables;
      collectTables(p.doc, tables);
      ASSERT_EQ(int(tables.size()), page.tables) << page.name;
      CharacterCounts counts;
      bool sawFailed = false;
      for (const ThtmlTable *table : tables) {
        compareTable(*table, counts, std::string(page.name) + " @" + std::to_string(width));
        sawFailed = sawFailed || table->Failed;
      }
      EXPECT_EQ(sawFailed, page.failed) << page.name;
      // compareCharacters fills counts, and each page must give both counts above zero.
      EXPECT_GT(counts.points, 0) << page.name;
      EXPECT_GT(counts.chars, 0) << page.name;
    }
}

}  // namespace
}  // namespace qm::test
