#include <gtest/gtest.h>

#include <QFile>
#include <functional>
#include <random>
#include <span>

#include "ParsedDoc.h"
#include "html/doc/DocumentDump.h"
#include "html/images/ViewerGIF.h"

namespace qm::test {
namespace {

// The tables of a cell, nested ones after their parents.
void tablesOf(const TCell &cell, std::vector<ThtmlTable *> &out) {
  for (const auto &b : cell.blocks())
    if (auto *t = dynamic_cast<ThtmlTable *>(b.get())) {
      out.push_back(t);
      t->forEachCell([&](TCell &inner) { tablesOf(inner, out); });
    }
}

std::vector<ThtmlTable *> tablesOf(const TCell &cell) {
  std::vector<ThtmlTable *> out;
  tablesOf(cell, out);
  return out;
}

// A page laid out at a width over the fixed metrics (advance 6, blank 3,
// line height 14); pad is 2 x padding 1 + spacing 2 = 4 by default.
struct Page : ParsedDoc {
  Page(const std::string &html, int width) : ParsedDoc(html) { height = layOut(width); }
  ThtmlTable &table(size_t i = 0) { return *tablesOf(doc).at(i); }
  TCellObj &cell(size_t row, size_t column, size_t t = 0) { return *table(t).Rows.at(row)->Cells.at(column); }
  // The first text section of a cell.
  TSection &text(TCellObj &c) {
    for (const auto &b : c.Content->blocks())
      if (auto *s = dynamic_cast<TSection *>(b.get()); s && s->CharCount > 0) return *s;
    throw std::runtime_error("no text in the cell");
  }
  int height = 0;
};

std::string show(const std::vector<int> &v) {
  std::string s;
  for (const int x : v) s += (s.empty() ? "" : " ") + std::to_string(x);
  return s;
}

TEST(TableLayout, ColumnWidthsAndPlacement) {
  const struct {
    const char *name;
    const char *html;
    int width;
    std::vector<int> widths;
    int gridWidth, x;
  } cases[] = {
      // "aaaa": 24 + 4 both ways; "bb bb bb": widest word 12, whole 42.
      {"all at Max", "<table><tr><td>aaaa<td>bb bb bb</table>", 400, {28, 46}, 76, 0},
      {"all at Min", "<table><tr><td>aaaa<td>bb bb bb</table>", 40, {28, 16}, 46, 0},
      // tw 60: 16 over the ranges 0 and 30.
      {"interpolation", "<table><tr><td>aaaa<td>bb bb bb</table>", 62, {28, 32}, 62, 0},
      // 50 % of tw 398; the others from their Min by their room.
      {"a half column in WIDTH=400",
       "<table width=400><tr><td>aaaa<td width=50%>bb<td>cc cc</table>",
       600,
       {28, 199, 171},
       400,
       0},
      // No room in the others: 143 / 2 each and the odd pixel to the first.
      // clang-format off
      {"the remainder to the first column", "<table width=400><tr><td>aaaa<td width=50%>bb<td>bbbb</table>", 600,
       {100, 199, 99}, 400, 0},
      // Scaled down to 419, 335 and 251 per mille, fixed at their shares of
      // tw 398, two more than it.
      {"50, 40 and 30 percent", "<table><tr><td width=50%>a<td width=40%>a<td width=30%>a</table>", 400,
       {167, 133, 100}, 402, 0},
      // clang-format on
      // Both 1 % columns stay at their Min 100; the first takes the rest.
      {"percentages below the Min in a WIDTH",
       "<table width=500><tr><td width=1%>xxxxxxxxxxxxxxxx<td width=1%>xxxxxxxxxxxxxxxx</table>",
       600,
       {398, 100},
       500,
       0},
      // The span's 22 spread over a, b (10 each) and an empty column.
      {"COLSPAN=3 in a row of two",
       "<table><tr><td>a<td>b<tr><td colspan=3>ccc<td>d</table>",
       400,
       {11, 11, 0, 10},
       34,
       0},
      {"a pixel cell width", "<table><tr><td width=100>a<td>bb</table>", 400, {104, 16}, 122, 0},
      {"a percentage table width", "<table width=50%><tr><td>a</table>", 400, {198}, 200, 0},
      {"CELLPADDING=80 is 50", "<table cellpadding=80><tr><td>a</table>", 400, {108}, 110, 0},
      {"BORDER=1 CELLSPACING=0 is spacing 2", "<table border=1 cellspacing=0><tr><td>a</table>", 400, {10}, 12, 0},
      // (401 - 12) / 2 toward zero.
      {"ALIGN=CENTER", "<table align=center><tr><td>a</table>", 401, {10}, 12, 194},
      {"CENTER around it", "<center><table><tr><td>a</table></center>", 401, {10}, 12, 194},
      {"ALIGN=RIGHT", "<table align=right><tr><td>a</table>", 401, {10}, 12, 389},
      {"inside a list", "<ul><li>x<table><tr><td>a</table></ul>", 400, {10}, 12, 35},
  };
  for (const auto &c : cases) {
    Page p(c.html, c.width);
    ThtmlTable &t = p.table();
    EXPECT_EQ(show(t.Widths), show(c.widths)) << c.name;
    EXPECT_EQ(t.GridWidth, c.gridWidth) << c.name;
    EXPECT_EQ(t.X, c.x) << c.name;
    EXPECT_TRUE(p.host.errors.empty()) << c.name;
  }
}

// Cells holding pictures of known sizes, worked by hand: every cell has a
// colour, so its box (inside the cell spacing) is painted, and the boxes
// are compared in the order painted. pad is 2 × CellPadding + CellSpacing;
// a picture alone in a cell gives the content Min = Max = its width and a
// height of its own; two pictures side by side Min the wider, Max both, and
// a line each when they do not fit.
TEST(TableLayout, CellsFollowTheColumnArithmetic) {
  auto img = [](int w, int h) {
    return "<IMG SRC=p.gif WIDTH=" + std::to_string(w) + " HEIGHT=" + std::to_string(h) + ">";
  };
  auto td = [](const std::string &attributes, const std::string &content) {
    return "<TD" + attributes + " BGCOLOR=red>" + content;
  };
  const struct {
    const char *name;
    std::string html;
    int width;
    std::vector<std::string> boxes;  // "x,y wxh" of each cell
  } cases[] = {
      // pad 4: columns (34, 34) and (14, 14); the span's 204 over their 48:
      // Min and Max 204 × 34 / 48 = 144.5 -> 145 and 204 × 14 / 48 = 59.5
      // -> 60. tw 398 holds the Max: 145 60, grid 207. Rows 20 + 4.
      {"a span shared column by column",
       "<TABLE><TR>" + td("", img(30, 20)) + td("", img(10, 20)) + "<TR>" + td(" COLSPAN=2", img(200, 20)) + "</TABLE>",
       400,
       {"2,2 143x22", "147,2 58x22", "2,26 203x22"}},
      // (34, 34, 800) and (154, 154). need = max(34 × 1000 / 800 = 43,
      // 154 × 1000 / 200 = 770) is above tw 398. w = 398 × 800 / 1000 - 1
      // = 317; 154 + 317 > 398: the percentage becomes 800 × 244 / 317 =
      // 615 (cut). w = 398 × 615 / 1000 - 1 = 244; 154 + 244 fits: Min =
      // Max = 245. Min and Max add up to 399: each its Max, grid 401.
      {"a percentage fixed at its share, past tw",
       "<TABLE><TR>" + td(" WIDTH=\"80%\"", img(30, 20)) + td("", img(150, 20)) + "</TABLE>",
       400,
       {"2,2 243x22", "247,2 152x22"}},
      // Each column (24, 34); tw 82 is 10 above the Min 72, of a range of
      // 30: 24 + 10 × 10 / 30 = 27.33 -> 27 each, grid 83. 23 inside: the
      // pictures on two lines, 10 + 10 + 4.
      {"interpolation rounded column by column",
       "<TABLE><TR>" + td("", img(10, 10) + img(20, 10)) + td("", img(10, 10) + img(20, 10)) +
           td("", img(10, 10) + img(20, 10)) + "</TABLE>",
       84,
       {"2,2 25x22", "29,2 25x22", "56,2 25x22"}},
      // (15, 15, 150) twice and (91, 91). need = max(15 × 1000 / 150 =
      // 100, 91 × 1000 / 700 = 130) = 130, within tw 398: 130 × 150 / 1000
      // = 19.5 -> 20 each, the other 91 × (130 × 700 / 1000) / 91 = 91.
      // Grid 133; rows 10 + 4.
      {"room for every percentage",
       "<TABLE><TR>" + td(" WIDTH=15%", img(11, 10)) + td(" WIDTH=15%", img(11, 10)) + td("", img(87, 10)) + "</TABLE>",
       400,
       {"2,2 18x12", "22,2 18x12", "42,2 89x12"}},
      // tw 253 - 2 = 251; (14, 14, 600) twice. Each 251 × 600 / 1000 =
      // 150.6 -> 151; 302 is 51 too wide, 51 × 600 / 1200 = 25.5 -> 26 off
      // each leaves both above their Min: 125 125, the first takes the 1
      // missing: 126 125, grid 253.
      {"a table WIDTH shrinking its percentages",
       "<TABLE WIDTH=253><TR>" + td(" WIDTH=60%", img(10, 10)) + td(" WIDTH=60%", img(10, 10)) + "</TABLE>",
       400,
       {"2,2 124x12", "128,2 123x12"}},
      // 50 % of 401 is 200.5 -> 201, tw 199; (14, 14) twice, no room: each
      // grows by 171 / 2 = 85, the first takes the 1 missing: 100 99.
      {"a percentage table WIDTH",
       "<TABLE WIDTH=50%><TR>" + td("", img(10, 10)) + td("", img(10, 10)) + "</TABLE>",
       401,
       {"2,2 98x12", "102,2 97x12"}},
      // Spacing 5, padding 2, pad 9: (29, 29) and (39, 39) at their Max,
      // grid 73. Rows of one 10 + 9 = 19; the span needs 50 + 9 = 59, 21
      // more: 10 each and the odd one to the last, 29 and 30.
      {"a row span with spacing and padding",
       "<TABLE CELLSPACING=5 CELLPADDING=2><TR>" + td(" ROWSPAN=2", img(20, 50)) + td("", img(30, 10)) + "<TR>" +
           td("", img(30, 10)) + "</TABLE>",
       400,
       {"5,5 24x54", "34,5 34x24", "34,34 34x25"}},
      // A border makes the spacing 4 + 2 = 6; pad 6 + 6 = 12. The pixel
      // cell max(40 + 12, 100 + 12) = 112, the other (82, 82); tw 294
      // holds both: grid 200. Row 30 + 12.
      {"a border, padding and a pixel WIDTH",
       "<TABLE BORDER=1 CELLPADDING=3 CELLSPACING=4><TR>" + td(" WIDTH=100", img(40, 10)) + td("", img(70, 30)) +
           "</TABLE>",
       300,
       {"6,6 106x36", "118,6 76x36"}},
      // (54, 54), then (29, 39) twice; tw 117 is 5 above the Min 112, of a
      // range of 20: 29 + 10 × 5 / 20 = 31.5 -> 32 each, grid 120. 28
      // inside: two lines, 10 + 10 + 4.
      {"pixel widths between Min and Max",
       "<TABLE><TR>" + td(" WIDTH=50", img(10, 10)) + td("", img(10, 10) + img(25, 10)) +
           td("", img(10, 10) + img(25, 10)) + "</TABLE>",
       119,
       {"2,2 52x22", "56,2 30x22", "88,2 30x22"}},
      // The pixel cell (30, 30), the other (14, 14); the span's 55 over 44,
      // 11 short: 30 + 30 × 11 / 44 = 37.5 -> 38 and 14 + 14 × 11 / 44 =
      // 17.5 -> 18, Min and Max; tw 398 holds them: grid 58.
      {"a span over a pixel width",
       "<TABLE><TR>" + td(" WIDTH=26", img(10, 10)) + td("", img(10, 10)) + "<TR>" + td(" COLSPAN=2", img(51, 10)) +
           "</TABLE>",
       400,
       {"2,2 36x12", "40,2 16x12", "2,16 54x12"}},
      // (14, 14, 700) twice and (166, 166); tw 500. The percentages add up
      // to 1400: w = 350 - 1 = 349 each, 166 + 698 > 500, scaled to
      // 700 × 334 / 698 = 334 (cut). w = 500 × 334 / 1000 - 1 = 166 each,
      // 166 + 332 fits: Min = Max = 167. Each its Max: grid 502.
      {"percentages beyond 100 scaled in whole per mille",
       "<TABLE><TR>" + td(" WIDTH=70%", img(10, 10)) + td(" WIDTH=70%", img(10, 10)) + td("", img(162, 10)) +
           "</TABLE>",
       502,
       {"2,2 165x12", "169,2 165x12", "336,2 164x12"}},
  };
  for (const auto &c : cases) {
    ParsedDoc p;
    p.host.addPicture("p.gif", 10, 10);
    p.parse(c.html);
    const int height = p.layOut(c.width);
    RecordingCanvas canvas;
    p.doc.DrawDocument(canvas, QRect(0, 0, c.width, height), 0, 0, c.width);
    std::vector<std::string> boxes;
    for (const std::string &fill : canvas.only("fill "))
      if (fill.ends_with(" #FF0000")) boxes.push_back(fill.substr(5, fill.size() - 5 - 8));
    EXPECT_EQ(boxes, c.boxes) << c.name;
    EXPECT_TRUE(p.host.errors.empty()) << c.name;
  }
}

TEST(TableLayout, AttributesAreBounded) {
  const struct {
    const char *html;
    int padding, spacing, hspace, width;
    bool border;
  } cases[] = {
      {"<table>", 1, 2, 5, 0, false},
      {"<table border=1 cellspacing=0 cellpadding=80>", 50, 2, 5, 0, true},
      {"<table border cellspacing=5>", 1, 7, 5, 0, true},
      {"<table cellspacing=99 cellpadding=-3 hspace=-30>", 1, 40, 20, 0, false},
      {"<table border=0 width=2000000000>", 1, 2, 5, 100000, false},
      {"<table width=-50>", 1, 2, 5, 0, false},
      {"<table width=120%>", 1, 2, 5, 0, false},
  };
  for (const auto &c : cases) {
    Page p(std::string(c.html) + "<tr><td>a</table>", 300);
    ThtmlTable &t = p.table();
    EXPECT_EQ(t.CellPadding, c.padding) << c.html;
    EXPECT_EQ(t.CellSpacing, c.spacing) << c.html;
    EXPECT_EQ(t.HSpace, c.hspace) << c.html;
    EXPECT_EQ(t.WidthAttr, c.width) << c.html;
    EXPECT_EQ(t.Border, c.border) << c.html;
  }
  Page big("<table><tr><td height=2000000000 width=2000000000 colspan=30 rowspan=99>a</table>", 300);
  EXPECT_EQ(big.cell(0, 0).HeightAttr, 100000);
  EXPECT_EQ(big.cell(0, 0).WidthAttr, 100000);
  EXPECT_EQ(big.cell(0, 0).RowSpan, 1);  // cut at the last row
  EXPECT_EQ(big.table().ColumnCount, 30);
}

TEST(TableLayout, RowSpansAreCutAndTheirHeightSpreadToTheLastRow) {
  // ROWSPAN=5 in the second-to-last row covers two rows. HEIGHT 71 less
  // the padding: 69 + 4 = 73 for rows of 18 each: 37 more, 18 each and the
  // odd pixel to the last.
  Page p("<table><tr><td>a<td>b<tr><td>c<td rowspan=5 height=71>x<tr><td>d</table>", 400);
  ThtmlTable &t = p.table();
  EXPECT_EQ(p.cell(1, 1).RowSpan, 2);
  ASSERT_EQ(t.Rows.at(2)->Cells.size(), 2u);
  EXPECT_TRUE(p.cell(2, 1).isFiller());
  EXPECT_EQ(t.Rows[0]->RowHeight, 18);
  EXPECT_EQ(t.Rows[1]->RowHeight, 36);
  EXPECT_EQ(t.Rows[2]->RowHeight, 37);
  EXPECT_EQ(p.cell(1, 1).CellHeight, 73);
  EXPECT_EQ(t.Rows[1]->SpanHeight, 73);
  EXPECT_EQ(t.GridHeight, 18 + 36 + 37 + 2);
  EXPECT_EQ(t.BlockHeight, t.GridHeight);
}

TEST(TableLayout, SpansLeaveFillersWhereTheyReach) {
  const struct {
    const char *html;
    std::vector<std::string> rows;  // c: cell, f: filler
  } cases[] = {
      {"<tr><td colspan=2 rowspan=2>a<td>b<tr><td>c", {"cfc", "ffc"}},
      {"<tr><td rowspan=3>a<td>b<tr><td>c<tr><td>d", {"cc", "fc", "fc"}},
      // A cell pushed beyond the longest row keeps its row span.
      {"<tr><td rowspan=2>a<td>b<tr><td>c<td rowspan=2>d<tr><td>e<td>f", {"cc", "fcc", "ccf"}},
      // A row shorter than the span's column is padded up to it.
      {"<tr><td>a<td>b<td rowspan=2>c<tr><td>d", {"ccc", "cff"}},
  };
  for (const auto &c : cases) {
    Page p(std::string("<table>") + c.html + "</table>", 400);
    std::vector<std::string> rows;
    for (const auto &row : p.table().Rows) {
      std::string r;
      for (const auto &cell : row->Cells) r += cell->isFiller() ? 'f' : 'c';
      rows.push_back(r);
    }
    EXPECT_EQ(rows, c.rows) << c.html;
  }
}

TEST(TableLayout, FloatingTablesLetTextBeside) {
  // The table is 2 + 28 wide; the text starts past it, HSPACE and 1.
  const struct {
    const char *html;
    int indent;
  } cases[] = {
      {"<table align=left><tr><td>aaaa</table>bb", 30 + 5 + 1},
      {"<table align=left hspace=10><tr><td>aaaa</table>bb", 30 + 10 + 1},
      {"<table align=right><tr><td>aaaa</table>bb", 0},
  };
  for (const auto &c : cases) {
    Page p(c.html, 400);
    ThtmlTable &t = p.table();
    EXPECT_TRUE(t.Floating);
    EXPECT_EQ(t.BlockHeight, 0) << c.html;
    EXPECT_EQ(t.PaintHeight, 20) << c.html;
    const auto sections = sectionsOf(p.doc);
    const TSection &after = *sections.back();
    ASSERT_EQ(after.Text, "bb");
    EXPECT_EQ(after.Lines.at(0).Indent, c.indent) << c.html;
    EXPECT_EQ(after.BlockTop, t.BlockTop) << c.html;
    // The float lengthens the document below the text.
    EXPECT_EQ(p.height, 20) << c.html;
  }
}

TEST(TableLayout, CaptionsWiderThanTheGridCentreIt) {
  for (const bool top : {true, false}) {
    Page p(std::string("<table><caption") + (top ? "" : " align=bottom") +
               ">cccccccccc cccccccccc</caption><tr><td>a</table>",
           400);
    ThtmlTable &t = p.table();
    EXPECT_EQ(t.CaptionMinWidth, 60);
    EXPECT_EQ(t.TotalWidth, 60);
    EXPECT_EQ(t.GridWidth, 12);
    EXPECT_EQ(t.GridX, 24);
    EXPECT_EQ(t.CaptionHeight, 28);  // two lines at the width 60
    EXPECT_EQ(t.GridHeight, 20);
    EXPECT_EQ(t.BlockHeight, 48);
    const TSection &caption = dynamic_cast<TSection &>(t.CaptionCell->Content->block(0));
    const TSection &cell = p.text(p.cell(0, 0));
    EXPECT_EQ(caption.BlockTop, top ? 0 : 20) << top;
    EXPECT_EQ(cell.BlockTop, (top ? 28 : 0) + 3) << top;
    // Caption characters come first on top, last at the bottom.
    EXPECT_EQ(caption.FirstIndex < cell.FirstIndex, top);
  }
}

TEST(TableLayout, VerticalAlignmentOffsetsCells) {
  // The third cell is 51 high: 49 + 4 = 53 for the row; one line (14) has
  // 53 - 14 - 4 = 35 to spare.
  Page p("<table><tr><td valign=top>a<td valign=middle>b<td valign=bottom>c<td height=51>d<br>d<br>d</table>", 400);
  const struct {
    size_t column;
    int offset;
  } cases[] = {{0, 0}, {1, 17}, {2, 35}, {3, 3}};
  EXPECT_EQ(p.table().Rows[0]->RowHeight, 53);
  for (const auto &c : cases) {
    TCellObj &cell = p.cell(0, c.column);
    EXPECT_EQ(cell.VOffset, c.offset) << c.column;
    EXPECT_EQ(p.text(cell).BlockTop, 1 + 2 + c.offset) << c.column;
  }
  EXPECT_EQ(p.cell(0, 3).ContentHeight, 42);
}

TEST(TableLayout, ColoursComeDownFromRowsTablesAndContainers) {
  Page p(
      "<table bgcolor=red><tr bgcolor=blue><td>a<td bgcolor=lime>b</tr><tr><td>c<td>"
      "<table><tr><td>x</table></table>"
      "<table><tr><td bgcolor=yellow><table><tr><td>y</table></table>",
      400);
  const struct {
    TCellObj *cell;
    TColor colour;
  } cases[] = {
      {&p.cell(0, 0), 0xFF0000},  // the row's blue before the table's red
      {&p.cell(0, 1), 0x00FF00},    {&p.cell(1, 0), 0x0000FF}, {&p.cell(0, 0, 1), 0x0000FF},  // inside a red cell
      {&p.cell(0, 0, 3), 0x00FFFF},                                                           // inside a yellow cell
  };
  for (const auto &c : cases) {
    EXPECT_TRUE(c.cell->Content->HasColour);
    EXPECT_EQ(c.cell->Content->Colour & 0xFFFFFF, c.colour);
  }
  EXPECT_FALSE(p.table(2).HasBgColour);
}

std::string tableRow(int cells) {
  std::string s = "<table><tr>";
  for (int i = 0; i < cells; ++i) s += "<td>" + std::to_string(i);
  return s + "</table>";
}

TEST(TableLayout, TooManyColumnsFailTheTableOnce) {
  const struct {
    const char *name;
    std::string html;
  } cases[] = {
      {"31 cells", tableRow(31)},
      {"a huge COLSPAN", "<table><tr><td colspan=2000000000>x</table>"},
      {"many spanning cells", "<table><tr>" + std::string(5000, ' ') +
                                  [] {
                                    std::string s;
                                    for (int i = 0; i < 2000; ++i) s += "<td colspan=31>x";
                                    return s;
                                  }() +
                                  "</table>"},
      // Each row's span pushes the cells below one column further; the
      // table fails as soon as a row passes the limit, with no more than
      // that many fillers in any row.
      {"spans pushing cells right",
       [] {
         std::string s = "<table>";
         for (int i = 0; i < 3000; ++i) s += "<tr><td rowspan=9999>x";
         return s + "</table>";
       }()},
  };
  for (const auto &c : cases) {
    Page p(c.html + "<p>after" + tableRow(30), 400);
    ThtmlTable &failed = p.table(0);
    EXPECT_EQ(p.host.errors, std::vector<QString>{QStringLiteral("Table has too many Columns")}) << c.name;
    EXPECT_TRUE(failed.Failed) << c.name;
    EXPECT_EQ(failed.BlockHeight, 0) << c.name;
    EXPECT_EQ(failed.CharCount, 0) << c.name;
    // Fillers stop at the limit: memory follows the markup.
    for (const auto &row : failed.Rows)
      EXPECT_LE(std::count_if(row->Cells.begin(), row->Cells.end(), [](const auto &cell) { return cell->isFiller(); }),
                ThtmlTable::kMaxColumns + 1)
          << c.name;
    // The second table is laid out where the first would have been.
    ThtmlTable &next = p.table(1);
    EXPECT_FALSE(next.Failed) << c.name;
    EXPECT_EQ(next.ColumnCount, 30) << c.name;
    EXPECT_GT(next.BlockHeight, 0) << c.name;
    // Laid out again: no second message, still failed.
    p.layOut(300);
    EXPECT_EQ(p.host.errors.size(), 1u) << c.name;
    EXPECT_TRUE(failed.Failed);
    EXPECT_EQ(failed.LayoutRuns, 1);
  }
}

// The inner table's error surfaces while the outer one measures its
// cells: the outer table goes with it. Its anchor, animated image and input
// stay registered and unharmed until the document is cleared.
TEST(TableLayout, TooManyColumnsInsideATableFailTheOuterTable) {
  QFile file(QStringLiteral(QM_TEST_FIXTURES "/viewergif/forever.gif"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  auto gif = std::make_unique<TViewerGIF>();
  ASSERT_TRUE(gif->Decode(std::span(reinterpret_cast<const uint8_t *>(bytes.data()), size_t(bytes.size()))));
  ASSERT_TRUE(gif->Animated());
  TViewerGIF &animation = *gif;

  std::string html = "before<form><table><tr><td><a name=inside>here</a><img src=anim.gif><input name=q>" +
                     tableRow(31) + "</table></form><table><tr><td>kept</table>";
  ParsedDoc p;
  p.host.pictures["anim.gif"] = std::move(gif);
  p.parse(html);
  const auto tables = tablesOf(p.doc);
  ASSERT_EQ(tables.size(), 3u);
  ThtmlTable &outer = *tables[0], &inner = *tables[1], &kept = *tables[2];
  p.layOut(400);
  EXPECT_EQ(p.host.errors, std::vector<QString>{QStringLiteral("Table has too many Columns")});
  EXPECT_TRUE(outer.Failed);
  EXPECT_TRUE(inner.Failed);
  EXPECT_FALSE(kept.Failed);
  EXPECT_EQ(outer.BlockHeight, 0);
  EXPECT_EQ(kept.BlockTop, 14);  // right below "before"
  ASSERT_EQ(p.doc.Anchors.count("INSIDE"), 1u);
  ASSERT_EQ(p.doc.FormControls.size(), 1u);
  EXPECT_EQ(p.host.fetches["anim.gif"], 1);  // measured before the failure
  EXPECT_EQ(p.doc.AnimatedImages, std::vector<TViewerGIF *>{&animation});

  RecordingCanvas canvas;
  p.doc.DrawDocument(canvas, QRect(0, 0, 400, 400), 0, 0, 400);
  EXPECT_TRUE(canvas.only("text 'here'").empty());
  EXPECT_TRUE(canvas.only("picture").empty());
  EXPECT_EQ(canvas.only("text 'kept'").size(), 1u);
  // Not painted, the animation is not stepped.
  EXPECT_FALSE(animation.PaintedFlag);
  EXPECT_TRUE(p.doc.AnimationTick().empty());
  // Nothing of it answers a hit test; the table below does.
  LinkHit link;
  ImageHit image;
  IndexHit index;
  EXPECT_FALSE(outer.LinkAt(5, 1, link));
  EXPECT_FALSE(outer.ImageAt(5, 1, image));
  EXPECT_EQ(outer.IndexAt(5, 1, index), -1);
  EXPECT_EQ(p.doc.IndexAt(6, 18, index), kept.FirstIndex);
  p.layOut(300);
  p.doc.DrawDocument(canvas, QRect(0, 0, 400, 400), 0, 0, 400);
  EXPECT_EQ(p.host.errors.size(), 1u);
  p.doc.ClearDocument();
  EXPECT_TRUE(p.doc.Anchors.empty());
  EXPECT_TRUE(p.doc.AnimatedImages.empty());
  EXPECT_TRUE(p.doc.FormControls.empty());
}

TEST(TableLayout, HitTestsGoToTheCellUnderThePoint) {
  Page p(
      "<table border=1 cellpadding=4><caption>cap</caption>"
      "<tr><td>a<td valign=bottom>b<tr><td><a href=link.htm>link</a><td>hello world</table>",
      400);
  RecordingCanvas canvas;
  p.doc.DrawDocument(canvas, QRect(0, 0, 400, 400), 10, 0, 400);
  ThtmlTable &t = p.table();
  // The centre of cell (1, 1), in window x and document y.
  TCellObj &target = p.cell(1, 1);
  const int left = t.PaintX + t.columnLeft(1), top = t.CaptionHeight + t.rowTop(1);
  const int cx = left + target.CellWidth / 2, cy = top + target.CellHeight / 2;
  IndexHit hit;
  const int index = p.doc.IndexAt(cx, cy, hit);
  const TSection &text = p.text(target);
  EXPECT_GE(index, text.FirstIndex);
  EXPECT_LT(index, text.FirstIndex + text.CharCount);
  EXPECT_EQ(hit.cell, target.Content.get());
  EXPECT_EQ(hit.caretY, text.BlockTop);  // one line: the caret at the line top
  // A link in cell (1, 0); the spacing right of and below the last cells
  // answers nothing.
  const TSection &link = p.text(p.cell(1, 0));
  LinkHit l;
  EXPECT_TRUE(p.doc.LinkAt(link.Lines[0].PaintX + 2, link.BlockTop + 2, l));
  EXPECT_EQ(l.target.Url, "link.htm");
  IndexHit gap;
  // A cell reaches from its column's x up to, not including, that x plus
  // its width: the next pixel is the spacing right of the last cell.
  EXPECT_GE(p.doc.IndexAt(left + target.CellWidth - 1, cy, gap), text.FirstIndex);
  EXPECT_EQ(p.doc.IndexAt(left + target.CellWidth, cy, gap), -1);
  EXPECT_EQ(p.doc.IndexAt(t.PaintX + t.GridWidth - 1, cy, gap), -1);
  EXPECT_EQ(p.doc.IndexAt(cx, t.CaptionHeight + t.GridHeight - 1, gap), -1);
  EXPECT_EQ(p.doc.IndexAt(t.PaintX + t.GridWidth + 5, cy, gap), -1);
  // The caption answers over its own span.
  const TSection &caption = dynamic_cast<TSection &>(t.CaptionCell->Content->block(0));
  IndexHit c;
  EXPECT_EQ(p.doc.IndexAt(caption.Lines[0].PaintX + 1, 2, c), caption.FirstIndex);
  // Below the table nothing.
  EXPECT_FALSE(t.LinkAt(cx, t.PaintHeight, l));
}

TEST(TableLayout, CharactersAreFoundAndPlacedInCells) {
  Page p("<table><caption align=bottom>cap</caption><tr><td>aaaa<td>find me</table>", 400);
  ThtmlTable &t = p.table();
  const TSection &second = p.text(p.cell(0, 1));
  EXPECT_EQ(p.doc.FindText(0, "ME", false), second.FirstIndex + 5);
  QPoint at;
  ASSERT_TRUE(p.doc.IndexToPoint(second.FirstIndex + 1, at));
  // x from the document's left: grid, column 0, spacing, padding, 'f'.
  EXPECT_EQ(at, QPoint(t.GridX + t.Widths[0] + 2 + 1 + 6, second.BlockTop));
  char ch = 0;
  const TSectionBase *block = nullptr;
  ASSERT_TRUE(t.CharAt(second.FirstIndex + 2, ch, block));
  EXPECT_EQ(ch, 'n');
  EXPECT_EQ(block, &second);
  EXPECT_FALSE(t.CharAt(t.FirstIndex + t.CharCount, ch, block));
  const TSection &caption = dynamic_cast<TSection &>(t.CaptionCell->Content->block(0));
  EXPECT_EQ(caption.FirstIndex, second.FirstIndex + second.CharCount);
  p.doc.SelStart = 0;
  p.doc.SelEnd = 100;
  EXPECT_EQ(t.CopySelection(), "aaaafind mecap");
}

// Tables nested many deep: in a document layout each nested table is laid
// out twice, once measured and once placed (the outermost only placed),
// with the same result as without the kept results, where the deepest is
// measured again for every level above it.
TEST(TableLayout, NestedTablesLayOutInLinearTime) {
  std::string html = "x";
  const int depth = 12;
  for (int i = 0; i < depth; ++i)
    html = "<table border=1 cellpadding=" + std::to_string(i % 3) + "><caption>c" + std::to_string(i) +
           "</caption><tr><td rowspan=2 valign=bottom>left " + std::to_string(i) + "<td width=40%>" + html +
           "<tr><td>under</table>";
  Page kept(html, 500);
  const auto tables = tablesOf(kept.doc);
  ASSERT_EQ(tables.size(), size_t(depth));
  for (int i = 0; i < depth; ++i) EXPECT_EQ(tables[size_t(i)]->LayoutRuns, i == 0 ? 1 : 2) << i;

  ParsedDoc plain(html);
  int index = 0, maxWidth = 0;
  plain.doc.LayOut(0, index, maxWidth, 500);  // outside a document layout: nothing kept
  EXPECT_EQ(tablesOf(plain.doc).back()->LayoutRuns, depth);
  EXPECT_EQ(dumpDocument(kept.doc, {true}), dumpDocument(plain.doc, {true}));
}

TEST(TableLayout, TheDumpShowsColumnsRowsAndFillers) {
  Page p("<table><tr><td>a<td rowspan=2>bb<tr><td>c</table>", 400);
  const std::string dump = dumpDocument(p.doc, {true});
  for (const char *expected :
       {"    @ columns=[10 16] x=0 gridx=0 grid=28x38 total=28 caption=0\n", "    row height=18 span=36\n",
        "      cell rowspan=2 valign=1 @ 16x36 content=14 voffset=9\n", "      filler\n"})
    EXPECT_NE(dump.find(expected), std::string::npos) << expected << "\n" << dump;
}

// Random table markup: layout keeps the grid consistent, gives the same
// result twice and with or without the kept results, and drawing and hit
// tests stay inside the document.
TEST(TableLayout, RandomTablesLayOutConsistently) {
  std::mt19937 random(77);
  auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  const char *attributes[] = {"colspan=",       "rowspan=",       "width=",       "width=",       "height=",
                              "valign=bottom ", "valign=middle ", "align=right ", "bgcolor=red ", "nowrap "};
  const char *tableAttributes[] = {"border ",      "cellpadding=",  "cellspacing=",      "width=", "align=left ",
                                   "align=right ", "align=center ", "bordercolor=blue ", "hspace="};
  // clang-format off
  const char *words[] = {"a", "bb", "ccc dd", "a longer run of several words", "x<br>y", "<b>bold</b> text",
                         "<img src=f.gif>", "<input name=n>", "<pre>pre\nformatted</pre>"};
  // clang-format on
  std::function<std::string(int)> table = [&](int depth) {
    std::string t = "<table ";
    for (int a = pick(0, 3); a > 0; --a) {
      std::string name = tableAttributes[pick(0, 8)];
      t += name + (name.back() == '=' ? std::to_string(pick(0, 3) ? pick(0, 60) : pick(-5, 900)) + " " : "");
    }
    t += ">";
    if (pick(0, 4) == 0) t += std::string("<caption") + (pick(0, 1) ? " align=bottom" : "") + ">cap tion</caption>";
    for (int r = pick(0, 5); r > 0; --r) {
      t += "<tr>";
      for (int c = pick(0, 6); c > 0; --c) {
        t += pick(0, 4) ? "<td " : "<th ";
        for (int a = pick(0, 2); a > 0; --a) {
          std::string name = attributes[pick(0, 9)];
          if (name.back() == '=')
            name += (name == "width=" && pick(0, 1) ? std::to_string(pick(1, 120)) + "%"
                                                    : std::to_string(pick(0, 8) ? pick(0, 12) : pick(-3, 400))) +
                    " ";
          t += name;
        }
        t += ">";
        t += depth > 0 && pick(0, 4) == 0 ? table(depth - 1) : words[pick(0, 8)];
      }
    }
    return t + "</table>";
  };
  for (int round = 0; round < 500; ++round) {
    std::string html = "start ";
    for (int n = pick(1, 3); n > 0; --n) html += table(pick(0, 3)) + " between ";
    const int width = pick(30, 700);
    const int pictureWidth = pick(1, 60), pictureHeight = pick(1, 60);
    ParsedDoc kept;
    kept.host.addPicture("f.gif", pictureWidth, pictureHeight);
    kept.parse(html);
    const int height = kept.layOut(width);
    ASSERT_GE(height, 0) << html;
    for (ThtmlTable *t : tablesOf(kept.doc)) {
      if (t->Failed || t->LayoutRuns == 0) continue;  // failed, or inside a failed table
      ASSERT_LE(t->ColumnCount, ThtmlTable::kMaxColumns);
      int64_t sum = t->CellSpacing;
      for (const int w : t->Widths) {
        ASSERT_GE(w, 0) << html;
        sum += w;
      }
      ASSERT_EQ(t->GridWidth, sum) << html;
      ASSERT_GE(t->TotalWidth, t->GridWidth) << html;
      for (const auto &row : t->Rows) {
        ASSERT_LE(row->Cells.size(), size_t(t->ColumnCount));
        ASSERT_GE(row->RowHeight, 0) << html;
      }
    }
    const std::string first = dumpDocument(kept.doc, {true});
    kept.layOut(width);
    ASSERT_EQ(dumpDocument(kept.doc, {true}), first) << html;

    ParsedDoc plain;
    plain.host.addPicture("f.gif", pictureWidth, pictureHeight);
    plain.parse(html);
    for (const auto &form : plain.doc.Forms)
      for (const auto &control : form->controls()) control->setSize();
    int index = 0, maxWidth = 0;
    plain.doc.LayOut(0, index, maxWidth, width);
    ASSERT_EQ(dumpDocument(plain.doc, {true}), first) << html;

    RecordingCanvas canvas;
    kept.doc.DrawDocument(canvas, QRect(0, 0, width, height + 1), 0, 0, width);
    for (int probe = 0; probe < 20; ++probe) {
      IndexHit hit;
      LinkHit link;
      ImageHit image;
      const int x = pick(-5, width + 5), y = pick(-5, height + 5);
      const int i = kept.doc.IndexAt(x, y, hit);
      ASSERT_LE(i, kept.doc.CharCount) << html;
      kept.doc.LinkAt(x, y, link);
      kept.doc.ImageAt(x, y, image);
    }
  }
}

// What a table keeps of its cells' widths from one layout to the next
// follows what changed since: a page laid out, changed, and laid out again
// at the same and at another width gives what the changed page gives laid
// out only once; each change moves some cell's widths.
TEST(TableLayout, CellWidthsFollowChangesBetweenLayouts) {
  // The first section of the innermost cell holding the text.
  auto sectionWith = [](ParsedDoc &p, const std::string &text) -> TSection & {
    TSection *found = nullptr;
    for (ThtmlTable *t : tablesOf(p.doc))
      t->forEachCell([&](TCell &cell) {
        for (const auto &b : cell.blocks())
          if (auto *s = dynamic_cast<TSection *>(b.get()); s && s->Text.find(text) != std::string::npos) found = s;
      });
    if (!found) throw std::runtime_error("no cell holds " + text);
    return *found;
  };
  const std::string nested =
      "<table border=1><tr><td>left side<td><table border=1><tr><td>inner words<td>x</table></table>";
  struct Change {
    const char *what;
    std::string html;
    std::function<void(ParsedDoc &)> before;  // on every copy, before it is first laid out
    std::function<void(ParsedDoc &)> apply;
  };
  const std::vector<Change> changes = {
      {"pictures shown", "<table border=1><tr><td>a b<img src=wide.gif>c<td>text in the cell</table>",
       [](ParsedDoc &p) { p.doc.ShowImages = false; }, [](ParsedDoc &p) { p.doc.ShowImages = true; }},
      {"font size", nested, [](ParsedDoc &) {},
       [](ParsedDoc &p) { p.doc.SetDefaults("Times New Roman", "Courier New", 0xFFFFFF, 0xFF0000, 0, 24); }},
      {"text added deep inside", nested, [](ParsedDoc &) {},
       [&](ParsedDoc &p) { sectionWith(p, "inner").AddText(" an_unbreakably_long_word_added_later"); }},
      {"block added to a cell", nested, [](ParsedDoc &) {},
       [&](ParsedDoc &p) {
         TSection &inner = sectionWith(p, "inner");
         for (ThtmlTable *t : tablesOf(p.doc))
           t->forEachCell([&](TCell &cell) {
             if (!cell.empty() && &cell.block(0) == &inner) {
               auto s = std::make_unique<TSection>(&p.doc, 0, al::Left, TUrlTarget(), inner.Fonts[0].font(), 0);
               s->AddText("another_long_word_in_a_block_of_its_own");
               cell.AddBlock(std::move(s));
             }
           });
       }},
      {"control widened", "<table border=1><tr><td>a<textarea cols=4 rows=2></textarea>b<td>text in the cell</table>",
       [](ParsedDoc &) {},
       [](ParsedDoc &p) {
         // The host's scroll bars go: the control's outer size shrinks.
         p.host.barExtent = 0;
       }},
  };
  for (const Change &change : changes) {
    auto made = [&] {
      auto p = std::make_unique<ParsedDoc>();
      p->host.addPicture("wide.gif", 150, 20);
      p->parse(change.html);
      change.before(*p);
      return p;
    };
    for (const int second : {500, 100}) {
      std::unique_ptr<ParsedDoc> again = made(), once = made(), unchanged = made();
      again->layOut(500);
      change.apply(*again);
      again->layOut(500);
      again->layOut(second);
      change.apply(*once);
      once->layOut(second);
      unchanged->layOut(second);
      const std::string dump = dumpDocument(once->doc, {true});
      EXPECT_EQ(dumpDocument(again->doc, {true}), dump) << change.what << " at " << second;
      EXPECT_NE(dumpDocument(unchanged->doc, {true}), dump) << change.what << " changes nothing at " << second;
    }
  }
}

// A picture in preformatted text widens its cell from the first layout on:
// laid out again, the page stays as it was.
TEST(TableLayout, PicturesInPreformattedTextCountFromTheFirstLayout) {
  ParsedDoc p;
  p.host.addPicture("wide.gif", 150, 20);
  p.parse("<table border=1><tr><td><pre>ab<img src=wide.gif></pre><td>x</table>");
  p.layOut(600);
  const std::string first = dumpDocument(p.doc, {true});
  ThtmlTable &table = *tablesOf(p.doc).at(0);
  EXPECT_GE(table.Widths.at(0), 150 + 4);  // the picture and the cell's padding and spacing
  p.layOut(600);
  EXPECT_EQ(dumpDocument(p.doc, {true}), first);
}

}  // namespace
}  // namespace qm::test
