// Painting of a table: cell backgrounds and contents, frames, the border
// colour between the cells, and the caption.
#include "html/doc/Frame3D.h"
#include "html/doc/Table.h"
#include "html/geometry/Extent.h"
#include "html/markup/ColourNames.h"

namespace qm {

// Paints one row. top is the row's document y and windowTop is the same point in window
// coordinates. Cells are drawn into boxes inset by CellSpacing on the left and top, and their
// content is inset further by CellPadding and shifted down by VOffset. When a border region is
// given, each painted box is cut out of it so the border colour shows only between cells.
void ThtmlTable::drawRow(ViewerCanvas &canvas, const QRect &clip, const TCellList &row, int top, QRegion *border) {
  const int windowTop = top - Owner->YOffset;
  // The sums are done in 64 bits so they cannot overflow. A row whose paint reach misses the clip
  // is skipped as a whole.
  if (int64_t(windowTop) + row.PaintFrom > clip.bottom() || int64_t(windowTop) + row.PaintTo <= clip.top()) return;
  for (size_t i = 0; i < row.Cells.size(); ++i) {
    const TCellObj &cell = *row.Cells[i];
    // Fillers and cells without content show nothing.
    if (cell.isFiller() || !cell.hasContent()) continue;
    // Fillers keep one place per column, so a cell's index in the row is also its column.
    const int columnX = addExtent(PaintX, columnLeft(int(i)));
    const QRect box(columnX + CellSpacing, windowTop + CellSpacing, cell.CellWidth - CellSpacing,
                    cell.CellHeight - CellSpacing);
    if (cell.Content->HasColour) canvas.fillRect(box, Owner->resolve(cell.Content->Colour | kPaletteRelative));
    cell.Content->Draw(canvas, clip, box.x() + CellPadding,
                       addExtent(top, int64_t(CellSpacing) + CellPadding + cell.VOffset), contentWidth(cell));
    if (Border)
      drawFrame3D(canvas, *Owner, box.x() - 1, box.y() - 1, box.x() + box.width(), box.y() + box.height(), false);
    // With a frame the box grows by one pixel on each side, so the border colour does not paint
    // over the frame.
    if (border) *border -= Border ? box.adjusted(-1, -1, 1, 1) : box;
  }
}

// Always returns y plus BlockHeight, even when nothing is drawn. The paint positions recorded here
// are the ones hit tests use later.
int ThtmlTable::Draw(ViewerCanvas &canvas, const QRect &clip, IndentManagerBasic &, int x, int y) {
  const int result = addExtent(y, BlockHeight);
  const int windowTop = y - Owner->YOffset;
  if (Failed || !paintMeets(clip, windowTop)) return result;
  PaintX = addExtent(x, GridX);
  PaintY = y;
  captionPaintX_ = addExtent(x, X);
  if (CaptionOnTop) CaptionCell->Content->Draw(canvas, clip, captionPaintX_, y, TotalWidth);
  const int gridTop = addExtent(y, CaptionOnTop ? CaptionHeight : 0);
  const int gridWindowTop = gridTop - Owner->YOffset;
  // The border colour fills the grid, within the clip (and one pixel
  // above it), less every painted cell.
  std::optional<QRegion> border;
  if (HasBorderColour) {
    // The region is cut to the clip, starting one pixel above it. If nothing is left it is empty,
    // and no fill happens.
    const int top = std::max(gridWindowTop, clip.top() - 1);
    const int bottom = std::min(gridWindowTop + GridHeight, clip.y() + clip.height());
    border.emplace(bottom > top ? QRegion(PaintX, top, GridWidth, bottom - top) : QRegion());
  }
  int rowY = gridTop;
  for (const auto &row : Rows) {
    drawRow(canvas, clip, *row, rowY, border ? &*border : nullptr);
    rowY = addExtent(rowY, row->RowHeight);
  }
  if (border) {
    const TColor colour = Owner->resolve(BorderColour | kPaletteRelative);
    for (const QRect &r : *border) canvas.fillRect(r, colour);
  }
  // The outer frame runs from the grid's top-left corner to the bottom of the last row plus one
  // CellSpacing.
  if (Border)
    drawFrame3D(canvas, *Owner, PaintX, gridWindowTop, PaintX + GridWidth - 1, rowY - Owner->YOffset + CellSpacing - 1,
                true);
  if (!CaptionOnTop)
    CaptionCell->Content->Draw(canvas, clip, captionPaintX_, addExtent(gridTop, GridHeight), TotalWidth);
  return result;
}

}  // namespace qm
