// Attributes, preparation and layout of a table.
#include "html/doc/Table.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "html/geometry/Extent.h"
#include "html/markup/ColourNames.h"
#include "platform/text/StringList.h"

namespace qm {

namespace {

// Caps on attribute values, so that sizes stay within the layout's extents.
constexpr int kMaxPixels = 100000;
constexpr int kMaxPadding = 50, kMaxSpacing = 40, kMaxHSpace = 20;
constexpr int kMinTableWidth = 20;
// Percent widths are stored per mille: "50%" is kept as 500.
constexpr int kPerMille = 1000;
// Heights add up in 64 bits and are kept within the layout's extent.
int heightOf(int64_t h) { return int(std::clamp<int64_t>(h, 0, kMaxExtent)); }

// WIDTH as pixels, or as per mille with "%" (1 to 100 percent).
void readWidth(const TAttribute &a, int &width, bool &percent) {
  if (a.Text.find('%') != std::string::npos) {
    if (a.Value >= 1 && a.Value <= 100) {
      width = a.Value * 10;
      percent = true;
    }
  } else if (a.Value > 0) {
    width = std::min(a.Value, kMaxPixels);
    percent = false;
  }
}

}  // namespace

// ---- TCellObj -----------------------------------------------------------

TCellObj::TCellObj(TSectionList *document) : Content(std::make_unique<TCell>(document)) {}

// Spans beyond kMaxColumns are kept at kMaxColumns+1, so Prepare still sees the row pass the limit
// and fails.
TCellObj::TCellObj(TSectionList *document, const TAttributeList &attributes) : TCellObj(document) {
  for (const TAttribute &a : attributes) {
    switch (a.Which) {
      case ColSpanSy:
        // More columns than a table may have fail it anyway.
        if (a.Value > 1) ColSpan = std::min(a.Value, ThtmlTable::kMaxColumns + 1);
        break;
      case RowSpanSy:
        // The row span is only capped here; Prepare cuts it at the table's last row.
        if (a.Value > 1) RowSpan = std::min(a.Value, kMaxPixels);
        break;
      case HeightSy: HeightAttr = std::clamp(a.Value, 0, kMaxPixels); break;
      case WidthSy: readWidth(a, WidthAttr, WidthIsPercent); break;
      case BgColorSy: Content->HasColour = parseColor(a.Text, Content->Colour) || Content->HasColour; break;
      default: break;
    }
  }
}

// A filler has ColSpan 0. When it fills a column span it carries the spanning cell's RowSpan, so
// the row-span step in Prepare also gives fillers to the rows below it.
std::unique_ptr<TCellObj> TCellObj::filler(TSectionList *document, int rowSpan) {
  std::unique_ptr<TCellObj> cell(new TCellObj(document));
  cell->ColSpan = 0;
  cell->RowSpan = rowSpan;
  return cell;
}

// Widths are measured again when outside a layout (pass 0), or when both the pass and the widths
// version have changed since the cached values. In the same pass, or when nothing has changed, the
// cache is reused.
void TCellObj::contentMinMax(int &min, int &max) {
  const TSectionList &doc = *Content->Owner;
  const uint64_t pass = doc.LayoutPass, version = doc.widthsVersion();
  if (pass == 0 || (minMaxPass_ != pass && minMaxVersion_ != version)) {
    Content->MinMaxWidths(min_, max_);
    min_ = std::clamp(min_, 0, kMaxColumnExtent);
    max_ = std::clamp(max_, min_, kMaxColumnExtent);
    minMaxPass_ = pass;
    // Outside a document layout the controls were not sized, nor was what
    // changed since the last one looked at: such widths are not kept.
    minMaxVersion_ = pass == 0 ? 0 : version;
  }
  min = min_;
  max = max_;
}

// The height is cached per layout pass and content width. Measuring stays raised while the content
// is laid out, and the scope lowers it again even if LayOut throws. With Measuring above zero, a
// nested table skips placing its cells.
int TCellObj::contentHeight(int width, int index) {
  const uint64_t pass = Content->Owner->LayoutPass;
  if (pass == 0 || heightPass_ != pass || heightWidth_ != width) {
    struct MeasureScope {
      int &depth;
      explicit MeasureScope(int &d) : depth(d) { ++depth; }
      ~MeasureScope() { --depth; }
    } measuring(Content->Owner->Measuring);
    int maxWidth = 0;
    // Content is laid out at y 0 only to measure it; placeCells lays it out again at its real
    // position.
    height_ = heightOf(Content->LayOut(0, index, maxWidth, width));
    heightPass_ = pass;
    heightWidth_ = width;
  }
  return height_;
}

// ---- TCellList ----------------------------------------------------------

void TCellList::ReadAttributes(const TAttributeList &attributes) {
  // A BGCOLOR that fails to parse leaves the row with no colour.
  if (const TAttribute *c = attributes.find(BgColorSy)) HasColour = parseColor(c->Text, Colour);
}

// Gives the row's colour to each cell that has none of its own.
void TCellList::ApplyColour() {
  if (!HasColour) return;
  for (const auto &cell : Cells)
    if (!cell->Content->HasColour) {
      cell->Content->HasColour = true;
      cell->Content->Colour = Colour;
    }
}

// ---- ThtmlTable: attributes and preparation -----------------------------

ThtmlTable::ThtmlTable(TSectionList *document, int listLevel, TCell *container, uint8_t align,
                       const TAttributeList &attributes)
    : TSectionBase(document),
      CaptionCell(std::make_unique<TCellObj>(document, TAttributeList())),
      Container(container),
      ListLevel(listLevel),
      Align(align) {
  // Whether CELLSPACING was given; it changes how a border adjusts the spacing below.
  bool spacingGiven = false;
  for (const TAttribute &a : attributes) {
    switch (a.Which) {
      case AlignSy: {
        const std::string v = upperCase(a.Text);
        if (v == "CENTER") Align = 2;
        // Align is 1 for left, 2 for centre and 3 for right. Left and right also make the table
        // float.
        if (v == "LEFT") Align = 1, Floating = true;
        if (v == "RIGHT") Align = 3, Floating = true;
        break;
      }
      case BgColorSy: HasBgColour = parseColor(a.Text, BgColour) || HasBgColour; break;
      case BorderSy: Border = a.Value > 0; break;
      case CellPaddingSy:
        if (a.Value >= 0) CellPadding = std::min(a.Value, kMaxPadding);
        break;
      case CellSpacingSy:
        if (a.Value >= 0) {
          CellSpacing = std::min(a.Value, kMaxSpacing);
          spacingGiven = true;
        }
        break;
      case WidthSy: readWidth(a, WidthAttr, WidthIsPercent); break;
      case BorderColorSy: HasBorderColour = parseColor(a.Text, BorderColour) || HasBorderColour; break;
      // The absolute value is used, capped at 20.
      case HSpaceSy: HSpace = int(std::min<int64_t>(std::llabs(int64_t(a.Value)), kMaxHSpace)); break;
      default: break;
    }
  }
  // With a border and an explicit spacing, the spacing grows by 2, with a minimum of 1:
  // CELLSPACING=0 becomes 2.
  if (Border && spacingGiven) CellSpacing = std::max(1, CellSpacing + 2);
}

// Holds each cell content in reading order with its grid column (-1 for the caption), and an
// extent tree over the character ranges those cells hold.
struct ThtmlTable::CharIndex {
  struct Entry {
    const TCell *cell;
    int column;  // -1 for the caption
  };
  std::vector<Entry> entries;
  ExtentTree holding;
};

ThtmlTable::~ThtmlTable() = default;

// Failed stays set, so any later Prepare calls fail again and throws once more.
void ThtmlTable::fail() {
  Failed = true;
  Owner->widthsChanged();
  throw EProcessError(QStringLiteral("Table has too many Columns"));
}

// Turns the rows as parsed into a rectangular grid. Colours are passed down, and fillers take the
// places covered by column and row spans. Runs once; throws through fail when a row or the table
// exceeds kMaxColumns.
void ThtmlTable::Prepare() {
  if (Prepared) return;
  if (Failed) fail();
  TSectionList *const doc = Owner;
  // 1. The container's colour when the table has none.
  if (!HasBgColour && Container && Container->HasColour) {
    HasBgColour = true;
    BgColour = Container->Colour;
  }
  // 2. Colours down to the cells; column spans filled, last cell first.
  // Rows only grow from here on, so a row past the limit fails at once:
  // no row holds more than the limit and one span.
  for (const auto &row : Rows) {
    row->ApplyColour();
    auto &cells = row->Cells;
    // Walking back to front means inserting fillers after i never shifts a cell not yet visited.
    for (size_t i = cells.size(); i-- > 0;) {
      TCellObj &cell = *cells[i];
      if (cell.hasPixelWidth()) HasPixelCellWidth = true;
      if (HasBgColour && !cell.Content->HasColour) {
        cell.Content->HasColour = true;
        cell.Content->Colour = BgColour;
      }
      // A cell with ColSpan 3 at i gets two fillers at i+1 and i+2, each with the cell's RowSpan.
      for (int n = 1; n < cell.ColSpan; ++n)
        cells.insert(cells.begin() + long(i) + 1, TCellObj::filler(doc, cell.RowSpan));
      if (cells.size() > size_t(kMaxColumns)) fail();
    }
  }
  // 3. Row spans, column by column, cut at the last row; the rows below
  // get a filler in that column (padded up to it).
  auto longest = [&] {
    size_t n = 0;
    for (const auto &row : Rows) n = std::max(n, row->Cells.size());
    return n;
  };
  const size_t rows = Rows.size();
  // longest() is evaluated again on each pass, because inserted fillers lengthen rows.
  for (size_t i = 0; i < longest(); ++i) {
    for (size_t k = 0; k < rows; ++k) {
      auto &cells = Rows[k]->Cells;
      if (i >= cells.size() || cells[i]->RowSpan <= 1) continue;
      TCellObj &cell = *cells[i];
      // With 5 rows, a cell in row 3 with RowSpan 10 is cut to 2.
      cell.RowSpan = int(std::min(size_t(cell.RowSpan), rows - k));
      for (size_t r = k + 1; r < k + size_t(cell.RowSpan); ++r) {
        auto &below = Rows[r]->Cells;
        while (below.size() < i) below.push_back(TCellObj::filler(doc, 0));
        below.insert(below.begin() + long(i), TCellObj::filler(doc, 0));
        if (below.size() > size_t(kMaxColumns)) fail();
      }
    }
  }
  // 4.
  ColumnCount = int(longest());
  if (ColumnCount > kMaxColumns) fail();
  Prepared = true;
}

// ---- column widths ------------------------------------------------------

void ThtmlTable::forEachGridCell(const std::function<void(TCellObj &, int column)> &visit) const {
  // Fillers are skipped; each real cell is visited with its grid column.
  for (const auto &row : Rows)
    for (size_t i = 0; i < row->Cells.size(); ++i)
      if (!row->Cells[i]->isFiller()) visit(*row->Cells[i], int(i));
}

std::vector<CellSpec> ThtmlTable::cellSpecs() {
  std::vector<CellSpec> specs;
  forEachGridCell([&](TCellObj &cell, int column) {
    CellSpec s;
    s.Column = column;
    // The span is kept between 1 and the number of columns left from this one.
    s.Span = std::clamp(cell.ColSpan, 1, ColumnCount - column);
    cell.contentMinMax(s.ContentMin, s.ContentMax);
    s.Width = cell.WidthAttr;
    s.WidthIsPercent = cell.WidthIsPercent;
    specs.push_back(s);
  });
  return specs;
}

std::vector<ColumnSpec> ThtmlTable::columnSpecs(int base) {
  const std::vector<CellSpec> specs = cellSpecs();
  // The percent-aware computation is used unless cells give pixel widths and the table has no
  // WIDTH. base is the width that percentages refer to.
  if (!HasPixelCellWidth || WidthAttr > 0) return ColumnWidthsPct(specs, ColumnCount, pad(), base);
  return ColumnWidths(specs, ColumnCount, pad());
}

void ThtmlTable::placeColumns(int tw) {
  const std::vector<ColumnSpec> columns = columnSpecs(tw);
  const WidthRule rule = WidthAttr > 0       ? WidthRule::TableWidth
                         : HasPixelCellWidth ? WidthRule::PixelCells
                                             : WidthRule::Auto;
  Widths = DistributeWidths(columns, tw, rule);
  Percents.clear();
  for (const ColumnSpec &c : columns) Percents.push_back(c.Percent);
  // Left edges as running sums: widths 100 and 50 give 0, 100, 150, capped at kMaxExtent.
  columnLeft_.assign(1, 0);
  int64_t x = 0;
  for (const int w : Widths) {
    x = std::min<int64_t>(x + w, kMaxExtent);
    columnLeft_.push_back(int(x));
  }
}

void ThtmlTable::MinMaxWidths(int &min, int &max) {
  min = max = 0;
  if (Failed) return;
  Prepare();
  const bool pixelTable = WidthAttr > 0 && !WidthIsPercent;
  // One cell spacing is added to the column totals: columns with minimums of 40 and 60 and spacing
  // 2 give 102.
  int64_t totalMin = CellSpacing, totalMax = CellSpacing;
  for (const ColumnSpec &c : columnSpecs(pixelTable ? WidthAttr : 0)) {
    totalMin += c.Min;
    totalMax += c.Max;
  }
  if (pixelTable) {
    totalMin = std::max<int64_t>(totalMin, WidthAttr);
    totalMax = std::max<int64_t>(totalMax, WidthAttr);
  }
  int captionMin = 0, captionMax = 0;
  CaptionCell->contentMinMax(captionMin, captionMax);
  min = int(std::clamp<int64_t>(std::max<int64_t>(totalMin, captionMin), 0, kMaxColumnExtent));
  // A caption's minimum width raises both bounds, and max never falls below min.
  max = int(std::clamp<int64_t>(std::max<int64_t>(totalMax, captionMin), min, kMaxColumnExtent));
}

// ---- layout -------------------------------------------------------------

int ThtmlTable::contentWidth(const TCellObj &cell) const {
  // A cell 100 wide with padding 4 and spacing 2 leaves 100-8-2 = 90 for content.
  return std::max(0, cell.CellWidth - 2 * CellPadding - CellSpacing);
}

// Sets each cell's width and content height, then derives row heights. Single-row cells set their
// row's height directly. Spanning cells then raise the rows they cover, narrowest spans first.
std::vector<int> ThtmlTable::rowHeights(int index) {
  const size_t rows = Rows.size();
  const int64_t frame = 2 * CellPadding + CellSpacing;
  std::vector<int64_t> heights(rows, 0);
  // Each cell's width and content height: a row is as high as its cells of
  // one row; cells spanning rows are kept by span, then by row.
  struct Spanning {
    int span;
    size_t row;
    int64_t height;
  };
  std::vector<Spanning> spanning;
  for (size_t k = 0; k < rows; ++k) {
    int64_t tallest = 0;
    for (size_t i = 0; i < Rows[k]->Cells.size(); ++i) {
      TCellObj &cell = *Rows[k]->Cells[i];
      if (cell.isFiller()) continue;
      const size_t end = std::min(i + size_t(std::max(cell.ColSpan, 1)), size_t(ColumnCount));
      cell.CellWidth = columnLeft(int(end)) - columnLeft(int(i));
      cell.ContentHeight = cell.hasContent() ? cell.contentHeight(contentWidth(cell), index) : 0;
      // HEIGHT includes the padding, so the padding is taken off before comparing it with the
      // content.
      const int64_t h = std::max<int64_t>(cell.ContentHeight, int64_t(cell.HeightAttr) - 2 * CellPadding);
      if (cell.RowSpan > 1) spanning.push_back({cell.RowSpan, k, h});
      else tallest = std::max(tallest, h);
    }
    // frame adds the padding on both sides and one spacing to the tallest content.
    heights[k] = tallest + frame;
  }
  // The spanning list was built row by row, and the stable sort keeps that order within a span.
  // Cells with the same span and row therefore sit next to each other.
  std::stable_sort(spanning.begin(), spanning.end(),
                   [](const Spanning &a, const Spanning &b) { return a.span < b.span; });
  for (size_t a = 0; a < spanning.size();) {
    // The tallest cell of one span from one row; short rows share what it
    // lacks and the last of them takes the rest.
    const int s = spanning[a].span;
    const size_t k = spanning[a].row;
    int64_t tallest = 0;
    for (; a < spanning.size() && spanning[a].span == s && spanning[a].row == k; ++a)
      tallest = std::max(tallest, spanning[a].height);
    const int64_t h = tallest + frame;
    const size_t end = std::min(rows, k + size_t(s));  // spans are cut at the last row
    int64_t sum = 0;
    for (size_t r = k; r < end; ++r) sum += heights[r];
    if (sum < h) {
      // Needing 101 across 3 rows that sum to 40 adds 20 to each row and the leftover 1 to the
      // last.
      const int64_t each = (h - sum) / int64_t(end - k);
      for (size_t r = k; r < end; ++r) heights[r] += each;
      heights[end - 1] += (h - sum) - each * int64_t(end - k);
    }
  }
  std::vector<int> out;
  for (const int64_t h : heights) out.push_back(heightOf(h));
  return out;
}

void ThtmlTable::placeCells(TCellList &row, int y, int &index) {
  for (const auto &cell : row.Cells) {
    if (cell->isFiller()) continue;
    cell->VOffset = 0;
    if (!cell->hasContent()) continue;
    // A cell 60 high with content 30, spacing 2 and padding 4 has 20 to spare; VAlign 1 puts the
    // content 10 down, and VAlign 2 puts it 20 down.
    const int room = cell->CellHeight - cell->ContentHeight - CellSpacing - 2 * CellPadding;
    if (cell->VAlign == 1) cell->VOffset = room / 2;
    if (cell->VAlign == 2) cell->VOffset = room;
    int maxWidth = 0;
    const int offset = addExtent(int64_t(CellPadding) + CellSpacing, cell->VOffset);
    cell->Content->LayOut(addExtent(y, offset), index, maxWidth, contentWidth(*cell));
    // The row's paint reach grows to cover whatever the content paints above or below its box.
    row.PaintFrom = std::min(row.PaintFrom, addExtent(offset, cell->Content->PaintFrom));
    row.PaintTo = std::max(row.PaintTo, addExtent(offset, cell->Content->PaintTo));
  }
}

// Lays the table out at y. It fixes column widths, row heights and cell positions, then the
// caption, then its horizontal place. A floating table adds itself to floats and returns 0, so the
// following text flows beside it. A failed table takes no space.
int ThtmlTable::LayOut(int y, int &index, int &maxWidth, IndentManagerBasic &floats) {
  // The character index and row extents belong to the previous layout and are rebuilt on demand.
  charIndex_.reset();
  rowExtents_.reset();
  BlockTop = y;
  FirstIndex = index;
  CharCount = 0;
  maxWidth = 0;
  if (Failed) {
    BlockHeight = PaintHeight = 0;
    PaintAbove = PaintBelow = 0;
    return 0;
  }
  ++LayoutRuns;
  // 1.
  floats.setLevel(y, ListLevel);
  const int left = floats.leftIndent(y);
  const int avail = floats.rightSide(y) - left;
  // 2.
  int target = avail;
  // Per mille of the available width: 800 available with WIDTH 50% gives 400.
  if (WidthAttr > 0) target = WidthIsPercent ? int(scaled(avail, WidthAttr, kPerMille)) : WidthAttr;
  // One cell spacing is kept aside for the grid's far edge; the grid is never narrower than
  // kMinTableWidth.
  const int tw = std::max(target - CellSpacing, kMinTableWidth);
  // 3.
  Prepare();
  // 4.
  placeColumns(tw);
  // 5.
  GridWidth = addExtent(CellSpacing, columnLeft(ColumnCount));
  int captionMax = 0;
  CaptionCell->contentMinMax(CaptionMinWidth, captionMax);
  TotalWidth = std::max(GridWidth, CaptionMinWidth);
  // 6.
  const std::vector<int> heights = rowHeights(index);
  // 7.
  int64_t height = 0;
  CaptionHeight = 0;
  if (CaptionOnTop) {
    // The caption spans the table's full width, which is at least its minimum width.
    CaptionHeight = heightOf(CaptionCell->Content->LayOut(y, index, captionMax, TotalWidth));
    height = CaptionHeight;
  }
  // 8. The rows at their heights, the cells aligned in them.
  rowTop_.assign(1, 0);
  for (size_t k = 0; k < Rows.size(); ++k) {
    TCellList &row = *Rows[k];
    row.RowHeight = heights[k];
    row.SpanHeight = 0;
    for (const auto &cell : row.Cells) {
      if (cell->isFiller()) continue;
      int64_t spanned = 0;
      // A spanning cell is as tall as the rows it covers, cut at the last row.
      for (size_t r = k; r < std::min(Rows.size(), k + size_t(cell->RowSpan)); ++r) spanned += heights[r];
      cell->CellHeight = heightOf(spanned);
      row.SpanHeight = std::max(row.SpanHeight, cell->CellHeight);
    }
    // A cell's frame stands one pixel around its box, which ends at the
    // bottom of its rows.
    row.PaintFrom = Border ? std::min(0, CellSpacing - 1) : 0;
    row.PaintTo = addExtent(row.SpanHeight, Border ? 1 : 0);
    // Placing the cells waits for the layout that places this table.
    if (Owner->Measuring == 0) placeCells(row, heightOf(y + height), index);
    height += row.RowHeight;
    // Row tops are kept relative to the grid, without the caption above it.
    rowTop_.push_back(heightOf(height - CaptionHeight));
  }
  // 9.
  height += CellSpacing;
  GridHeight = heightOf(height - CaptionHeight);
  if (!CaptionOnTop) {
    CaptionHeight = heightOf(CaptionCell->Content->LayOut(heightOf(y + height), index, captionMax, TotalWidth));
    height += CaptionHeight;
  }
  BlockHeight = heightOf(height);
  // 10.
  X = 0;
  // A table as wide as the room or wider stays at the left indent.
  if (TotalWidth < avail) {
    if (Align == 2) X = (avail - TotalWidth) / 2;
    if (Align == 3) X = avail - TotalWidth;
  }
  X += left;
  // When the caption is wider than the grid, the grid is centred under it.
  GridX = X + (TotalWidth - GridWidth) / 2;
  // 11.
  CharCount = index - FirstIndex;
  maxWidth = TotalWidth;
  // 12. A float lets the text beside it.
  PaintHeight = BlockHeight;
  notePaintReach();
  if (Floating) {
    // The float's width includes HSpace and one pixel. Returning a BlockHeight of 0 lets the
    // following blocks start at the table's top.
    floats.addFloat(BlockTop, TotalWidth + HSpace + 1, Align == 3 ? FloatSide::Right : FloatSide::Left, BlockHeight);
    BlockHeight = 0;
  }
  return BlockHeight;
}

// Finds how far the caption and rows paint above the table's top and below PaintHeight, measured
// from BlockTop.
void ThtmlTable::notePaintReach() {
  int64_t from = 0, to = PaintHeight;
  auto join = [&](int64_t top, int paintFrom, int paintTo) {
    from = std::min(from, top + paintFrom);
    to = std::max(to, top + paintTo);
  };
  const TCell &caption = *CaptionCell->Content;
  if (!caption.empty()) join(int64_t(caption.BlockTop) - BlockTop, caption.PaintFrom, caption.PaintTo);
  const int64_t gridTop = CaptionOnTop ? CaptionHeight : 0;
  for (size_t k = 0; k < Rows.size(); ++k) join(gridTop + rowTop(int(k)), Rows[k]->PaintFrom, Rows[k]->PaintTo);
  // PaintAbove is how far painting reaches above the top; PaintBelow is how far it reaches below
  // PaintHeight. Both are capped at kMaxExtent.
  PaintAbove = int(std::min<int64_t>(-from, kMaxExtent));
  PaintBelow = int(std::min<int64_t>(to - PaintHeight, kMaxExtent));
}

// ---- the cells' text ----------------------------------------------------

std::vector<TCell *> ThtmlTable::readingOrder() const {
  // The caption comes first or last, matching where it is laid out, and the grid cells come row by
  // row in between.
  std::vector<TCell *> cells;
  if (CaptionOnTop) cells.push_back(CaptionCell->Content.get());
  forEachGridCell([&](TCellObj &cell, int) { cells.push_back(cell.Content.get()); });
  if (!CaptionOnTop) cells.push_back(CaptionCell->Content.get());
  return cells;
}

void ThtmlTable::forEachCell(const std::function<void(TCell &)> &visit) {
  for (TCell *cell : readingOrder()) visit(*cell);
}

// The first cell in reading order that finds the text gives the result.
int ThtmlTable::FindText(int from, std::string_view text, bool matchCase) const {
  for (TCell *cell : readingOrder())
    if (const int found = cell->FindText(from, text, matchCase); found >= 0) return found;
  return -1;
}

int ThtmlTable::contentLeft(int column) const {
  // The caption (column -1) starts at the table's left edge. A grid cell's content starts one
  // spacing and one padding inside its column.
  return column < 0 ? X : addExtent(GridX, int64_t(columnLeft(column)) + CellSpacing + CellPadding);
}

// Built on first use after each LayOut, which resets it.
const ThtmlTable::CharIndex &ThtmlTable::charIndex() const {
  if (charIndex_) return *charIndex_;
  auto index = std::make_unique<CharIndex>();
  if (CaptionOnTop) index->entries.push_back({CaptionCell->Content.get(), -1});
  forEachGridCell([&](TCellObj &cell, int column) { index->entries.push_back({cell.Content.get(), column}); });
  if (!CaptionOnTop) index->entries.push_back({CaptionCell->Content.get(), -1});
  // A cell answers only for the characters of its blocks, each block's end
  // included, wherever its layout last numbered them.
  index->holding.build(index->entries.size(), [&](size_t i) {
    ExtentTree::Extent extent{0, 0};
    for (const auto &block : index->entries[i].cell->blocks()) {
      // One is added so that each block's end position also belongs to the cell. The cell's extent
      // is the union of its blocks' ranges.
      const int end = int(std::min<int64_t>(int64_t(block->FirstIndex) + block->CharCount + 1, INT_MAX));
      extent = extent.start < extent.end
                   ? ExtentTree::Extent{std::min(extent.start, block->FirstIndex), std::max(extent.end, end)}
                   : ExtentTree::Extent{block->FirstIndex, end};
    }
    return extent;
  });
  charIndex_ = std::move(index);
  return *charIndex_;
}

bool ThtmlTable::IndexToPoint(int index, QPoint &point) const {
  if (Failed) return false;
  const CharIndex &cells = charIndex();
  return cells.holding.visit(index, [&](size_t i) {
    const int column = cells.entries[i].column;
    // An entry whose column is past ColumnCount gives no point. Otherwise the cell's point is
    // moved from cell coordinates by its content's left edge.
    if (column >= ColumnCount || !cells.entries[i].cell->IndexToPoint(index, point)) return false;
    point.rx() = addExtent(point.x(), contentLeft(column));
    return true;
  });
}

bool ThtmlTable::CharAt(int index, char &ch, const TSectionBase *&block) const {
  if (Failed || index < FirstIndex || index >= FirstIndex + CharCount) return false;
  // The caption is asked first; the grid entries are then searched, skipping the caption's entry.
  if (CaptionCell->Content->CharAt(index, ch, block)) return true;
  const CharIndex &cells = charIndex();
  return cells.holding.visit(
      index, [&](size_t i) { return cells.entries[i].column >= 0 && cells.entries[i].cell->CharAt(index, ch, block); });
}

void ThtmlTable::RefreshFonts() {
  forEachGridCell([](TCellObj &cell, int) { cell.Content->RefreshFonts(); });
  CaptionCell->Content->RefreshFonts();
}

std::string ThtmlTable::CopySelection() const {
  std::string text;
  // The cells' selected text is joined in reading order, with nothing between cells.
  for (TCell *cell : readingOrder()) text += cell->CopySelection();
  return text;
}

}  // namespace qm
