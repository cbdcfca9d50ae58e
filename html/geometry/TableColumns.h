#pragma once
// Column widths of a table as pure functions over plain vectors: each
// column's minimum, maximum and percentage from its cells, and the widths
// the columns get in a table width. Products and quotients are taken in
// 64 bits and each rounded to the nearest pixel on its own, so the shares
// of a total may add up to a pixel or two more or less than it.
#include <cstdint>
#include <vector>

namespace qm {

// One column: its narrowest and its widest useful width in pixels (cell
// padding and spacing included), and its percentage in per mille (0 for
// none).
struct ColumnSpec {
  int Min = 0;
  int Max = 0;
  int Percent = 0;

  friend bool operator==(const ColumnSpec &, const ColumnSpec &) = default;
};

// One cell that is not a filler, as the width rules see it.
struct CellSpec {
  int Column = 0;  // the first column it covers
  int Span = 1;    // the columns it covers, at least 1
  int ContentMin = 0;
  int ContentMax = 0;
  int Width = 0;  // WIDTH in pixels, or per mille when WidthIsPercent; 0 for none
  bool WidthIsPercent = false;
};

// Widths beyond this are taken as this, so that sums and products of
// widths stay far inside 64 bits.
inline constexpr int kMaxColumnExtent = 1000000;

// a × b / c, rounded to the nearest integer (halves away from zero); 0 when
// c is 0.
int64_t scaled(int64_t a, int64_t b, int64_t c);

// Min and Max per column when some cell has a pixel WIDTH and the table
// has none; pad is twice the cell padding plus the cell spacing.
std::vector<ColumnSpec> ColumnWidths(const std::vector<CellSpec> &cells, int columnCount, int pad);

// Min, Max and Percent per column; with base above 0 a pixel WIDTH counts
// as its per mille of base.
std::vector<ColumnSpec> ColumnWidthsPct(const std::vector<CellSpec> &cells, int columnCount, int pad, int base);

// The widths for a table WIDTH: a percentage column takes its share of tw
// where that exceeds its Min; the rest grow or shrink to make tw.
std::vector<int> FitPercentColumns(const std::vector<ColumnSpec> &columns, int tw);

enum class WidthRule {
  Auto,        // no table WIDTH, no pixel cell WIDTH: percentages, then min-max
  TableWidth,  // the table has a WIDTH: FitPercentColumns
  PixelCells,  // some cell has a pixel WIDTH and the table has none
};

// The width of every column for the width tw. The widths are never
// negative; with a table WIDTH they add up to tw, otherwise they may miss
// it by the rounding of each share, or pass it by percentage columns fixed
// at their share of tw.
std::vector<int> DistributeWidths(const std::vector<ColumnSpec> &columns, int tw, WidthRule rule);

}  // namespace qm
