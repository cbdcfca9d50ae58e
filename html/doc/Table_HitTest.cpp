// Links, images and characters under a point of a table: the caption or
// the grid cell there answers.
#include "html/doc/Table.h"

namespace qm {

ThtmlTable::Part ThtmlTable::partAt(int x, int &y) const {
  if (Failed || y < 0 || y >= PaintHeight) return Part::None;
  const bool inGrid = x >= PaintX && x <= PaintX + GridWidth;
  const bool inCaption = x >= captionPaintX_ && x < captionPaintX_ + TotalWidth;
  if (CaptionOnTop) {
    if (y < CaptionHeight) return inCaption ? Part::Caption : Part::None;
    y -= CaptionHeight;
    return inGrid ? Part::Grid : Part::None;
  }
  if (y < GridHeight) return inGrid ? Part::Grid : Part::None;
  y -= GridHeight;
  return inCaption ? Part::Caption : Part::None;
}

TCellObj *ThtmlTable::cellAt(int x, int y, int &contentTop) const {
  for (size_t k = 0; k < Rows.size(); ++k) {
    const int top = rowTop(int(k));
    // Cells of earlier rows that reach down here were met already.
    if (top > y) break;
    const auto &cells = Rows[k]->Cells;
    for (size_t i = 0; i < cells.size(); ++i) {
      TCellObj &cell = *cells[i];
      if (cell.isFiller()) continue;
      const int left = PaintX + columnLeft(int(i));
      if (x >= left && x < left + cell.CellWidth && y >= top && y < top + cell.CellHeight) {
        contentTop = top + CellPadding + CellSpacing + cell.VOffset;
        return &cell;
      }
    }
  }
  return nullptr;
}

bool ThtmlTable::LinkAt(int x, int y, LinkHit &hit) {
  switch (partAt(x, y)) {
    case Part::Caption: return CaptionCell->Content->LinkAt(x, y, hit);
    case Part::Grid: {
      int top = 0;
      TCellObj *cell = cellAt(x, y, top);
      return cell && cell->Content->LinkAt(x, y - top, hit);
    }
    case Part::None: break;
  }
  return false;
}

bool ThtmlTable::ImageAt(int x, int y, ImageHit &hit) {
  switch (partAt(x, y)) {
    case Part::Caption: return CaptionCell->Content->ImageAt(x, y, hit);
    case Part::Grid: {
      int top = 0;
      TCellObj *cell = cellAt(x, y, top);
      return cell && cell->Content->ImageAt(x, y - top, hit);
    }
    case Part::None: break;
  }
  return false;
}

int ThtmlTable::IndexAt(int x, int y, IndexHit &hit) {
  switch (partAt(x, y)) {
    case Part::Caption: {
      const int found = CaptionCell->Content->IndexAt(x, y, hit);
      if (!CaptionOnTop) hit.caretY += GridHeight;
      return found;
    }
    case Part::Grid: {
      int top = 0;
      TCellObj *cell = cellAt(x, y, top);
      if (!cell) return -1;
      const int found = cell->Content->IndexAt(x, y - top, hit);
      hit.caretY += top + (CaptionOnTop ? CaptionHeight : 0);
      return found;
    }
    case Part::None: break;
  }
  return -1;
}

}  // namespace qm
