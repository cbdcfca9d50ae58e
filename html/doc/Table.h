#pragma once
// A TABLE: rows of cells, each cell a TCell of blocks, and a caption cell.
// Layout expands the spans once (fillers stand for covered places), works
// out the column widths from the cells' widths (TableColumns), lays the
// rows out with vertical alignment and places the table left, centred,
// right or as a float. Drawing paints backgrounds, frames and the border
// colour; hit tests go to the cell under the point.
//
// A table that cannot be prepared (too many columns) is failed for good:
// it keeps no height, draws nothing and answers no hit test, and stays in
// the document (registries may point into it) until ClearDocument.
#include <QRegion>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "html/doc/SectionList.h"
#include "html/geometry/ExtentTree.h"
#include "html/geometry/TableColumns.h"

namespace qm {

// One TD or TH, or a filler standing for a place covered by a spanning cell.
class TCellObj {
 public:
  TCellObj(TSectionList *document, const TAttributeList &attributes);
  // ColSpan 0 marks it as a filler.
  static std::unique_ptr<TCellObj> filler(TSectionList *document, int rowSpan);

  int ColSpan = 1;  // 0 marks a filler covered by a spanning cell
  int RowSpan = 1;
  int CellWidth = 0;   // the widths of its columns
  int CellHeight = 0;  // the heights of its rows
  int ContentHeight = 0;
  int HeightAttr = 0;
  int WidthAttr = 0;  // pixels, or per mille when WidthIsPercent
  bool WidthIsPercent = false;
  uint8_t VAlign = 1;  // 0 top, 1 middle, 2 bottom
  int VOffset = 0;     // of the content from the cell's top
  std::unique_ptr<TCell> Content;

  bool isFiller() const { return ColSpan == 0; }
  bool hasContent() const { return !Content->empty(); }
  bool hasPixelWidth() const { return !WidthIsPercent && WidthAttr > 0; }
  // The content's minimum and maximum widths, kept for the layout run and
  // for the runs after it while the document's widths version stays.
  void contentMinMax(int &min, int &max);
  // The content's height laid out at the width, kept for the layout run;
  // the layout it takes numbers the characters from index on a scratch
  // counter.
  int contentHeight(int width, int index);

 private:
  explicit TCellObj(TSectionList *document);
  uint64_t minMaxPass_ = 0, heightPass_ = 0;
  uint64_t minMaxVersion_ = 0;  // 0: none kept
  int min_ = 0, max_ = 0, heightWidth_ = 0, height_ = 0;
};

// One TR.
class TCellList {
 public:
  std::vector<std::unique_ptr<TCellObj>> Cells;
  int RowHeight = 0;
  int SpanHeight = 0;  // the tallest CellHeight of its cells
  // The rows its cells' content may paint, from its top.
  int PaintFrom = 0, PaintTo = 0;
  bool HasColour = false;
  TColor Colour = 0;
  void ReadAttributes(const TAttributeList &attributes);
  // The row's colour to its cells without one.
  void ApplyColour();
};

class ThtmlTable : public TSectionBase {
 public:
  static constexpr int kMaxColumns = 30;

  ThtmlTable(TSectionList *document, int listLevel, TCell *container, uint8_t align, const TAttributeList &attributes);
  ~ThtmlTable() override;

  std::vector<std::unique_ptr<TCellList>> Rows;
  std::unique_ptr<TCellObj> CaptionCell;
  bool CaptionOnTop = true;
  TCell *Container;
  int ListLevel;
  bool Prepared = false;
  bool Border = false;
  bool Floating = false;
  uint8_t Align;
  int ColumnCount = 0;
  bool HasPixelCellWidth = false;
  int CellPadding = 1;
  int CellSpacing = 2;
  int HSpace = 5;
  int WidthAttr = 0;  // pixels, or per mille when WidthIsPercent; 0 for none
  bool WidthIsPercent = false;
  bool HasBgColour = false;
  TColor BgColour = 0;
  bool HasBorderColour = false;
  TColor BorderColour = 0;

  std::vector<int> Widths;    // of the columns, in pixels
  std::vector<int> Percents;  // of the columns, per mille; 0 for none
  // Results of layout.
  int GridWidth = 0;   // CellSpacing + the widths
  int TotalWidth = 0;  // GridWidth or the caption's minimum width
  int CaptionMinWidth = 0;
  int CaptionHeight = 0;
  int GridHeight = 0;
  int X = 0;      // of the table from the cell's left, alignment and left edge included
  int GridX = 0;  // of the grid
  // Where the grid was last painted: window x, document y of the table.
  int PaintX = 0;
  int PaintY = 0;
  // Layouts run since the table was built; nested tables lay out a
  // bounded number of times per document layout.
  int LayoutRuns = 0;

  // One-time normalisation of colours and spans; raises EProcessError
  // "Table has too many Columns" (and fails the table) beyond kMaxColumns.
  void Prepare();

  int LayOut(int y, int &index, int &maxWidth, IndentManagerBasic &floats) override;
  int Draw(ViewerCanvas &canvas, const QRect &clip, IndentManagerBasic &floats, int x, int y) override;
  bool LinkAt(int x, int y, LinkHit &hit) override;
  bool ImageAt(int x, int y, ImageHit &hit) override;
  int IndexAt(int x, int y, IndexHit &hit) override;
  int FindText(int from, std::string_view text, bool matchCase) const override;
  bool IndexToPoint(int index, QPoint &point) const override;
  bool CharAt(int index, char &ch, const TSectionBase *&block) const override;
  void RefreshFonts() override;
  void MinMaxWidths(int &min, int &max) override;
  std::string CopySelection() const override;
  void forEachCell(const std::function<void(TCell &)> &visit) override;
  void dump(DumpWriter &out, int depth) const override;

  // The left of column i from the grid's left (i up to ColumnCount), as
  // last laid out.
  int columnLeft(int i) const { return columnLeft_[std::min(size_t(std::max(i, 0)), columnLeft_.size() - 1)]; }
  // The top of row k from the grid's top (k up to the row count).
  int rowTop(int k) const { return rowTop_[std::min(size_t(std::max(k, 0)), rowTop_.size() - 1)]; }

 private:
  [[noreturn]] void fail();
  int pad() const { return 2 * CellPadding + CellSpacing; }
  std::vector<CellSpec> cellSpecs();
  // Column minimum, maximum and percentage, as the table's widths decide.
  std::vector<ColumnSpec> columnSpecs(int base);
  void placeColumns(int tw);
  std::vector<int> rowHeights(int index);
  void placeCells(TCellList &row, int y, int &index);
  int contentWidth(const TCellObj &cell) const;
  // The cell that is not a filler, its column, in reading order.
  void forEachGridCell(const std::function<void(TCellObj &, int column)> &visit) const;
  // The content cells in reading order: the caption on top, the rows'
  // cells, the caption at the bottom.
  std::vector<TCell *> readingOrder() const;
  // The x of a cell's content from the table's container cell.
  int contentLeft(int column) const;
  // The content cells in reading order indexed by the characters their
  // blocks hold, built at the first query after a layout.
  struct CharIndex;
  const CharIndex &charIndex() const;

  void drawRow(ViewerCanvas &canvas, const QRect &clip, const TCellList &row, int top, QRegion *border);
  // Sets PaintAbove and PaintBelow from the rows its caption and rows may
  // paint.
  void notePaintReach();
  enum class Part { None, Caption, Grid };
  // The part of the table under a point (y from the table's top, made
  // relative to that part).
  Part partAt(int x, int &y) const;
  // The grid cell under a point (y from the grid's top) and the top of its
  // content from the grid's top.
  TCellObj *cellAt(int x, int y, int &contentTop) const;
  // The rows by the height their cells span from their tops, built at the
  // first hit test after a layout.
  const ExtentTree &rowExtents() const;
  // The caption's or grid cell's content under a point (y from the table's
  // top, made relative to the content), and the content's top from the
  // table's top; null for none.
  TCell *contentAt(int x, int &y, int &top) const;

  std::vector<int> columnLeft_{0};
  std::vector<int> rowTop_{0};
  mutable std::unique_ptr<ExtentTree> rowExtents_;  // none until a hit test asks
  int captionPaintX_ = 0;
  mutable std::unique_ptr<CharIndex> charIndex_;  // none until a query asks
};

}  // namespace qm
